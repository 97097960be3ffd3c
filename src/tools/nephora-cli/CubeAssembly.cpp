#include "CubeAssembly.h"
#include "base/TextFunctions.h"

#include "Commands.h"

#include "base/ProgramRun.h"
#include "visual/ogreimplementation/OgreImageWriter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <vector>

namespace nephora::cli {

namespace {

// The faces as the export names them and the assembler's import name of each, in the designed order.
constexpr std::array<const char*, 6> ExportFaces = {"bottom", "top", "left", "right", "front", "back"};
constexpr std::array<const char*, 6> ImportFaces = {"ZNeg", "ZPos", "XPos", "XNeg", "YPos", "YNeg"};

constexpr unsigned LargestEquirectWidth = 32768;

using Arguments = std::vector<std::string>;

// The assembler's command lines, each the tool's path first. The DDS cube and the cross want
// different pixel formats, so each has a run of its own (as in the export pane); the panorama and
// the lighting go with the first run.
std::vector<Arguments> Commands(const std::string& tool, const CubeAssemblyOptions& o, const std::string& out,
                                bool includeSkyColour, bool hdr) {
    // The faces are BASE_<face>.EXT, as SaveCloudTexture names them.
    std::string extension = velk::base::FileNameExtension(out);
    const std::string base = out.substr(0, out.size() - extension.size());
    if (extension.empty() || hdr)
        extension = hdr ? ".hdr" : ".tga";
    Arguments common{tool};
    for (std::size_t f = 0; f < ExportFaces.size(); ++f)
        common.push_back(std::string("-importFace") + ImportFaces[f] + ":" + base + "_" + ExportFaces[f] + extension);
    common.push_back("-consoleErrorOutput");

    std::vector<Arguments> commands;
    if (o.dds) {
        Arguments& dds = commands.emplace_back(common);
        const char* format = hdr ? "A16B16G16R16F" : includeSkyColour ? "DXT1" : "DXT5";
        dds.insert(dds.end(),
                   {"-exportFilename:" + base + ".dds", "-exportCubeDDS", std::string("-exportPixelFormat:") + format});
        if (o.mips || !o.prefilter.empty())
            dds.push_back("-exportMips");
        if (!o.prefilter.empty())
            dds.push_back("-prefilterGGX");
    }
    if (o.cross) {
        Arguments& cross = commands.emplace_back(common);
        cross.insert(cross.end(), {"-exportCrossPrefix:" + base, "-exportCubeCross",
                                   std::string("-exportPixelFormat:") + (hdr ? "A16B16G16R16F" : "A8B8G8R8")});
    }
    Arguments extras;
    if (!o.equirect.empty())
        extras.push_back("-exportEquirect:" + o.equirect);
    if (o.equirectWidth != 0)
        extras.push_back("-equirectWidth:" + std::to_string(o.equirectWidth));
    if (!o.sh.empty())
        extras.push_back("-exportIrradianceSH:" + o.sh);
    if (!extras.empty()) {
        if (commands.empty())
            commands.push_back(common);
        commands.front().insert(commands.front().end(), extras.begin(), extras.end());
    }
    for (Arguments& command : commands)
        command.push_back("-exit");
    return commands;
}

// The last non-empty line the assembler wrote: its reason.
std::string LastLine(const std::string& text) {
    std::string line;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            line = text.substr(start, end - start);
        start = end + 1;
    }
    return line;
}

} // namespace

void AddCubeAssemblyOptions(CLI::App* cube, CubeAssemblyOptions& o) {
    // Assembled files are refused before the view starts when they could not be made.
    const auto panorama = [](const std::string& path) {
        const std::string extension = velk::base::LowerCaseExtension(path);
        return extension == ".hdr" || extension == ".exr" || extension == ".png"
                   ? std::string()
                   : path + " is not a .hdr, .exr or .png panorama";
    };
    const auto evenWidth = [](const std::string& text) {
        const unsigned long width = std::strtoul(text.c_str(), nullptr, 10);
        return width % 2 == 0 ? std::string() : "the panorama's width must be even, not " + text;
    };
    CLI::Option* dds = cube->add_flag("--dds", o.dds, "Assemble the faces into a DDS cube map BASE.dds");
    cube->add_flag("--cross", o.cross, "Assemble the faces into a vertical cross BASE.pfm (floats)");
    CLI::Option* equirect =
        cube->add_option("--equirect", o.equirect, "An equirectangular panorama, 2:1 (.hdr, .exr or 8-bit .png)")
            ->check(panorama);
    cube->add_option("--equirect-width", o.equirectWidth, "The panorama's width in pixels (default: 4 face widths)")
        ->check(CLI::Range(2u, LargestEquirectWidth))
        ->check(evenWidth)
        ->needs(equirect);
    cube->add_flag("--mips", o.mips, "The DDS cube carries a full mip chain")->needs(dds);
    cube->add_option("--prefilter", o.prefilter,
                     "ggx: the mip levels hold the sky convolved with the GGX lobe, roughness 0 to 1")
        ->check(CLI::IsMember({"ggx"}))
        ->needs(dds);
    cube->add_option("--sh", o.sh, "Spherical harmonics (bands 0-2, RGB) of the sky's radiance, as JSON");
}

void AssembleCubeFaces(const CubeAssemblyOptions& o, const std::string& out, bool includeSkyColour, bool hdr) {
    const std::string tool = velk::base::PathBesideProgram("nephora-cubemap");
    for (const Arguments& command : Commands(tool, o, out, includeSkyColour, hdr)) {
        const velk::base::ProgramRun run = velk::base::RunProgram(command);
        if (!run.started)
            throw CommandError(ExitStatus::CouldNotStart,
                               "cannot start the cube-map assembler " + tool + ": " + run.errorOutput);
        if (run.signalled || run.exitStatus != 0) {
            const std::string reason = LastLine(run.errorOutput);
            throw CommandError(run.signalled ? ExitStatus::CouldNotStart : ExitStatusOfProgram(run.exitStatus),
                               !reason.empty() ? reason
                               : run.signalled ? tool + " was ended by signal " + std::to_string(run.exitStatus)
                                               : tool + " exited with status " + std::to_string(run.exitStatus));
        }
    }
}

} // namespace nephora::cli
