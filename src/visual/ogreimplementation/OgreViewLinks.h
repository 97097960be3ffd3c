#pragma once

#include "visual/ogreimplementation/OgreCloudObject.h"
#include "visual/ogreimplementation/OgreDebugObject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Ogre {
class SceneNode;
}
namespace velk::clouds {
class CloudInterface;
}
namespace velk::graph::camera {
class CameraInterface;
}
namespace velk::graph::standardnodes {
class KeyboardInterface;
class OrientationInterface;
class TextOSDInterface;
class VisualDebugInterface;
} // namespace velk::graph::standardnodes

// What the 3D view keeps for each node of interest below it: one link per tracked node, created
// when the node arrives below the view and dropped after its last route is gone. A link owns the
// engine objects made for its node.
namespace velk::visual::ogreimplementation {

// A scene camera. Only nodes that are both a camera and an orientation are followed; ancestors
// holds the orientations of the groups between the camera and the view, nearest first.
struct CameraLink {
    graph::camera::CameraInterface* camera = nullptr;
    graph::standardnodes::OrientationInterface* orientation = nullptr;
    std::vector<graph::standardnodes::OrientationInterface*> ancestors;
    graph::standardnodes::OrientationInterface* matrixSource = nullptr;
};

// An object that can carry the axis widget.
struct OgreOrientation {
    graph::standardnodes::OrientationInterface* orientation = nullptr;
};

// Line segments drawn for debugging; the object and its node exist while the view does.
struct OgreDebug {
    std::unique_ptr<OgreDebugObject> object;
    Ogre::SceneNode* sceneNode = nullptr;
    graph::standardnodes::VisualDebugInterface* debug = nullptr;
};

struct KeyboardLink {
    graph::standardnodes::KeyboardInterface* keyboard = nullptr;
};

struct OSDLink {
    graph::standardnodes::TextOSDInterface* text = nullptr;
};

// Periphery: no class of the program implements these interfaces yet, so their links hold nothing.
struct OgreHierarchy {};
struct Ogre3DObject {};
struct OgreParticleSystem {};

// One cloud and its renderer. The renderer object and its scene node exist while the view does;
// object owns the OgreCloudObject (the movable object in the scene), renderer is the same object
// seen as the interface the view drives it through. The two change detectors are kept per cloud: one value
// shared by all clouds would see a change on every update as soon as two clouds differ.
struct OgreCloud {
    Ogre::SceneNode* sceneNode = nullptr;
    std::unique_ptr<OgreCloudObject> object;
    OgreCloudInterface* renderer = nullptr;
    clouds::CloudInterface* cloud = nullptr;
    // The cloud's line on the on-screen display; none while the view has no display.
    int osdLine = -1;
    // Integer part of the sum of the six coordinates of the cloud box (metres).
    long long extentSum = 0;
    // Sum of the bit patterns of the light response, anisotropic light and secondary response at
    // the last update of the light-response texture; none before the first.
    std::optional<std::uint32_t> lightResponseChecksum;
};

} // namespace velk::visual::ogreimplementation
