/*
 * Registers the cube-map assembly options on a command and turns them into one run of the bundled
 * assembler on faces already written. AddCubeAssemblyOptions binds each option to a
 * CubeAssemblyOptions field. While the command line is parsed, it refuses bad panorama names, odd
 * or out-of-range widths, and the DDS-only flags without --dds. AssembleCubeFaces copies those
 * fields into a scene::CubeMapAssembly, derives the faces' base name and extension from the output
 * path, and maps a failed run to a CommandError.
 */
#include "CubeAssembly.h"

#include "Commands.h"

#include "base/TextFunctions.h"
#include "scene/CubeMapAssembler.h"

#include <cstdlib>

namespace nephora::cli {

namespace {

constexpr unsigned LargestEquirectWidth = 32768;

} // namespace

void AddCubeAssemblyOptions(CLI::App* cube, CubeAssemblyOptions& o) {
    // Assembled files are refused before the view starts when they could not be made.
    const auto panorama = [](const std::string& path) {
        const std::string extension = velk::base::LowerCaseExtension(path);
        return extension == ".hdr" || extension == ".exr" || extension == ".png"
                   ? std::string()
                   : path + " is not a .hdr, .exr or .png panorama";
    };
    // Only parity is tested here; the Range check on the same option bounds the value.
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
    // The faces are BASE_<face>.EXT, as SaveCloudTexture names them.
    scene::CubeMapAssembly assembly;
    const std::string extension = velk::base::FileNameExtension(out);
    // For out "sky.png" the base is "sky" and the extension "png"; float faces are always read as
    // .hdr, and an empty extension means .tga.
    assembly.baseName = out.substr(0, out.size() - extension.size());
    assembly.extension = hdr ? "hdr" : extension.empty() ? "tga" : extension.substr(1);
    assembly.hdr = hdr;
    assembly.includeSkyColour = includeSkyColour;
    assembly.makeDDS = o.dds;
    assembly.makeCross = o.cross;
    assembly.mips = o.mips;
    assembly.prefilterGGX = !o.prefilter.empty();
    assembly.equirect = o.equirect;
    assembly.equirectWidth = o.equirectWidth;
    assembly.sphericalHarmonics = o.sh;

    const std::string tool = scene::BundledAssemblerPath();
    const velk::base::ProgramRun run = scene::RunAssemblerCommands(scene::AssemblerCommands(tool, assembly), {});
    // A run that never started or was ended by a signal is CouldNotStart; otherwise the
    // assembler's own status is mapped, so its 4 stays WriteFailed and its 3 becomes
    // CouldNotStart.
    if (!run.Succeeded())
        throw CommandError(!run.started || run.signalled ? ExitStatus::CouldNotStart
                                                         : ExitStatusOfProgram(run.exitStatus),
                           tool + " " + scene::AssemblerFailure(run));
}

} // namespace nephora::cli
