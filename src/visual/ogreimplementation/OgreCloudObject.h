#pragma once

#include "visual/ogreimplementation/OgreCloudInterface.h"

#include <OgreManualObject.h>

namespace velk::visual::ogreimplementation {

// The renderer of one cloud: a manual object that owns the cloud's GPU textures, its materials
// and programs, and its geometry (slice shells, one ray-traced shell, or realtime slices).
class OgreCloudObject : public Ogre::ManualObject, public OgreCloudInterface {
public:
    explicit OgreCloudObject(const Ogre::String& name);
    ~OgreCloudObject() override;

    void InvalidateTextures() override;
    void InvalidateGeometry() override;
    void MakeTextures(clouds::CloudInterface* cloud, graph::standardnodes::ShowProgressInterface* progress,
                      graph::meta::Node* view) override;
    void BuildGeometry(const math::Vector3& camera, clouds::CloudInterface* cloud, bool raytrace, bool realtime,
                       bool animated, unsigned layers, float maxDistance) override;
    void UpdateForView(const math::Vector3& camera, const math::Quaternion& orientation, clouds::CloudInterface* cloud,
                       sky::SkyInterface* sky, float sunlightMultiplier, float verticalFoV,
                       float horizontalFoV) override;
    void AdvanceTime(clouds::CloudInterface* cloud, sky::SkyInterface* sky, float stepHours, bool force) override;
    math::Vector3 GetPosition() const override { return m_Drift; }
    bool Get2DNoise() const override { return m_Noise2D; }
    void Set2DNoise(bool noise2D) override;
    void SetWind(const math::Vector3& wind) override { m_Wind = wind; }
    float GetStateBlend() const override { return m_Blend; }
    void UpdateLightResponse(clouds::CloudInterface* cloud) override;

private:
    bool m_Noise2D = false;
    math::Vector3 m_Wind{30.0f, 10.0f, 0.0f};
    math::Vector3 m_Drift{0.0f, 0.0f, 0.0f};
    float m_Blend = 0.0f;
};

} // namespace velk::visual::ogreimplementation
