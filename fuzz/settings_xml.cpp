// Fuzz target: the settings files "sky.xml" and "camera.xml", read through the XML property
// interface into the sky and the camera (each refuses the other's file), and the XML graph form,
// which makes its nodes through the node factory.

#include "SettingsInput.h"

#include "base/SmartPtr.h"
#include "graph/camera/Camera.h"
#include "graph/xml/XMLNode.h"
#include "sky/SkyNode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = nephora::fuzz::WriteInputFile("settings.xml", data, size);
    velk::base::SmartPtr<velk::sky::SkyNode> sky(new velk::sky::SkyNode);
    nephora::fuzz::LoadSettingsInto(*sky, path);
    velk::base::SmartPtr<velk::graph::camera::Camera> camera(new velk::graph::camera::Camera);
    nephora::fuzz::LoadSettingsInto(*camera, path);
    velk::base::SmartPtr<velk::graph::xml::XMLNode> graph(new velk::graph::xml::XMLNode);
    graph->SetReportErrors(false);
    graph->LoadNode(path, false);
    return 0;
}
