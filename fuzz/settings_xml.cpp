// Fuzz target: the settings files "sky.xml" and "camera.xml", read through the XML property
// interface into the sky and the camera (each refuses the other's file), and the XML graph form,
// which makes its nodes through the node factory.

#include "FuzzInput.h"

#include "base/SmartPtr.h"
#include "graph/camera/Camera.h"
#include "graph/xml/XMLNode.h"
#include "scene/SettingsFile.h"
#include "sky/SkyNode.h"

#include <sstream>

namespace {

std::string NodeSnapshot(const velk::graph::meta::Node& node) {
    std::ostringstream bytes;
    node.RecursiveStreamOut(bytes, false);
    return bytes.str();
}

// A refused file leaves the node exactly as it was.
void LoadInto(velk::graph::meta::Node& node, const std::string& path) {
    const std::string before = NodeSnapshot(node);
    const velk::base::Result loaded = nephora::scene::LoadSettings(node, path, nephora::scene::MissingSettings::Refuse);
    if (!loaded && NodeSnapshot(node) != before)
        nephora::fuzz::Fail("a refused settings file changed the node (" + loaded.GetReason() + ")");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = nephora::fuzz::WriteInputFile("settings.xml", data, size);
    velk::base::SmartPtr<velk::sky::SkyNode> sky(new velk::sky::SkyNode);
    LoadInto(*sky, path);
    velk::base::SmartPtr<velk::graph::camera::Camera> camera(new velk::graph::camera::Camera);
    LoadInto(*camera, path);
    velk::base::SmartPtr<velk::graph::xml::XMLNode> graph(new velk::graph::xml::XMLNode);
    graph->SetReportErrors(false);
    graph->LoadNode(path, false);
    return 0;
}
