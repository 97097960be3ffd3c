#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nephora::cli {

// Writes an RGB image, row 0 at the top, chosen by the file's extension: ".hdr" as Radiance RGBE
// from the floats, ".png", ".tga" and ".jpg" as 8 bits per channel (trunc(255·c), limited to
// 0 … 255). `rgb` holds width × height × 3 floats, rows first. Returns an empty text on success,
// else why it failed (unknown extension, or the file could not be written).
std::string WriteSkyImage(const std::string& filename, int width, int height, const std::vector<float>& rgb);
// Why WriteSkyImage would refuse the file's name (its extension), or an empty text.
std::string RefuseSkyImageName(const std::string& filename);

// The same for 8-bit RGB (width × height × 3 bytes, row 0 at the top): ".png", ".tga", ".jpg".
std::string WriteImage8(const std::string& filename, int width, int height, const std::vector<std::uint8_t>& rgb);
bool IsImage8Extension(const std::string& filename);

} // namespace nephora::cli
