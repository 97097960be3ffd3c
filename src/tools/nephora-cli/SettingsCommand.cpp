// nephora-cli sky new | view new | camera new: the settings files "sky.xml", "view.xml" and
// "camera.xml", written as the application writes them, from the node's defaults with the options
// and any --set Name=Value on top.

#include "Commands.h"
#include "LookDirection.h"
#include "NodeProperties.h"
#include "TimePlaceOptions.h"

#include "base/SmartPtr.h"
#include "graph/camera/Camera.h"
#include "scene/SettingsFile.h"
#include "sky/SkyNode.h"
#include "ui/MetaPropertyInterface.h"
#ifdef NEPHORA_WITH_RENDER
#include "visual/ogreimplementation/OgreViewNode.h"
#endif

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nephora::cli {

namespace {

using velk::graph::meta::Node;

// The target file and the --set assignments, shared between a command's registration and its
// callback.
struct NewSettingsOptions {
    std::string out;
    std::vector<std::string> assignments;
};

// Registers `new OUT.xml [--set Name=Value]...` under `parent`; `options` adds the command's own.
// The callback applies the assignments (through the property panel's path, as `props set` does),
// then `adjust` (the command's own options win over --set), and writes the file.
CLI::App* AddNewSettings(CLI::App& parent, const std::string& description, std::function<Node*()> create,
                         std::function<void(Node&)> adjust, const std::shared_ptr<NewSettingsOptions>& options) {
    CLI::App* command = parent.add_subcommand("new", description);
    command->add_option("OUT", options->out, "Settings file to write (.xml)")->required();
    command->add_option("--set", options->assignments,
                        "Name=Value: set a property as stored, through its setter (repeatable)");
    command->callback([options, create, adjust] {
        const std::string& out = options->out;
        // The suffix check is exact and case-sensitive, so "a.XML" and a bare "xml" are both
        // refused.
        if (out.size() < 4 || out.compare(out.size() - 4, 4, ".xml") != 0)
            throw UsageError("settings files are XML: " + out + " does not end in .xml");
        velk::base::SmartPtr<Node> node(create());
        MetaPropertyInterface panel;
        panel.SetNode(node.get());
        // Assignments run in the order given, so a later --set of the same name is applied last.
        for (const std::string& assignment : options->assignments)
            AssignProperty(panel, assignment);
        // The view command passes no adjust, so its file holds the defaults plus --set only.
        if (adjust)
            adjust(*node);
        ThrowOnFailure(scene::SaveSettings(*node, out), ExitStatus::WriteFailed);
    });
    return command;
}

} // namespace

// The create function always makes a SkyNode, which the reference dynamic_cast in adjust relies
// on. The time and place options are applied after --set, so they win.
void AddSkyNewCommand(CLI::App& sky) {
    auto options = std::make_shared<NewSettingsOptions>();
    auto timePlace = std::make_shared<TimePlaceOptions>();
    CLI::App* command = AddNewSettings(
        sky, "Write a sky settings file (sky.xml) for a date, time and place", [] { return new velk::sky::SkyNode; },
        [timePlace](Node& node) { ApplyTimePlace(*timePlace, dynamic_cast<velk::sky::SkyNode&>(node)); }, options);
    // Added to the "new" subcommand just created, before any parsing reads them.
    AddTimePlaceOptions(command, *timePlace);
}

void AddCameraCommand(CLI::App& app) {
    CLI::App* camera = app.add_subcommand("camera", "The camera's settings file");
    // Exactly one subcommand is required, so "camera" on its own is rejected.
    camera->require_subcommand(1);
    struct Look {
        float azimuth = 0.0f;
        float elevation = 20.0f;
        CLI::Option* azimuthOption = nullptr;
        CLI::Option* elevationOption = nullptr;
    };
    auto options = std::make_shared<NewSettingsOptions>();
    auto look = std::make_shared<Look>();
    CLI::App* command = AddNewSettings(
        *camera, "Write a camera settings file (camera.xml): at the origin, looking as asked",
        [] {
            auto* node = new velk::graph::camera::Camera;
            node->SetPositionAsXYZ(0.0f, 0.0f, 0.0f); // where the application places its camera
            return node;
        },
        [look](Node& node) {
            // The direction is set only when either look option was given. For example,
            // --look-elevation 45 alone looks toward azimuth 0, elevation 45. With neither option,
            // the camera keeps its default or --set orientation.
            if (look->azimuthOption->count() || look->elevationOption->count())
                LookToward(dynamic_cast<velk::graph::camera::Camera&>(node), look->azimuth, look->elevation);
        },
        options);
    // The option pointers are stored after AddNewSettings returns. The callback that reads them
    // runs only after parsing, so they are set by then.
    look->azimuthOption = command
                              ->add_option("--look-azimuth", look->azimuth,
                                           "Direction: azimuth in degrees as the sky reports the sun's (default 0)")
                              ->check(CLI::Range(-360.0f, 360.0f));
    look->elevationOption =
        command->add_option("--look-elevation", look->elevation, "Direction: degrees above the horizon (default 20)")
            ->check(CLI::Range(-90.0f, 90.0f));
}

#ifdef NEPHORA_WITH_RENDER
// Uses its own options object, since this command adds no options of its own to share.
void AddViewCommand(CLI::App& app) {
    CLI::App* view = app.add_subcommand("view", "The 3D view's settings file");
    view->require_subcommand(1);
    AddNewSettings(
        *view, "Write a view settings file (view.xml)",
        [] { return new velk::visual::ogreimplementation::OgreViewNode; }, nullptr,
        std::make_shared<NewSettingsOptions>());
}
#endif

} // namespace nephora::cli
