#include "ImageFiles.h"

#include "PixelFormat.h"

#include <OpenEXR/ImfArray.h>
#include <OpenEXR/ImfRgbaFile.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace nephora::cubemap {

namespace {

// The first bytes of every OpenEXR file.
constexpr unsigned char ExrMagic[4] = {0x76, 0x2f, 0x31, 0x01};

bool StartsWithExrMagic(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    unsigned char magic[4] = {};
    return file.read(reinterpret_cast<char*>(magic), 4) && std::memcmp(magic, ExrMagic, 4) == 0;
}

velk::base::Result ReadExr(const std::string& path, Image& image) {
    try {
        Imf::RgbaInputFile file(path.c_str());
        const Imath::Box2i window = file.dataWindow();
        const int width = window.max.x - window.min.x + 1, height = window.max.y - window.min.y + 1;
        Imf::Array2D<Imf::Rgba> texels(height, width);
        file.setFrameBuffer(&texels[0][0] - window.min.x - window.min.y * width, 1, width);
        file.readPixels(window.min.y, window.max.y);
        image = {width, height, {}, true};
        image.pixels.reserve(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const Imf::Rgba& t = texels[y][x];
                image.pixels.push_back({t.r, t.g, t.b, t.a});
            }
        return {};
    } catch (const std::exception& error) {
        return velk::base::Result::Failure(path, std::string("not a readable OpenEXR image: ") + error.what());
    }
}

// stb's pictures, freed when they go.
struct StbFree {
    void operator()(void* pixels) const { stbi_image_free(pixels); }
};

std::string StbReason() {
    const char* reason = stbi_failure_reason();
    return reason ? reason : "unknown reason";
}

} // namespace

velk::base::Result ReadImage(const std::string& path, Image& image) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return velk::base::Result::Failure(path, "no such face image");
    if (StartsWithExrMagic(path))
        return ReadExr(path, image);
    int width = 0, height = 0, channels = 0;
    if (!stbi_info(path.c_str(), &width, &height, &channels))
        return velk::base::Result::Failure(path,
                                           "not a readable tga, png, jpg, hdr or exr image (" + StbReason() + ")");
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    image = {width, height, std::vector<Colour>(count)};
    if (stbi_is_hdr(path.c_str())) {
        const std::unique_ptr<float, StbFree> pixels(stbi_loadf(path.c_str(), &width, &height, &channels, 4));
        if (!pixels)
            return velk::base::Result::Failure(path, "cannot read the image (" + StbReason() + ")");
        const float* value = pixels.get();
        for (Colour& c : image.pixels) {
            c = {value[0], value[1], value[2], value[3]};
            value += 4;
        }
        image.floatingPoint = true;
        return {};
    }
    const std::unique_ptr<unsigned char, StbFree> pixels(stbi_load(path.c_str(), &width, &height, &channels, 4));
    if (!pixels)
        return velk::base::Result::Failure(path, "cannot read the image (" + StbReason() + ")");
    const unsigned char* byte = pixels.get();
    for (Colour& c : image.pixels) {
        c = {byte[0] / 255.0f, byte[1] / 255.0f, byte[2] / 255.0f, byte[3] / 255.0f};
        byte += 4;
    }
    return {};
}

velk::base::Result WriteAtomically(const std::string& path, const std::function<bool(const std::string&)>& write) {
    const std::filesystem::path target(path);
    std::filesystem::path temporary = target;
    temporary += ".part-" + std::to_string(getpid());
    bool written = false;
    try {
        written = write(temporary.string());
    } catch (const std::exception& error) {
        std::remove(temporary.c_str());
        return velk::base::Result::Failure(path, std::string("cannot write it: ") + error.what());
    }
    std::error_code error;
    if (written)
        std::filesystem::rename(temporary, target, error);
    if (!written || error) {
        std::remove(temporary.c_str());
        return velk::base::Result::Failure(path, error ? "cannot write it: " + error.message()
                                                       : std::string("cannot write it"));
    }
    return {};
}

velk::base::Result WritePfm(const std::string& path, const Image& image) {
    return WriteAtomically(path, [&image](const std::string& temporary) {
        std::ofstream file(temporary, std::ios::binary);
        // A negative scale says little-endian.
        file << "PF\n" << image.width << ' ' << image.height << "\n-1.0\n";
        std::vector<float> row(static_cast<std::size_t>(image.width) * 3);
        for (int y = image.height - 1; y >= 0; --y) {
            for (int x = 0; x < image.width; ++x) {
                const Colour& c = image.At(x, y);
                row[3 * x] = c.r;
                row[3 * x + 1] = c.g;
                row[3 * x + 2] = c.b;
            }
            file.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size() * 4));
        }
        file.close();
        return static_cast<bool>(file);
    });
}

velk::base::Result WriteHdr(const std::string& path, const Image& image) {
    std::vector<float> rgb;
    rgb.reserve(image.pixels.size() * 3);
    for (const Colour& c : image.pixels)
        rgb.insert(rgb.end(), {c.r, c.g, c.b});
    return WriteAtomically(path, [&](const std::string& temporary) {
        return stbi_write_hdr(temporary.c_str(), image.width, image.height, 3, rgb.data()) != 0;
    });
}

velk::base::Result WritePng(const std::string& path, const Image& image) {
    std::vector<std::uint8_t> rgba;
    rgba.reserve(image.pixels.size() * 4);
    for (const Colour& c : image.pixels)
        rgba.insert(rgba.end(), {ToUnorm8(c.r), ToUnorm8(c.g), ToUnorm8(c.b), ToUnorm8(c.a)});
    return WriteAtomically(path, [&](const std::string& temporary) {
        return stbi_write_png(temporary.c_str(), image.width, image.height, 4, rgba.data(), image.width * 4) != 0;
    });
}

velk::base::Result WriteExr(const std::string& path, const Image& image) {
    std::vector<Imf::Rgba> texels;
    texels.reserve(image.pixels.size());
    for (const Colour& c : image.pixels)
        texels.emplace_back(c.r, c.g, c.b, c.a);
    return WriteAtomically(path, [&](const std::string& temporary) {
        Imf::RgbaOutputFile file(temporary.c_str(), image.width, image.height, Imf::WRITE_RGBA);
        file.setFrameBuffer(texels.data(), 1, image.width);
        file.writePixels(image.height);
        return true;
    });
}

} // namespace nephora::cubemap
