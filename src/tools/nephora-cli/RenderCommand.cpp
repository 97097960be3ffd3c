// nephora-cli render: the 3D view without the application. Assembles the scene graph the
// application assembles (root; view node with "shader_options", sky, cloud and camera), lets the
// view generate, light and draw the cloud for a number of frames in a window of its own, and
// writes what the window shows.

#include "Commands.h"
#include "SettingsFile.h"
#include "SkyImageFile.h"

#include "base/SmartPtr.h"
#include "clouds/CellularCloudNode.h"
#include "clouds/CloudDocument.h"
#include "graph/camera/Camera.h"
#include "graph/meta/Group.h"
#include "graph/meta/NodeVisitor.h"
#include "sky/SkyNode.h"
#include "visual/ogreimplementation/OgreView.h"
#include "visual/ogreimplementation/OgreViewNode.h"
#include "visual/representation/ShaderOptions.h"

#include <OgreRenderWindow.h>

#include <cmath>
#include <cstdint>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace nephora::cli {

namespace {

using velk::base::SmartPtr;
using velk::visual::ogreimplementation::OgreViewNode;

// The application's idle step: 1/30 s.
constexpr float FrameSeconds = 0.033333335f;
constexpr float DegreesToRadians = 0.017453292f;

struct RenderOptions {
    std::string out;
    std::string cloudFile;
    std::string skyFile;
    std::string viewFile;
    std::string cameraFile;
    int width = 400;
    int height = 300;
    std::string technique;
    int frames = 3;
    float lookAzimuth = 0.0f;
    float lookElevation = 20.0f;
    bool lookGiven = false;
};

// Everything the view draws, in the application's order; the view node is owned by the root.
struct Scene {
    SmartPtr<velk::graph::meta::Group> root;
    OgreViewNode* view = nullptr;
    velk::sky::SkyNode* sky = nullptr;
    velk::clouds::CellularCloudNode* cloud = nullptr;
    velk::graph::camera::Camera* camera = nullptr;
};

void ApplyTechnique(OgreViewNode& view, const std::string& technique) {
    if (technique.empty())
        return; // as the view settings say
    view.SetRealTimeClouds(technique == "realtime");
    if (technique != "realtime")
        view.SetCloudRaytrace(technique == "raytrace");
}

Scene Assemble(const RenderOptions& o) {
    Scene scene;
    scene.root = new velk::graph::meta::Group;
    // A window of its own (parent 0), started at once. The view reports a failed start on standard
    // error; that report becomes the one line of the error.
    std::ostringstream report;
    std::streambuf* const standardError = std::cerr.rdbuf(report.rdbuf());
    SmartPtr<OgreViewNode> owner(new OgreViewNode(0, 0, o.width, o.height, 0, 0));
    std::cerr.rdbuf(standardError);
    OgreViewNode* view = owner.get();
    scene.view = view;
    if (!view->HasView()) {
        std::string reason = report.str();
        while (!reason.empty() && reason.back() == '\n')
            reason.pop_back();
        throw std::runtime_error(reason.empty() ? "the 3D view could not start" : reason);
    }

    // The viewer reads the shader options a user saved but never writes them back.
    auto* shaderOptions = new velk::visual::representation::ShaderOptions;
    shaderOptions->SetFilePath("");
    view->AddChild(shaderOptions);

    scene.sky = new velk::sky::SkyNode;
    if (!o.skyFile.empty())
        LoadSettingsFile(scene.sky, o.skyFile, "sky");
    scene.sky->SetTimeMultiplier(0.0f);
    view->AddChild(scene.sky);
    scene.root->AddChild(scene.sky);

    // The viewer draws exactly what it is asked for: no clock-driven animation, every frame drawn.
    view->SetAnimatedClouds(false);
    view->ChangedAnimatedClouds();
    if (!o.viewFile.empty())
        LoadSettingsFile(view, o.viewFile, "view");
    view->SetAlwaysDraw(true);
    ApplyTechnique(*view, o.technique);

    scene.cloud = new velk::clouds::CellularCloudNode;
    if (!o.cloudFile.empty()) {
        std::string error;
        if (!velk::clouds::LoadCloudDocument(*scene.cloud, o.cloudFile, error))
            throw UsageError(error);
    }
    view->AddChild(scene.cloud);
    scene.root->AddChild(view);

    scene.camera = new velk::graph::camera::Camera;
    scene.camera->SetPositionAsXYZ(0.0f, 0.0f, 0.0f);
    if (!o.cameraFile.empty())
        LoadSettingsFile(scene.camera, o.cameraFile, "camera");
    if (o.cameraFile.empty() || o.lookGiven) {
        // The sky's own azimuth convention (as `sky sun` reports it), elevation above the horizon.
        const float azimuth = o.lookAzimuth * DegreesToRadians;
        const float elevation = o.lookElevation * DegreesToRadians;
        const velk::math::Vector3 direction(-std::sin(azimuth) * std::cos(elevation),
                                            std::cos(azimuth) * std::cos(elevation), std::sin(elevation));
        // The camera's up must be at right angles to its direction: the world's up, tilted back.
        const velk::math::Vector3 up(std::sin(azimuth) * std::sin(elevation),
                                     -std::cos(azimuth) * std::sin(elevation), std::cos(elevation));
        scene.camera->LookInDirection(direction, up);
    }
    view->AddChild(scene.camera);
    return scene;
}

// The window's pixels, row 0 at the top, 8-bit RGB.
std::vector<std::uint8_t> ReadWindow(Ogre::RenderWindow* window) {
    const unsigned width = window->getWidth();
    const unsigned height = window->getHeight();
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    Ogre::PixelBox box(width, height, 1, Ogre::PF_BYTE_RGB, rgb.data());
    window->copyContentsToMemory(box, box);
    return rgb;
}

void Render(const RenderOptions& o) {
    if (!IsImage8Extension(o.out))
        throw UsageError("unknown image type of " + o.out + " (use .png, .tga or .jpg)");
    Scene scene = Assemble(o);
    OgreViewNode& view = *scene.view;

    // The application's idle loop, with its cloud buttons pressed whenever they are enabled: the
    // cloud is generated, and lit for the sky's sun once the sky is set up, before it is drawn.
    velk::graph::meta::TimeStepVisitor step;
    step.SetTimeStep(FrameSeconds);
    for (int frame = 0; frame < o.frames; ++frame) {
        if (view.Getclouds_need_regen())
            view.RegenerateClouds();
        else if (view.Getclouds_need_relight())
            view.RelightClouds();
        if (view.CheckForRedraw())
            view.Redraw();
        scene.root->Accept(step);
    }
    Ogre::RenderWindow* window = view.GetView()->GetRenderWindow();
    const std::string error =
        WriteImage8(o.out, static_cast<int>(window->getWidth()), static_cast<int>(window->getHeight()),
                    ReadWindow(window));
    if (!error.empty())
        throw UsageError(error);
}

} // namespace

void AddRenderCommand(CLI::App& app) {
    auto options = std::make_shared<RenderOptions>();
    CLI::App* command = app.add_subcommand(
        "render", "Draw the cloud and sky in the 3D view (a window of its own) and save what it shows");
    command->add_option("--out", options->out, "Image to write (.png, .tga or .jpg)")->required();
    command->add_option("--cloud", options->cloudFile, "Cloud document (.cloud, .cloud.xml or .cloudgrid)");
    command->add_option("--sky", options->skyFile, "Sky settings (sky.xml)");
    command->add_option("--view", options->viewFile, "View settings (view.xml)");
    command->add_option("--camera", options->cameraFile, "Camera settings (camera.xml)");
    command->add_option("--width", options->width, "Window width in pixels")->check(CLI::Range(16, 4096));
    command->add_option("--height", options->height, "Window height in pixels")->check(CLI::Range(16, 4096));
    command->add_option("--technique", options->technique, "Cloud technique (default: as the view settings say)")
        ->check(CLI::IsMember({"slice", "raytrace", "realtime"}));
    command->add_option("--frames", options->frames, "Frames to draw before saving")->check(CLI::Range(1, 100000));
    auto* azimuth = command->add_option("--look-azimuth", options->lookAzimuth,
                                        "Camera direction: azimuth in degrees as the sky reports the sun's (default 0)");
    auto* elevation = command->add_option("--look-elevation", options->lookElevation,
                                          "Camera direction, degrees above the horizon (default 20)");
    command->callback([options, azimuth, elevation] {
        options->lookGiven = azimuth->count() > 0 || elevation->count() > 0;
        Render(*options);
    });
}

} // namespace nephora::cli
