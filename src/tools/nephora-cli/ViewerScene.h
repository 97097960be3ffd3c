#pragma once

#include "TimePlaceOptions.h"

#include "scene/Scene.h"
#include "visual/ogreimplementation/OgreView.h"

#include <memory>
#include <string>

// The application's scene graph around a 3D view in a window of its own, for the commands that
// draw with the view (render, export).
namespace nephora::cli {

struct ViewerSceneOptions {
    std::string cloudFile;
    std::string skyFile;
    std::string viewFile;
    std::string cameraFile;
    int width = 400;
    int height = 300;
    std::string technique;
    float lookAzimuth = 0.0f;
    float lookElevation = 20.0f;
    CLI::Option* lookAzimuthOption = nullptr; // given, the look options win over a camera file
    CLI::Option* lookElevationOption = nullptr;
    // Frames averaged into each picture written (0: the view's default).
    unsigned samples = 0;
    // Applied on top of the sky file.
    TimePlaceOptions timePlace;
};

// The options of the scene's files and of the sky's date, time and place, as every command that
// draws with the view offers them: --sky, --view and the time and place options.
void AddSkyViewOptions(CLI::App* command, ViewerSceneOptions& options);
// The window the view draws in and its camera, as every command that shows the view's picture
// offers them: --camera, --width, --height, --technique, --look-azimuth and --look-elevation.
void AddWindowOptions(CLI::App* command, ViewerSceneOptions& options);
// --samples N: the frames averaged into each picture the command writes.
void AddSamplesOption(CLI::App* command, ViewerSceneOptions& options);

// The scene with its view started in a window of its own. The viewer draws exactly what it is
// asked for: no clock-driven animation unless the view settings ask for it, every frame drawn, and
// the user's shader options read but never written back. A view that cannot start is a CommandError
// (ExitStatus::CouldNotStart) with the engine's reason; a file that cannot be used a UsageError.
std::unique_ptr<scene::Scene> AssembleViewerScene(const ViewerSceneOptions& options);

// The application's idle loop for a number of frames, with its cloud buttons pressed whenever they
// are enabled: the cloud is generated, and lit for the sky's sun, before it is drawn.
void RunViewerFrames(scene::Scene& scene, int frames);
// What the window shows: with the view's ExportSamples above 1, the mean of that many frames drawn
// with the clouds' jitter moved between them: the view's own (with HDR: before the tone map), or
// else the mean of the window's frames (8-bit, rounded once).
velk::visual::ogreimplementation::OgreView::WindowPixels ReadAveragedWindow(scene::Scene& scene);

} // namespace nephora::cli
