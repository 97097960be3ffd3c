// nephora-cli export: the images the application's Export pane writes, from the 3D view in a
// window of its own: the six faces of a sky cube map, or the sky gradient.

#include "Commands.h"
#include "CubeAssembly.h"
#include "ViewerScene.h"

#include "base/TextFunctions.h"
#include "scene/SunLightFile.h"
#include "sky/SkyNode.h"
#include "visual/ogreimplementation/OgreImageWriter.h"
#include "visual/ogreimplementation/OgreViewNode.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

namespace nephora::cli {

namespace {

// Frames the view draws before the export: the cloud is generated and lit first.
constexpr int SettleFrames = 3;

// The settings of `export cube`, filled by CLI11 from the options bound in AddExportCommand; size
// 0 keeps the view's own sky texture size.
struct CubeOptions {
    ViewerSceneOptions scene;
    std::string out;
    bool hdr = false;
    bool noSkyColour = false;
    bool includeSun = false;
    bool sunFile = false;
    unsigned size = 0;
    CubeAssemblyOptions assembly;
};

// The settings of `export gradient`, with the defaults that --rows, --columns and --bits leave in
// place: 128 rows by 256 columns, 32-bit floats for .hdr.
struct GradientOptions {
    ViewerSceneOptions scene;
    std::string out;
    unsigned rows = 128;
    unsigned columns = 256;
    unsigned bits = 32;
};

// The image codec writes sound files only for these; anything else is refused before the view
// starts. An empty extension is allowed where the view supplies one.
void CheckImageExtension(const std::string& path, bool allowNone) {
    // The extension is lower-cased first, so .PNG passes as .png; allowNone is true for the cube,
    // whose faces default to .tga, and false for the gradient.
    const std::string extension = velk::base::LowerCaseExtension(path);
    if ((extension.empty() && allowNone) || extension == ".tga" || extension == ".png" || extension == ".jpg" ||
        extension == ".hdr")
        return;
    throw UsageError("unknown image type '" + extension + "' of " + path + " (use .tga, .png, .jpg or .hdr)");
}

void ExportCube(const CubeOptions& o) {
    // The name is checked first, so a bad extension is refused before the view and its scene are
    // built.
    CheckImageExtension(o.out, true);
    const std::unique_ptr<scene::Scene> scene = AssembleViewerScene(o.scene);
    if (o.size != 0)
        scene->GetView()->SetSkyTextureSize(o.size);
    // The faces are saved only after these frames. Assembly and the sun file must follow the save,
    // since the assembler reads the faces just written.
    RunViewerFrames(*scene, SettleFrames);
    // The faces are BASE_<face>.EXT (.tga without an extension, .hdr for float faces).
    ThrowOnFailure(scene->GetView()->SaveCloudTexture(o.out, !o.noSkyColour, o.hdr, 1.0f, o.includeSun),
                   ExitStatus::WriteFailed);
    AssembleCubeFaces(o.assembly, o.out, !o.noSkyColour, o.hdr);
    // The sun file's path is derived from out, and the sky it describes is this same scene's.
    if (o.sunFile)
        ThrowOnFailure(scene::WriteSunLightFile(scene::SunLightFilePath(o.out), *scene->GetSky()),
                       ExitStatus::WriteFailed);
}

void ExportGradient(const GradientOptions& o) {
    CheckImageExtension(o.out, false);
    const std::unique_ptr<scene::Scene> scene = AssembleViewerScene(o.scene);
    // Draws one frame, not SettleFrames; no --cloud option is bound for the gradient.
    RunViewerFrames(*scene, 1);
    ThrowOnFailure(scene->GetView()->SaveSkyTexture(o.out, o.rows, o.columns, o.bits), ExitStatus::WriteFailed);
}

} // namespace

void AddExportCommand(CLI::App& app) {
    CLI::App* exportCommand = app.add_subcommand("export", "Write the images of the Export pane from the 3D view");
    // Exactly one of cube, gradient or timelapse must follow export.
    exportCommand->require_subcommand(1);

    // Each callback lambda captures the shared_ptr to these options. The fields CLI11 writes into
    // therefore outlive this function and still exist when the callback runs after parsing.
    auto cube = std::make_shared<CubeOptions>();
    CLI::App* cubeCommand = exportCommand->add_subcommand(
        "cube", "The six faces of a cube map of sky and clouds: BASE_bottom.EXT … BASE_back.EXT");
    cubeCommand->add_option("--out", cube->out, "BASE.EXT (.tga, .png, .jpg; .hdr with --hdr; no extension: .tga)")
        ->required();
    cubeCommand->add_flag("--hdr", cube->hdr, "Float faces: the extension becomes .hdr");
    cubeCommand->add_flag("--no-sky-colour", cube->noSkyColour, "Clouds on black instead of the sky");
    cubeCommand->add_flag("--include-sun", cube->includeSun, "Draw the sun into the faces");
    cubeCommand->add_flag(
        "--sun-file", cube->sunFile,
        "Also write BASE_sun.json: the sun's direction, colour and illuminance, the sky's irradiance");
    cubeCommand->add_option("--size", cube->size, "Face size in pixels (default: the view's SkyTextureSize)")
        ->check(CLI::Range(8u, 2048u));
    cubeCommand->add_option("--cloud", cube->scene.cloudFile, "Cloud document (.cloud, .cloud.xml or .cloudgrid)");
    AddSkyViewOptions(cubeCommand, cube->scene);
    AddSamplesOption(cubeCommand, cube->scene);
    AddCubeAssemblyOptions(cubeCommand, cube->assembly);
    // CLI11 calls this after parsing; a CommandError thrown here reaches main, which prints it and
    // exits with its status.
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
    AddSkyViewOptions(gradientCommand, gradient->scene);
    gradientCommand->callback([gradient] { ExportGradient(*gradient); });

    // The timelapse subcommand is registered on export itself, beside cube and gradient.
    AddTimelapseCommand(*exportCommand);
}

} // namespace nephora::cli
