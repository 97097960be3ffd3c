#pragma once

#include "base/Result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace nephora::cli {

// Writes an RGB image, row 0 at the top, chosen by the file's extension: ".hdr" as Radiance RGBE
// from the floats, ".png", ".tga" and ".jpg" as 8 bits per channel (trunc(255·c), limited to
// 0 … 255). `rgb` holds width × height × 3 floats, rows first. A failure names the file and why
// (unknown extension, or the file could not be written); the file is written whole or not at all.
velk::base::Result WriteSkyImage(const std::string& filename, int width, int height, const std::vector<float>& rgb);
// WriteSkyImage's refusal of the file's name (its extension), or success.
velk::base::Result RefuseSkyImageName(const std::string& filename);

// The same for 8-bit RGB (width × height × 3 bytes, row 0 at the top): ".png", ".tga", ".jpg".
velk::base::Result WriteImage8(const std::string& filename, int width, int height,
                               const std::vector<std::uint8_t>& rgb);
bool IsImage8Extension(const std::string& filename);

} // namespace nephora::cli
