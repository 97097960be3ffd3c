/*
 * Parses the cube-map tool's "-name:value" arguments into a Request. Each argument is split at its
 * first colon, and the name is matched without regard to case. Switches that take a value go
 * through SetOnce; flags are refused if they have a value. Parsing stops at the first error, and
 * only a full pass reaches CheckRequest, which tests how the switches combine. UsageText gives the
 * help shown to the user.
 */
#include "CommandLine.h"

#include "base/TextFunctions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>

namespace nephora::cubemap {

namespace {

// Import face names, in the cube's face order (+X, -X, +Y, -Y, +Z, -Z).
constexpr std::array<const char*, FaceCount> FaceNames = {"XPos", "XNeg", "YPos", "YNeg", "ZPos", "ZNeg"};

// This is the upper bound for -equirectWidth:. The parser also requires an even width of at least
// 2.
constexpr int LargestEquirectWidth = 32768;

// Sets a value once; a second time is an error.
bool SetOnce(std::string& target, const std::string& value, const std::string& name, std::string& error) {
    // Empty values are refused below, so a non-empty target can only mean the switch came earlier.
    // Callers ignore the bool and rely on error being set.
    if (!target.empty()) {
        error = name + " is given twice";
        return false;
    }
    if (value.empty()) {
        error = name + " needs a value after the ':'";
        return false;
    }
    target = value;
    return true;
}

std::string CheckRequest(const Request& r) {
    // -help skips the combination checks. A malformed or unknown switch anywhere in the list is
    // still refused during parsing.
    if (r.help)
        return {};
    // The flag and its file name must come together: either one alone is refused, with a message
    // naming the one that is missing.
    if (r.cubeDds != !r.ddsFile.empty())
        return r.cubeDds ? "-exportCubeDDS needs -exportFilename:<file>"
                         : "-exportFilename: is given without -exportCubeDDS";
    if (r.cubeCross != !r.crossPrefix.empty())
        return r.cubeCross ? "-exportCubeCross needs -exportCrossPrefix:<prefix>"
                           : "-exportCrossPrefix: is given without -exportCubeCross";
    if ((r.mips || r.prefilterGgx) && !r.cubeDds)
        return "-exportMips and -prefilterGGX shape the DDS cube: give -exportCubeDDS too";
    // DXT formats are refused only when a cross is asked for; the DDS cube alone may use them.
    if (r.cubeCross && r.format && (*r.format == PixelFormat::DXT1 || *r.format == PixelFormat::DXT5))
        return std::string("the cross holds floats: -exportPixelFormat:") + PixelFormatName(*r.format) +
               " is for the DDS cube alone (use A8B8G8R8 or A16B16G16R16F)";
    // A width without a panorama file is refused rather than ignored.
    if (!r.equirectFile.empty()) {
        const std::string extension = velk::base::LowerCaseExtension(r.equirectFile);
        if (extension != ".hdr" && extension != ".exr" && extension != ".png")
            return "-exportEquirect: " + r.equirectFile + " is not a .hdr, .exr or .png file";
    } else if (r.equirectWidth != 0) {
        return "-equirectWidth: is given without -exportEquirect:";
    }
    if (!r.cubeDds && !r.cubeCross && r.equirectFile.empty() && r.shFile.empty())
        return "nothing to make: give -exportCubeDDS, -exportCubeCross, -exportEquirect: or -exportIrradianceSH:";
    // Faces are checked last, in +X to -Z order, and only the first missing one is named.
    for (std::size_t f = 0; f < FaceCount; ++f)
        if (r.faceFiles[f].empty())
            return std::string("-importFace") + FaceNames[f] + ": is missing (all six faces are needed)";
    return {};
}

} // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    ParsedCommandLine parsed;
    Request& r = parsed.request;
    std::string& error = parsed.error;
    bool formatGiven = false;
    for (const std::string& argument : arguments) {
        // Splitting at the first colon lets values hold colons: "-importFaceXPos:C:\x.png" gives
        // the value "C:\x.png".
        const std::size_t colon = argument.find(':');
        const std::string name = argument.substr(0, colon);
        // The lowercased key is used for matching; the name as typed is kept for messages.
        const std::string key = velk::base::LowerCase(name);
        const bool hasValue = colon != std::string::npos;
        const std::string value = hasValue ? argument.substr(colon + 1) : std::string();
        // Switches that take a value, and flags that must not have one.
        const auto needsValue = [&] {
            if (!hasValue)
                error = name + " needs a value: " + name + ":<value>";
            return hasValue;
        };
        const auto isFlag = [&] {
            if (hasValue)
                error = name + " takes no value";
            return !hasValue;
        };
        bool known = true;
        // rfind at position 0 tests for a prefix, so "-importFaceW" reaches the face lookup, fails
        // it, and is reported as an unknown switch.
        if (key.rfind("-importface", 0) == 0) {
            const auto face = std::find_if(FaceNames.begin(), FaceNames.end(), [&](const char* f) {
                return key == "-importface" + velk::base::LowerCase(f);
            });
            if (face == FaceNames.end())
                known = false;
            else if (needsValue())
                SetOnce(r.faceFiles[static_cast<std::size_t>(face - FaceNames.begin())], value, name, error);
        } else if (key == "-exportfilename") {
            if (needsValue())
                SetOnce(r.ddsFile, value, name, error);
        } else if (key == "-exportcrossprefix") {
            if (needsValue())
                SetOnce(r.crossPrefix, value, name, error);
        } else if (key == "-exportequirect") {
            if (needsValue())
                SetOnce(r.equirectFile, value, name, error);
        } else if (key == "-exportirradiancesh") {
            if (needsValue())
                SetOnce(r.shFile, value, name, error);
        } else if (key == "-exportpixelformat") {
            if (needsValue()) {
                // A separate flag is needed because a failed parse leaves format empty. A second
                // occurrence can only come after a valid first one, since an invalid first one
                // ends parsing.
                if (formatGiven)
                    error = name + " is given twice";
                else if (!(r.format = ParsePixelFormat(value)))
                    error = "unknown pixel format '" + value + "' (use DXT1, DXT5, A8B8G8R8 or A16B16G16R16F)";
                formatGiven = true;
            }
        } else if (key == "-equirectwidth") {
            if (needsValue()) {
                int width = 0;
                // from_chars must consume the whole value: "1024px" is refused, and so are 1023
                // (odd) and -2 (below 2). The width is stored even when refused, but the error
                // ends parsing.
                const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), width);
                if (failure != std::errc() || end != value.data() + value.size() || width < 2 ||
                    width > LargestEquirectWidth || width % 2 != 0)
                    error = "-equirectWidth:" + value + " is not an even number of pixels from 2 to " +
                            std::to_string(LargestEquirectWidth);
                r.equirectWidth = width;
            }
        } else if (key == "-exportcubedds") {
            // Repeating a flag is allowed. With a value, isFlag sets the error and returns false.
            r.cubeDds = isFlag() || r.cubeDds;
        } else if (key == "-exportcubecross") {
            r.cubeCross = isFlag() || r.cubeCross;
        } else if (key == "-exportmips") {
            r.mips = isFlag() || r.mips;
        } else if (key == "-prefilterggx") {
            r.prefilterGgx = isFlag() || r.prefilterGgx;
        } else if (key == "-consoleerroroutput" || key == "-exit") {
            // These switches are accepted only so command lines that pass them still parse; they
            // change nothing.
            isFlag();
        } else if (key == "-help" || key == "--help" || key == "-h") {
            // Any value after a colon is ignored here.
            r.help = true;
        } else {
            known = false;
        }
        if (!known)
            error = "unknown switch '" + name + "' (nephora-cubemap -help lists them)";
        if (!error.empty())
            return parsed;
    }
    // An empty list is an error. Otherwise, CheckRequest's result becomes the error, and an empty
    // result means the request is accepted.
    if (arguments.empty())
        error = "no work given (nephora-cubemap -help lists the switches)";
    else
        error = CheckRequest(r);
    return parsed;
}

// A string literal has static storage, so the returned pointer stays valid for the whole run.
const char* UsageText() {
    return "Usage: nephora-cubemap -importFace<F>:<file> (F = XPos XNeg YPos YNeg ZPos ZNeg, all six) ...\n"
           "Joins six cube faces (tga, png, jpg, hdr, exr) into cube-map files.\n"
           "  -exportCubeDDS -exportFilename:<file.dds>   a DDS cube map\n"
           "  -exportCubeCross -exportCrossPrefix:<p>     a vertical cross <p>.pfm (floats)\n"
           "  -exportPixelFormat:<format>                 DXT1, DXT5, A8B8G8R8 or A16B16G16R16F\n"
           "  -exportMips                                 a full mip chain in the DDS cube\n"
           "  -prefilterGGX                               mip levels GGX-prefiltered, roughness 0 to 1\n"
           "  -exportEquirect:<file>                      a 2:1 panorama (.hdr, .exr or .png)\n"
           "  -equirectWidth:<pixels>                     its width (default: 4 x the face size)\n"
           "  -exportIrradianceSH:<file.json>             spherical harmonics of the radiance, bands 0-2\n"
           "  -consoleErrorOutput -exit                   accepted; errors always go to standard error\n"
           "Files are written in the frame x east, y up, z north (left-handed, y up).\n"
           "Exit status: 0 done, 1 could not start its work, 2 command line refused, 3 faces refused,\n"
           "4 a file could not be written.\n";
}

} // namespace nephora::cubemap
