#pragma once

#include "CubeMap.h"

#include "base/Result.h"

#include <functional>
#include <string>
#include <vector>

// Reading face images and writing flat pictures (the cross and the panoramas).
namespace nephora::cubemap {

// A flat picture, row by row from the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<Colour> pixels;
    bool floatingPoint = false; // read from a float file (hdr, exr)

    Colour& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    const Colour& At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The largest face side the assembler takes (that of a Direct3D 11 cube map).
constexpr int LargestFaceSide = 16384;

// Reads a face image: TGA, PNG or JPEG (8 bits per channel, read as byte / 255 without any change
// of encoding), Radiance HDR or OpenEXR (floats as stored). Pictures without alpha are opaque.
// The kind is told by the file's content, not its name. A picture whose stated size is above
// LargestFaceSide, or would need more memory than the machine has, is refused before anything is
// allocated for it. A refused file leaves `image` as it was.
velk::base::Result ReadImage(const std::string& path, Image& image);

// The file written whole or not at all (velk::base::WriteFileAtomically), by a writer that says
// only whether it wrote the new file whose path it is given.
velk::base::Result WriteAtomically(const std::string& path, const std::function<bool(const std::string&)>& write);

// Portable float map ("PF", RGB, little-endian, rows stored from the bottom as the format asks).
velk::base::Result WritePfm(const std::string& path, const Image& image);
// Radiance RGBE (.hdr), RGB.
velk::base::Result WriteHdr(const std::string& path, const Image& image);
// 8-bit RGBA PNG (values clamped to [0, 1]).
velk::base::Result WritePng(const std::string& path, const Image& image);
// OpenEXR, RGBA half floats.
velk::base::Result WriteExr(const std::string& path, const Image& image);

} // namespace nephora::cubemap
