#pragma once

#include "CubeMap.h"
#include "PixelFormat.h"

#include "base/Result.h"

#include <cstdint>
#include <string>
#include <vector>

// DirectDraw Surface cube maps. The file is the 4-byte magic "DDS ", the 124-byte header (width,
// height, mip count, pixel format; caps COMPLEX | TEXTURE (| MIPMAP), caps2 CUBEMAP and all six
// face bits), then the faces in the order +X, -X, +Y, -Y, +Z, -Z, each followed by its smaller
// levels:
//
//   [+X level 0][+X level 1]...[-X level 0]...   ...[-Z level 0][-Z level 1]...
//
// DXT1 and DXT5 are compressed by stb_dxt in its high-quality mode, block by block from the top
// left; levels smaller than a block repeat their edge texels to fill it. A8B8G8R8 is marked by
// RGB masks; A16B16G16R16F by the Direct3D format number 113 in the four-character code.
namespace nephora::cubemap {

// levels[0] is the full-size cube; each further level halves the size (at least 1).
std::vector<std::uint8_t> EncodeDds(const std::vector<Cube>& levels, PixelFormat format);
velk::base::Result WriteDds(const std::string& path, const std::vector<Cube>& levels, PixelFormat format);

} // namespace nephora::cubemap
