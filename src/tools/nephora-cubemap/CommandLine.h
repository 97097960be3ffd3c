#pragma once

#include "CubeMap.h"
#include "PixelFormat.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

// The assembler's command line: switches of the form -name or -name:value, in any order, names
// compared ignoring case, values taken as they are (a file name may hold spaces, quotes, ";" or
// "$(...)": the program is started with an argument vector, never through a shell).
//
//   -importFace<F>:<file>        F = XPos, XNeg, YPos, YNeg, ZPos, ZNeg (all six are needed)
//   -exportCubeDDS -exportFilename:<file.dds>
//   -exportCubeCross -exportCrossPrefix:<prefix>       writes <prefix>.pfm
//   -exportPixelFormat:<DXT1|DXT5|A8B8G8R8|A16B16G16R16F>
//   -exportMips [-prefilterGGX]  full mip chain in the DDS, GGX-prefiltered with -prefilterGGX
//   -exportEquirect:<file>       .hdr, .exr or .png panorama; -equirectWidth:<pixels> (even)
//   -exportIrradianceSH:<file>   spherical harmonics of the radiance, JSON
//   -consoleErrorOutput, -exit   accepted: errors always go to standard error, and the program
//                                always ends when its work is done
//   -help                        the usage on standard output
namespace nephora::cubemap {

// What one run is asked to do.
struct Request {
    std::array<std::string, FaceCount> faceFiles; // by the import names' face, +X first
    bool cubeDds = false;
    std::string ddsFile;
    bool cubeCross = false;
    std::string crossPrefix;
    std::optional<PixelFormat> format; // none: A16B16G16R16F for float faces, else A8B8G8R8
    bool mips = false;
    bool prefilterGgx = false;
    std::string equirectFile;
    int equirectWidth = 0; // 0: four times the face size
    std::string shFile;
    bool help = false;
};

// The request, or the reason the command line is refused (one line, for standard error).
struct ParsedCommandLine {
    Request request;
    std::string error;
};
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The usage text of -help.
const char* UsageText();

} // namespace nephora::cubemap
