// nephora-cli render: the 3D view without the application. Assembles the scene graph the
// application assembles (root; view node with "shader_options", sky, cloud and camera), lets the
// view generate, light and draw the cloud for a number of frames in a window of its own, and
// writes what the window shows.

#include "Commands.h"
#include "SkyImageFile.h"
#include "ViewerScene.h"

#include "visual/ogreimplementation/OgreView.h"
#include "visual/ogreimplementation/OgreViewNode.h"

#include <memory>
#include <string>

namespace nephora::cli {

namespace {

using velk::visual::ogreimplementation::OgreViewNode;

struct RenderOptions {
    ViewerSceneOptions scene;
    std::string out;
    std::string screenshot;
    bool hdrFile = false;
    int frames = 3;
};

void Render(const RenderOptions& o) {
    if (o.out.empty() && o.screenshot.empty())
        throw UsageError("nothing to write: give --out or --screenshot");
    if (!o.out.empty() && !IsImage8Extension(o.out))
        throw UsageError("unknown image type of " + o.out + " (use .png, .tga or .jpg)");
    const std::unique_ptr<scene::Scene> scene = AssembleViewerScene(o.scene);
    OgreViewNode& view = *scene->GetView();
    RunViewerFrames(*scene, o.frames);
    if (!o.out.empty()) {
        const auto window = ReadAveragedWindow(*scene);
        ThrowOnFailure(WriteImage8(o.out, window.width, window.height, window.rgb), ExitStatus::WriteFailed);
    }
    if (!o.screenshot.empty())
        ThrowOnFailure(view.Screenshot(o.screenshot, o.hdrFile), ExitStatus::WriteFailed);
}

} // namespace

void AddRenderCommand(CLI::App& app) {
    auto options = std::make_shared<RenderOptions>();
    CLI::App* command = app.add_subcommand(
        "render", "Draw the cloud and sky in the 3D view (a window of its own) and save what it shows");
    command->add_option("--out", options->out, "Image of the window to write (.png, .tga or .jpg)");
    command->add_option("--screenshot", options->screenshot,
                        "Draw the view once more into this image (.png, .tga, .jpg, or .hdr with --hdr-file)");
    command->add_flag("--hdr-file", options->hdrFile, "Write the screenshot with float pixels (an .hdr file)");
    command->add_option("--cloud", options->scene.cloudFile, "Cloud document (.cloud, .cloud.xml or .cloudgrid)");
    AddSkyViewOptions(command, options->scene);
    AddWindowOptions(command, options->scene);
    command->add_option("--frames", options->frames, "Frames to draw before saving")->check(CLI::Range(1, 100000));
    AddSamplesOption(command, options->scene);
    command->callback([options] { Render(*options); });
}

} // namespace nephora::cli
