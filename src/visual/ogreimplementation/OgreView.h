#pragma once

#include <OgreTexture.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Ogre {
class Camera;
class Light;
class RaySceneQuery;
class RenderWindow;
class SceneManager;
class SceneNode;
class Viewport;
} // namespace Ogre

namespace velk::visual::ogreimplementation {

class OgreViewManualResourceLoader;

// The engine objects of one 3D view: a render window inside the host window (or a top-level window
// of its own when no host is given), the main scene manager that holds everything visible, the
// skybox scene manager used for cube-map renders, the camera and its viewport, the sun light
// "Light0" and the picking query, and the six sky textures that all views share.
//
// World frame: x east, y north, z up, metres; the camera is set up so that +z is up on screen.
// The first view of the process starts OGRE (OgreEngine); every view gets a number n from the
// process-wide counter, appended to the names that must be unique: "ogreView" + n,
// "MainSceneManager" + n, "SkyboxSceneManager" + n, "PlayerCam" + n.
class OgreView {
public:
    // The shared sky textures, in the order of their handles.
    enum SharedTexture { Skylight, SecondaryLight, SkyLookup, FastSky, SuperFastSky, GroundLight, SharedTextureCount };
    static const std::array<const char*, SharedTextureCount> SharedTextureNames;

    // dataDirectory is empty or ends in a separator; parentWindowHandle 0 means "own window". The
    // window made inside a host is named ViewWindowName (for tools that drive the program).
    // Throws Ogre::Exception when the engine cannot start or the window cannot be made.
    OgreView(int left, int top, int width, int height, const std::string& dataDirectory, bool noVSync,
             unsigned long parentWindowHandle);
    ~OgreView();
    static constexpr const char* ViewWindowName = "Nephora 3D View";
    OgreView(const OgreView&) = delete;
    OgreView& operator=(const OgreView&) = delete;

    // Renders one frame of every active render target; this view's window is made active for the
    // frame. With its own window the view first handles that window's messages.
    void RenderOneFrame();
    // What the window shows now: 8-bit RGB, row 0 at the top.
    struct WindowPixels {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> rgb;
    };
    WindowPixels ReadWindowPixels() const;

    int GetNumber() const { return m_Number; }
    Ogre::Camera* GetCamera() const { return m_Camera; }
    // The camera's position and orientation are those of this node (a child of the main scene
    // manager's root node).
    Ogre::SceneNode* GetCameraNode() const { return m_CameraNode; }
    Ogre::SceneManager* GetMainSceneManager() const { return m_MainSceneManager; }
    Ogre::SceneManager* GetSkyboxSceneManager() const { return m_SkyboxSceneManager; }
    Ogre::RenderWindow* GetRenderWindow() const { return m_RenderWindow; }
    Ogre::Viewport* GetViewport() const { return m_Viewport; }
    Ogre::RaySceneQuery* GetRaySceneQuery() const { return m_RaySceneQuery; }
    // "Light0" of the main scene manager, the sun. Its position and direction are those of its
    // own scene node, a child of the root node.
    Ogre::Light* GetLight() const { return m_Light; }
    // True when the view opened its own top-level window and so must handle that window's
    // messages itself.
    bool GetPumpMessages() const { return m_PumpMessages; }
    bool GetTexturesLost() const { return m_TexturesLost; }
    void SetTexturesLost(bool lost) { m_TexturesLost = lost; }
    OgreViewManualResourceLoader* GetLoader() const { return m_Loader.get(); }
    const Ogre::TexturePtr& GetTexture(SharedTexture texture) const { return m_Textures[texture]; }

private:
    void Release();
    void AcquireSharedTextures();
    void RestoreSharedTextureDeclarations();
    void CreateLight(Ogre::SceneManager* sceneManager);

    int m_Number = 0;
    Ogre::Camera* m_Camera = nullptr;
    Ogre::SceneNode* m_CameraNode = nullptr;
    Ogre::SceneManager* m_MainSceneManager = nullptr;
    Ogre::SceneManager* m_SkyboxSceneManager = nullptr;
    Ogre::RenderWindow* m_RenderWindow = nullptr;
    Ogre::Viewport* m_Viewport = nullptr;
    Ogre::RaySceneQuery* m_RaySceneQuery = nullptr;
    Ogre::Light* m_Light = nullptr;
    bool m_PumpMessages = false;
    bool m_TexturesLost = false;
    std::unique_ptr<OgreViewManualResourceLoader> m_Loader;
    std::array<Ogre::TexturePtr, SharedTextureCount> m_Textures;
    bool m_CreatedSharedTextures = false;
};

} // namespace velk::visual::ogreimplementation
