#pragma once

#include <string>

namespace velk::graph::meta {
class Node;
}

namespace nephora::cli {

// Loads an XML settings file ("sky.xml", "view.xml", "camera.xml") into the node. A file that
// cannot be read or that the XML loader refuses is a user error (UsageError naming the kind of
// file, the file and the loader's reason).
void LoadSettingsFile(velk::graph::meta::Node* node, const std::string& filename, const std::string& kind);

} // namespace nephora::cli
