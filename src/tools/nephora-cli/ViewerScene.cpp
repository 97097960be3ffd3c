/*
 * Turns command-line options into a started 3D viewer scene, then drives it frame by frame and
 * reads back its window. The Add*Option functions bind CLI11 options into one ViewerSceneOptions.
 * AssembleViewerScene starts an OgreViewNode window and passes the sky, view and camera files to
 * Scene::Assemble, with hooks that adjust the sky and the view around their settings. It then
 * points the camera when there is no camera file or a look option was given. RunViewerFrames and
 * ReadAveragedWindow both advance the scene through IdleStep; the latter either lets a
 * self-refining view accumulate frames or sums jittered frames itself.
 */
#include "ViewerScene.h"

#include "Commands.h"
#include "LookDirection.h"

#include "graph/camera/Camera.h"
#include "sky/SkyNode.h"
#include "visual/ogreimplementation/OgreViewNode.h"
#include "visual/representation/ShaderOptions.h"

#include <cstdint>
#include <vector>

namespace nephora::cli {

namespace {

using velk::visual::ogreimplementation::OgreView;
using velk::visual::ogreimplementation::OgreViewNode;

// "realtime" turns real-time clouds on and leaves the raytrace setting as it was. "slice" or
// "raytrace" turns real-time off and sets raytrace to whether the word is "raytrace", so "slice"
// gives false for both.
void ApplyTechnique(OgreViewNode& view, const std::string& technique) {
    if (technique.empty())
        return; // as the view settings say
    view.SetRealTimeClouds(technique == "realtime");
    if (technique != "realtime")
        view.SetCloudRaytrace(technique == "raytrace");
}

} // namespace

void AddSkyViewOptions(CLI::App* command, ViewerSceneOptions& options) {
    command->add_option("--sky", options.skyFile, "Sky settings (sky.xml); the time and place options apply on top");
    command->add_option("--view", options.viewFile, "View settings (view.xml)");
    AddTimePlaceOptions(command, options.timePlace);
}

void AddWindowOptions(CLI::App* command, ViewerSceneOptions& options) {
    command->add_option("--camera", options.cameraFile, "Camera settings (camera.xml)");
    command->add_option("--width", options.width, "Window width in pixels (default 400)")->check(CLI::Range(16, 4096));
    command->add_option("--height", options.height, "Window height in pixels (default 300)")
        ->check(CLI::Range(16, 4096));
    command->add_option("--technique", options.technique, "Cloud technique (default: as the view settings say)")
        ->check(CLI::IsMember({"slice", "raytrace", "realtime"}));
    // The option pointers are kept so that count() can tell a given value from the defaults 0 and
    // 20, which look the same once stored.
    options.lookAzimuthOption =
        command->add_option("--look-azimuth", options.lookAzimuth,
                            "Camera direction: azimuth in degrees as the sky reports the sun's (default 0)");
    options.lookElevationOption = command->add_option("--look-elevation", options.lookElevation,
                                                      "Camera direction, degrees above the horizon (default 20)");
}

void AddSamplesOption(CLI::App* command, ViewerSceneOptions& options) {
    // The help shows DefaultExportSamples, but options.samples stays 0 unless the option is given,
    // and AssembleViewerScene reads 0 as keeping the view's own count.
    command
        ->add_option("--samples", options.samples,
                     "Frames averaged into each picture, the clouds' grain moved between them (default " +
                         std::to_string(OgreViewNode::DefaultExportSamples) + "; 1: a single frame)")
        ->check(CLI::Range(1u, OgreViewNode::MaxExportSamples));
}

std::unique_ptr<scene::Scene> AssembleViewerScene(const ViewerSceneOptions& o) {
    velk::base::SmartPtr<OgreViewNode> view(
        new OgreViewNode(OgreViewNode::WindowPlacement{.width = o.width, .height = o.height}));
    // The view must be running before the scene is assembled around it; a failure becomes
    // CouldNotStart carrying the engine's message.
    if (const velk::base::Result started = view->StartView(); !started)
        throw CommandError(ExitStatus::CouldNotStart, "The 3D view could not start: " + started.Message());

    scene::SceneSetup setup;
    setup.settings = {o.skyFile, o.viewFile, o.cameraFile};
    setup.missingSettings = scene::MissingSettings::Refuse;
    setup.stopAtFirstFailure = true;
    setup.cloudDocument = o.cloudFile;
    // These hooks capture o by reference, so the options must still be alive whenever the scene
    // calls them.
    setup.afterSkySettings = [&o](velk::sky::SkyNode& sky) { ApplyTimePlace(o.timePlace, sky); };
    setup.beforeViewSettings = [](OgreViewNode& view) {
        view.GetShaderOptions()->SetFilePath("");
        view.SetAnimatedClouds(false); // its setter runs the hook
    };
    setup.afterViewSettings = [&o](OgreViewNode& view) {
        view.SetAlwaysDraw(true);
        // 0 means --samples was not given, so the count from the view settings or the view's
        // default stays.
        if (o.samples != 0)
            view.SetExportSamples(o.samples);
        ApplyTechnique(view, o.technique);
    };
    auto scene = std::make_unique<scene::Scene>();
    ThrowOnFailure(scene->Assemble(view, setup));
    // For example, --camera cam.xml with --look-elevation 30 gives lookGiven true, so LookToward
    // overrides the file's camera using the default azimuth 0.
    const bool lookGiven = (o.lookAzimuthOption && o.lookAzimuthOption->count() > 0) ||
                           (o.lookElevationOption && o.lookElevationOption->count() > 0);
    // With no camera file, the look values, even the defaults of azimuth 0 and elevation 20,
    // always set the camera.
    if (o.cameraFile.empty() || lookGiven)
        LookToward(*scene->GetCamera(), o.lookAzimuth, o.lookElevation);
    return scene;
}

OgreView::WindowPixels ReadAveragedWindow(scene::Scene& scene) {
    OgreViewNode& view = *scene.GetView();
    const unsigned samples = view.GetExportSamples();
    // One sample needs no averaging: the window is read as it is drawn now.
    if (samples <= 1)
        return view.GetView()->ReadWindowPixels();
    // A view that refines itself takes the mean before its tone map: it is drawn until it has.
    for (unsigned frame = 0; frame <= samples && view.GetRefinedFrames() > 0; ++frame) {
        if (view.GetRefinedFrames() >= samples)
            return view.GetView()->ReadWindowPixels();
        scene.IdleStep();
    }
    OgreView::WindowPixels mean;
    std::vector<std::uint32_t> sum;
    // Frame k is drawn with the jitter of frame k, and its 8-bit channels are added into 32-bit
    // sums, which cannot overflow at up to 255 × samples.
    for (unsigned k = 0; k < samples; ++k) {
        view.SetCloudJitterOffset(OgreViewNode::JitterOffsetOfFrame(k));
        scene.IdleStep();
        const OgreView::WindowPixels frame = view.GetView()->ReadWindowPixels();
        // The first frame fixes the size; a later frame of a different size stops the command with
        // WriteFailed.
        if (k == 0) {
            mean.width = frame.width;
            mean.height = frame.height;
            sum.assign(frame.rgb.size(), 0);
        } else if (frame.rgb.size() != sum.size()) {
            throw CommandError(ExitStatus::WriteFailed, "the window changed size while it was drawn");
        }
        for (std::size_t v = 0; v < sum.size(); ++v)
            sum[v] += frame.rgb[v];
    }
    // The jitter is reset so frames drawn after this one are not left offset.
    view.SetCloudJitterOffset(0.0f);
    mean.rgb.resize(sum.size());
    for (std::size_t v = 0; v < sum.size(); ++v)
        mean.rgb[v] = static_cast<std::uint8_t>((sum[v] + samples / 2) / samples);
    return mean;
}

void RunViewerFrames(scene::Scene& scene, int frames) {
    OgreViewNode& view = *scene.GetView();
    for (int frame = 0; frame < frames; ++frame) {
        // The buttons are read again every frame. Recalculating wins over relighting, and at most
        // one of them runs before each IdleStep.
        const scene::CloudButtons enabled = scene.GetCloudButtons();
        if (enabled.recalculateClouds)
            view.RegenerateClouds();
        else if (enabled.relightClouds)
            view.RelightClouds();
        scene.IdleStep();
    }
}

} // namespace nephora::cli
