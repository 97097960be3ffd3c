#include "SkyImageFile.h"

#include "base/Files.h"
#include "base/FloatToInteger.h"
#include "base/TextFunctions.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>

#include <stb/stb_image_write.h>

namespace nephora::cli {

using velk::base::Result;

namespace {

// A TGA stored top row first, with the image descriptor's top-left origin bit (0x20, byte 17 of
// the header) set: readers that ignore the origin and readers that honour it then agree that row 0
// is the top. The writer stores rows bottom-up by default; asked to flip, it stores them top
// first but still marks a bottom-left origin, which is corrected in place.
int WriteTopDownTga(const char* path, int width, int height, const std::vector<std::uint8_t>& bytes) {
    stbi_flip_vertically_on_write(1);
    const int written = stbi_write_tga(path, width, height, 3, bytes.data());
    stbi_flip_vertically_on_write(0);
    if (!written)
        return 0;
    std::FILE* file = std::fopen(path, "r+b");
    if (!file)
        return 0;
    const bool marked = std::fseek(file, 17, SEEK_SET) == 0 && std::fputc(0x20, file) == 0x20;
    return std::fclose(file) == 0 && marked ? 1 : 0;
}

// Writes the file whole or not at all: `write` fills the new file whose path it is given and says
// whether it could.
Result WriteWhole(const std::string& filename, const std::function<bool(const char* path)>& write) {
    const Result written = velk::base::WriteFileAtomically(filename, [&](const std::string& newFile) {
        return write(newFile.c_str()) ? Result() : Result::Failure(newFile, "the image could not be written whole");
    });
    return written ? written : Result::Failure(filename, "cannot be written: " + written.GetReason());
}

} // namespace

Result WriteImage8(const std::string& filename, int width, int height, const std::vector<std::uint8_t>& rgb) {
    const std::string extension = velk::base::LowerCaseExtension(filename);
    if (!IsImage8Extension(filename))
        return Result::Failure(filename, "unknown image type '" + extension + "' (use .png, .tga or .jpg)");
    return WriteWhole(filename, [&](const char* path) {
        if (extension == ".png")
            return stbi_write_png(path, width, height, 3, rgb.data(), width * 3) != 0;
        if (extension == ".tga")
            return WriteTopDownTga(path, width, height, rgb) != 0;
        return stbi_write_jpg(path, width, height, 3, rgb.data(), 95) != 0;
    });
}

Result RefuseSkyImageName(const std::string& filename) {
    if (velk::base::LowerCaseExtension(filename) == ".hdr" || IsImage8Extension(filename))
        return {};
    return Result::Failure(filename, "unknown image type '" + velk::base::LowerCaseExtension(filename) +
                                         "' (use .hdr, .png, .tga or .jpg)");
}

Result WriteSkyImage(const std::string& filename, int width, int height, const std::vector<float>& rgb) {
    if (const Result refused = RefuseSkyImageName(filename); !refused)
        return refused;
    if (velk::base::LowerCaseExtension(filename) == ".hdr")
        return WriteWhole(filename,
                          [&](const char* path) { return stbi_write_hdr(path, width, height, 3, rgb.data()) != 0; });
    std::vector<std::uint8_t> bytes(rgb.size());
    std::transform(rgb.begin(), rgb.end(), bytes.begin(),
                   [](float c) { return static_cast<std::uint8_t>(velk::base::TruncatedWithin(255.0f * c, 0, 255)); });
    return WriteImage8(filename, width, height, bytes);
}

bool IsImage8Extension(const std::string& filename) {
    const std::string extension = velk::base::LowerCaseExtension(filename);
    return extension == ".png" || extension == ".tga" || extension == ".jpg";
}

} // namespace nephora::cli
