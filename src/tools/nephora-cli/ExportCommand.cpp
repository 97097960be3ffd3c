// nephora-cli export: the images the application's Export pane writes, from the 3D view in a
// window of its own: the six faces of a sky cube map, or the sky gradient.

#include "Commands.h"
#include "ViewerScene.h"

#include "visual/ogreimplementation/OgreViewNode.h"

#include <filesystem>
#include <memory>
#include <string>

namespace nephora::cli {

namespace {

// Frames the view draws before the export: the cloud is generated and lit first.
constexpr int SettleFrames = 3;

struct CubeOptions {
    ViewerSceneOptions scene;
    std::string out;
    bool hdr = false;
    bool noSkyColour = false;
    bool includeSun = false;
    unsigned size = 0;
};

struct GradientOptions {
    ViewerSceneOptions scene;
    std::string out;
    unsigned rows = 128;
    unsigned columns = 256;
    unsigned bits = 32;
};

void ExportCube(const CubeOptions& o) {
    ViewerScene scene = AssembleViewerScene(o.scene);
    if (o.size != 0)
        scene.view->SetSkyTextureSize(o.size);
    RunViewerFrames(scene, SettleFrames);
    scene.view->SaveCloudTexture(o.out, !o.noSkyColour, o.hdr, 1.0f, o.includeSun);
}

void ExportGradient(const GradientOptions& o) {
    ViewerScene scene = AssembleViewerScene(o.scene);
    RunViewerFrames(scene, 1);
    std::error_code ignored;
    std::filesystem::remove(o.out, ignored);
    scene.view->SaveSkyTexture(o.out, o.rows, o.columns, o.bits);
    if (!std::filesystem::exists(o.out))
        throw UsageError("the sky gradient " + o.out + " could not be written");
}

void AddSceneOptions(CLI::App* command, ViewerSceneOptions& scene) {
    command->add_option("--sky", scene.skyFile, "Sky settings (sky.xml)");
    command->add_option("--view", scene.viewFile, "View settings (view.xml)");
}

} // namespace

void AddExportCommand(CLI::App& app) {
    CLI::App* exportCommand = app.add_subcommand("export", "Write the images of the Export pane from the 3D view");
    exportCommand->require_subcommand(1);

    auto cube = std::make_shared<CubeOptions>();
    CLI::App* cubeCommand = exportCommand->add_subcommand(
        "cube", "The six faces of a cube map of sky and clouds: BASE_bottom.EXT … BASE_back.EXT");
    cubeCommand->add_option("--out", cube->out, "BASE.EXT (.tga, .png, .jpg; .hdr with --hdr; no extension: .tga)")
        ->required();
    cubeCommand->add_flag("--hdr", cube->hdr, "Float faces: the extension becomes .hdr");
    cubeCommand->add_flag("--no-sky-colour", cube->noSkyColour, "Clouds on black instead of the sky");
    cubeCommand->add_flag("--include-sun", cube->includeSun, "Draw the sun into the faces");
    cubeCommand->add_option("--size", cube->size, "Face size in pixels (default: the view's SkyTextureSize)")
        ->check(CLI::Range(8u, 2048u));
    cubeCommand->add_option("--cloud", cube->scene.cloudFile, "Cloud document (.cloud, .cloud.xml or .cloudgrid)");
    AddSceneOptions(cubeCommand, cube->scene);
    cubeCommand->callback([cube] { ExportCube(*cube); });

    auto gradient = std::make_shared<GradientOptions>();
    CLI::App* gradientCommand =
        exportCommand->add_subcommand("gradient", "The sky gradient: zenith at the top, azimuth across");
    gradientCommand->add_option("--out", gradient->out, "Image to write (.tga, .png, .jpg or .hdr)")->required();
    gradientCommand->add_option("--rows", gradient->rows, "Elevation steps (image height)")
        ->check(CLI::Range(1u, 8192u));
    gradientCommand->add_option("--columns", gradient->columns, "Azimuth steps (image width)")
        ->check(CLI::Range(1u, 8192u));
    gradientCommand->add_option("--bits", gradient->bits, "Float width of an .hdr file")
        ->check(CLI::IsMember({16u, 32u}));
    AddSceneOptions(gradientCommand, gradient->scene);
    gradientCommand->callback([gradient] { ExportGradient(*gradient); });
}

} // namespace nephora::cli
