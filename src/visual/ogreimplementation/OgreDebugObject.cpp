/*
 * Rebuilds the object's line list from a debug node: each call discards the old geometry, then
 * emits two positions per line, which the line-list operation pairs into segments.
 */
#include "visual/ogreimplementation/OgreDebugObject.h"

#include "graph/standardnodes/VisualDebugInterface.h"

namespace velk::visual::ogreimplementation {

OgreDebugObject::OgreDebugObject(const Ogre::String& name) : Ogre::ManualObject(name) {}

void OgreDebugObject::Rebuild(graph::standardnodes::VisualDebugInterface& debug) {
    // Cleared before the count check, so a node that now has no lines leaves no stale ones drawn.
    clear();
    const unsigned lines = debug.GetNumLines();
    // With zero lines no section is begun, leaving the object empty.
    if (lines == 0)
        return;
    begin("Red", Ogre::RenderOperation::OT_LINE_LIST);
    for (unsigned line = 0; line < lines; ++line) {
        float from[3] = {0.0f, 0.0f, 0.0f};
        float to[3] = {0.0f, 0.0f, 0.0f};
        debug.GetLine(line, from, to);
        position(from[0], from[1], from[2]);
        position(to[0], to[1], to[2]);
    }
    end();
}

} // namespace velk::visual::ogreimplementation
