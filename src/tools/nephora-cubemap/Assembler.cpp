/*
 * Turns six cube-face images into the files a Request names. Assemble first checks every output's
 * folder, then reads the faces through ReadFaces and reorients them into one cube. It picks the
 * pixel format, then writes the DDS, the cross PFM, the panorama and the spherical-harmonics JSON
 * in that order. It stops at the first failure with a one-line message and the matching
 * ExitStatus. No state is shared between calls.
 */
#include "Assembler.h"

#include "Cross.h"
#include "DdsFile.h"
#include "Frames.h"
#include "ImageFiles.h"
#include "Panorama.h"
#include "Prefilter.h"
#include "SphericalHarmonics.h"

#include "base/TextFunctions.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>

namespace nephora::cubemap {

namespace {

// The files the request writes.
std::vector<std::string> Outputs(const Request& r) {
    // Only requested outputs are listed; the cross's file name is the prefix plus ".pfm".
    std::vector<std::string> outputs;
    if (r.cubeDds)
        outputs.push_back(r.ddsFile);
    if (r.cubeCross)
        outputs.push_back(r.crossPrefix + ".pfm");
    if (!r.equirectFile.empty())
        outputs.push_back(r.equirectFile);
    if (!r.shFile.empty())
        outputs.push_back(r.shFile);
    return outputs;
}

// A bare name such as "sky.dds" has an empty parent, so "." is checked instead. A filesystem error
// makes is_directory return false, so the first test then reports the folder as missing.
velk::base::Result CheckOutputFolder(const std::string& path) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty())
        folder = ".";
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return velk::base::Result::Failure(path, "its folder " + folder.string() + " is not there");
    if (std::filesystem::is_directory(path, error))
        return velk::base::Result::Failure(path, "is a folder");
    return {};
}

// The cross in the requested format: 8-bit values or half floats as that format would store them.
Image CrossInFormat(const Cube& cube, PixelFormat format) {
    // Each pixel is quantised so the cross shows the precision the chosen format would keep,
    // though the PFM still stores floats.
    Image cross = VerticalCross(cube);
    for (Colour& c : cross.pixels)
        c = Quantise(c, format);
    return cross;
}

velk::base::Result WritePanorama(const std::string& path, const Image& panorama) {
    // The extension is lowercased, so ".EXR" matches. Any extension other than .exr or .png, .hdr
    // included, is written as HDR.
    const std::string extension = velk::base::LowerCaseExtension(path);
    if (extension == ".exr")
        return WriteExr(path, panorama);
    if (extension == ".png")
        return WritePng(path, panorama);
    return WriteHdr(path, panorama);
}

} // namespace

velk::base::Result ReadFaces(const Request& request, Cube& cube, bool& floatFaces) {
    // floatFaces becomes true if any one face is floating point. Reading stops at the first bad
    // face, which can leave cube partly filled.
    floatFaces = false;
    for (std::size_t f = 0; f < FaceCount; ++f) {
        const std::string& path = request.faceFiles[f];
        Image image;
        if (velk::base::Result read = ReadImage(path, image); !read)
            return read;
        if (image.width != image.height)
            return velk::base::Result::Failure(path, "is " + std::to_string(image.width) + " x " +
                                                         std::to_string(image.height) +
                                                         " pixels; a cube face must be square");
        // Face 0 sets the size. If face 0 is 512 pixels and face 2 is 256, the message names both
        // files' sizes.
        if (f > 0 && image.width != cube.Size())
            return velk::base::Result::Failure(path, "is " + std::to_string(image.width) + " pixels a side, " +
                                                         request.faceFiles[0] + " " + std::to_string(cube.Size()) +
                                                         ": all faces must be of one size");
        floatFaces = floatFaces || image.floatingPoint;
        cube.faces[f] = {image.width, std::move(image.pixels)};
    }
    return {};
}

ExitStatus Assemble(const Request& request, std::ostream& errors) {
    const auto refuse = [&errors](const velk::base::Result& result, ExitStatus status) {
        errors << "nephora-cubemap: " << result.Message() << '\n';
        return status;
    };
    // Every folder is checked before any face is read, so a bad output path fails fast, with
    // nothing written.
    for (const std::string& output : Outputs(request))
        if (velk::base::Result folder = CheckOutputFolder(output); !folder)
            return refuse(folder, WriteFailed);
    // The cube in the engine frame, held as the one level of a DDS without mips so that it is written
    // without a copy (1024² faces are 100 MB of floats); the faces as read go once it is made.
    std::vector<Cube> topLevel(1);
    bool floatFaces = false;
    {
        Cube imported;
        if (velk::base::Result read = ReadFaces(request, imported, floatFaces); !read)
            return refuse(read, FacesRefused);
        topLevel.front() = Reorient(imported, ImportFromEngine);
    }
    const Cube& cube = topLevel.front();
    // A given format wins. Otherwise, five PNG faces and one EXR face give A16B16G16R16F, because
    // any float face makes floatFaces true.
    const PixelFormat format = request.format.value_or(floatFaces ? PixelFormat::A16B16G16R16F : PixelFormat::A8B8G8R8);
    if (request.cubeDds) {
        // GGX prefiltering takes precedence over a box mip chain when both are asked for.
        const velk::base::Result written = request.prefilterGgx ? WriteDds(request.ddsFile, PrefilterGgx(cube), format)
                                           : request.mips       ? WriteDds(request.ddsFile, BoxMipChain(cube), format)
                                                                : WriteDds(request.ddsFile, topLevel, format);
        if (!written)
            return refuse(written, WriteFailed);
    }
    // The cross is quantised to the same format as the DDS, so both files carry the same values.
    if (request.cubeCross)
        if (velk::base::Result written = WritePfm(request.crossPrefix + ".pfm", CrossInFormat(cube, format)); !written)
            return refuse(written, WriteFailed);
    if (!request.equirectFile.empty()) {
        // With no width given, 512-pixel faces give a 2048-pixel-wide panorama.
        const int width = request.equirectWidth != 0 ? request.equirectWidth : 4 * cube.Size();
        if (velk::base::Result written = WritePanorama(request.equirectFile, Equirectangular(cube, width)); !written)
            return refuse(written, WriteFailed);
    }
    if (!request.shFile.empty())
        if (velk::base::Result written = WriteShJson(request.shFile, ProjectRadiance(cube)); !written)
            return refuse(written, WriteFailed);
    return Done;
}

} // namespace nephora::cubemap
