#pragma once

#include <OgreManualObject.h>

namespace velk::graph::standardnodes {
class VisualDebugInterface;
}

namespace velk::visual::ogreimplementation {

// The debug lines of one node (VisualDebugInterface) as a line list in world coordinates
// (metres), drawn with the material "Red".
class OgreDebugObject : public Ogre::ManualObject {
public:
    explicit OgreDebugObject(const Ogre::String& name);

    // Replaces the lines by the node's current ones.
    void Rebuild(graph::standardnodes::VisualDebugInterface& debug);
};

} // namespace velk::visual::ogreimplementation
