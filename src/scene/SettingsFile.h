#pragma once

#include "base/Result.h"

#include <string>

namespace velk::graph::meta {
class Node;
}

// The settings files "sky.xml", "view.xml" and "camera.xml": one node each, in the single-node XML
// form, read and written through the node's properties.
namespace nephora::scene {

// What a settings file that does not exist means: at the application's start-up it leaves the
// node's defaults; on the command line, where the user named the file, it is a failure.
enum class MissingSettings { KeepDefaults, Refuse };

// Reads the file's values into the node. A file that is refused (not well-formed, or holding
// another class) fails with the file and the reason and leaves the node unchanged. Nothing is
// printed.
velk::base::Result LoadSettings(velk::graph::meta::Node& node, const std::string& path, MissingSettings missing);

// Writes the node's values. A failure names the file and why. Nothing is printed.
velk::base::Result SaveSettings(velk::graph::meta::Node& node, const std::string& path);

} // namespace nephora::scene
