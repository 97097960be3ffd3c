#pragma once

#include <OgreColourValue.h>
#include <OgreString.h>
#include <OgreVector.h>

namespace Ogre {
class BillboardSet;
class Camera;
class SceneManager;
class SceneNode;
} // namespace Ogre

namespace velk::visual::ogreimplementation {

// The sun and moon lens flare: billboard sets "sun", "halo", "burst" and "moon" (materials
// "lensflare/sun" …) on two scene nodes that stay a fixed offset from the camera. Sizes at flare
// scale 800: sun 2400, halo 400/800/200, burst 200/400/200, moon 800; sun and moon in render queue
// group 100. Cloud occlusion dims the flare through the visibility factor.
class OgreLensFlare {
public:
    OgreLensFlare(const Ogre::Vector3& lightPosition, Ogre::Camera* camera, Ogre::SceneManager* sceneManager);
    ~OgreLensFlare();
    OgreLensFlare(const OgreLensFlare&) = delete;
    OgreLensFlare& operator=(const OgreLensFlare&) = delete;

    // Per frame: places sun and moon around the camera and lays the halo and burst billboards
    // along the line from the sun through the view centre (hidden when the sun is out of view).
    void Update();
    // Rebuilds the flare in another scene (cube-map rendering) or back.
    void MoveTo(Ogre::Camera* camera, Ogre::SceneManager* sceneManager);

    void SetSunOffset(const Ogre::Vector3& offset) { m_SunOffset = offset; }
    const Ogre::Vector3& GetSunOffset() const { return m_SunOffset; }
    void SetMoonOffset(const Ogre::Vector3& offset) { m_MoonOffset = offset; }
    void SetMoonVisible(bool visible);
    void SetHidden(bool hidden);
    // With the test on (the default), halo and burst show only while the camera sees the sun; a
    // cube-map render, whose faces each see a part of the sky, switches it off.
    void SetOcclusionTest(bool test) { m_OcclusionTest = test; }
    bool GetOcclusionTest() const { return m_OcclusionTest; }
    // 0 … 1, exp(−optical depth of cloud toward the sun).
    void SetVisibility(float factor);
    float GetVisibility() const { return m_Visibility; }
    // The flare colour before the visibility factor: sun × 1, halo and burst × 1, 0.8, 0.6.
    void SetColour(const Ogre::ColourValue& colour);
    // The sun billboard becomes 2400 × scale.
    void SetSunScale(float scale);
    // A new image for the sun material (a texture name OGRE can load).
    // The texture the sun now shows, or none when the image could not be used.
    Ogre::TexturePtr SetSunTexture(const Ogre::String& textureName);

    Ogre::BillboardSet* GetSun() const { return m_Sun; }
    Ogre::BillboardSet* GetHalo() const { return m_Halo; }
    Ogre::BillboardSet* GetBurst() const { return m_Burst; }
    Ogre::BillboardSet* GetMoon() const { return m_Moon; }

private:
    void Create();
    void Destroy();
    void ApplyColour();

    Ogre::SceneManager* m_SceneManager;
    // Tells at destruction whether the scene manager still exists (views may go first).
    Ogre::String m_SceneManagerName;
    Ogre::Camera* m_Camera;
    bool m_Hidden = false;
    bool m_OcclusionTest = true;
    Ogre::Vector3 m_SunOffset;
    Ogre::Vector3 m_MoonOffset{0.0f, 0.0f, 10000.0f};
    Ogre::SceneNode* m_SunNode = nullptr;
    Ogre::SceneNode* m_MoonNode = nullptr;
    Ogre::BillboardSet* m_Sun = nullptr;
    Ogre::BillboardSet* m_Halo = nullptr;
    Ogre::BillboardSet* m_Burst = nullptr;
    Ogre::BillboardSet* m_Moon = nullptr;
    float m_Visibility = 1.0f;
    bool m_MoonVisible = false;
    Ogre::ColourValue m_Colour = Ogre::ColourValue::White;
    float m_SunScale = 1.0f;
};

} // namespace velk::visual::ogreimplementation
