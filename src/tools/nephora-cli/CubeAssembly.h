#pragma once

#include <CLI/CLI.hpp>

#include <string>

// The files `export cube` makes from the six faces it wrote, by running the cube-map assembler
// (nephora-cubemap, beside nephora-cli) on them: a DDS cube, a vertical cross, a panorama and
// spherical-harmonic lighting.
namespace nephora::cli {

struct CubeAssemblyOptions {
    bool dds = false;           // BASE.dds
    bool cross = false;         // BASE.pfm
    std::string equirect;       // a panorama file (.hdr, .exr, .png)
    unsigned equirectWidth = 0; // 0: the assembler's default, four face widths
    bool mips = false;
    std::string prefilter; // empty or "ggx"
    std::string sh;        // a JSON file
};

// --dds, --cross, --equirect FILE, --equirect-width W, --mips, --prefilter ggx, --sh FILE.
void AddCubeAssemblyOptions(CLI::App* cubeCommand, CubeAssemblyOptions& options);

// Runs the assembler on the faces that SaveCloudTexture(out, includeSkyColour, hdr, ...) wrote, when
// the options ask for anything. The DDS cube has the export pane's pixel format: A16B16G16R16F for
// float faces, else DXT1 with the sky colour and DXT5 without it (the clouds alone need alpha); the
// cross A16B16G16R16F or A8B8G8R8. A failure is a CommandError with the assembler's own line and
// its status where ours means the same (a file it could not write: ExitStatus::WriteFailed).
void AssembleCubeFaces(const CubeAssemblyOptions& options, const std::string& out, bool includeSkyColour, bool hdr);

} // namespace nephora::cli
