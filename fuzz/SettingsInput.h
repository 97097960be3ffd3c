#pragma once

#include "FuzzInput.h"

#include "graph/meta/Node.h"
#include "scene/SettingsFile.h"

#include <sstream>
#include <string>

namespace nephora::fuzz {

inline std::string NodeSnapshot(const velk::graph::meta::Node& node) {
    std::ostringstream bytes;
    node.RecursiveStreamOut(bytes, false);
    return bytes.str();
}

// Reads a settings file into the node as the program does; a refused file must leave the node
// exactly as it was.
inline void LoadSettingsInto(velk::graph::meta::Node& node, const std::string& path) {
    const std::string before = NodeSnapshot(node);
    const velk::base::Result loaded = nephora::scene::LoadSettings(node, path, nephora::scene::MissingSettings::Refuse);
    if (!loaded && NodeSnapshot(node) != before)
        Fail("a refused settings file changed the node (" + loaded.GetReason() + ")");
}

} // namespace nephora::fuzz
