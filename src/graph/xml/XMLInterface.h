#pragma once

#include "base/Result.h"
#include "graph/meta/Node.h"

#include <string>

namespace velk::graph::xml {

// Saving nodes to and loading them from XML files by property name.
class XMLInterface {
public:
    virtual ~XMLInterface() = default;
    // One node (graph false) or the subgraph below it (graph true). A failure names the file.
    virtual base::Result SaveNode(meta::Node* node, const std::string& filename, bool graph) = 0;
    // Rebuilds a saved subgraph; its root, or null (the implementation says why).
    virtual meta::Node* LoadNode(const std::string& filename, bool flag) = 0;
    // Reads the property values of a single-node file into an existing node. A failure names the
    // file and leaves the node unchanged.
    virtual base::Result LoadNode(meta::Node* node, const std::string& filename, bool flag) = 0;
};

} // namespace velk::graph::xml
