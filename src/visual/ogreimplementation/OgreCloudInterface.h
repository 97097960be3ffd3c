#pragma once

#include <string>

#include "math/Quaternion.h"
#include "math/Vector3.h"

namespace velk::clouds {
class CloudInterface;
}
namespace velk::graph::meta {
class Node;
}
namespace velk::graph::standardnodes {
class ShowProgressInterface;
}
namespace velk::sky {
class SkyInterface;
}

namespace velk::visual::ogreimplementation {

// What the view node asks of the renderer of one cloud (OgreCloudObject). Positions in world
// metres, angles in radians.
class OgreCloudInterface {
public:
    virtual ~OgreCloudInterface() = default;
    // Clears the texture-state flags: the next MakeTextures refills the volumes.
    virtual void InvalidateTextures() = 0;
    // The next UpdateForView rebuilds shells, materials and programs.
    virtual void InvalidateGeometry() = 0;
    virtual void MakeTextures(clouds::CloudInterface* cloud, graph::standardnodes::ShowProgressInterface* progress,
                              graph::meta::Node* view) = 0;
    // Chooses the technique (realtime over raytrace over slices) and rebuilds the shells.
    virtual void BuildGeometry(const math::Vector3& camera, clouds::CloudInterface* cloud, bool raytrace, bool realtime,
                               bool animated, unsigned layers, float maxDistance) = 0;
    // Per-frame shader parameters (and, for the realtime technique, the geometry).
    virtual void UpdateForView(const math::Vector3& camera, const math::Quaternion& orientation,
                               clouds::CloudInterface* cloud, sky::SkyInterface* sky, float sunlightMultiplier,
                               float verticalFoV, float horizontalFoV) = 0;
    // Animation between cloud states, spread over the frames of one step of stepHours.
    virtual void AdvanceTime(clouds::CloudInterface* cloud, sky::SkyInterface* sky, float stepHours, bool force) = 0;
    // The accumulated wind drift, metres.
    virtual math::Vector3 GetPosition() const = 0;
    virtual bool Get2DNoise() const = 0;
    virtual void Set2DNoise(bool noise2D) = 0;
    // Metres per second.
    virtual void SetWind(const math::Vector3& wind) = 0;
    // The fraction of the current animation step elapsed.
    virtual float GetStateBlend() const = 0;
    virtual void UpdateLightResponse(clouds::CloudInterface* cloud) = 0;
    // Moves every pixel's jitter (the depth it samples in a slab, the start of its march) by
    // `offset` in [0, 1): frames drawn with different offsets average to the converged picture.
    virtual void SetJitterOffset(float offset) = 0;
    // Why the cloud's textures, geometry or animation could not be made the last time they were
    // made (what stayed is drawn as it got); empty while nothing failed.
    virtual std::string GetFailure() const = 0;
};

} // namespace velk::visual::ogreimplementation
