#include "ImageFiles.h"

#include "PixelFormat.h"

#include "base/Files.h"

#include <OpenEXR/ImfArray.h>
#include <OpenEXR/ImfRgbaFile.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <type_traits>

namespace nephora::cubemap {

namespace {

// The first bytes of every OpenEXR file.
constexpr unsigned char ExrMagic[4] = {0x76, 0x2f, 0x31, 0x01};

bool StartsWithExrMagic(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    unsigned char magic[4] = {};
    return file.read(reinterpret_cast<char*>(magic), 4) && std::memcmp(magic, ExrMagic, 4) == 0;
}

// No picture format packs more pixels into a byte of its file than this: deflate (PNG, EXR) stops
// near 1032 bytes of output per byte, which a 1-bit PNG turns into some 8300 pixels; a baseline or
// progressive JPEG spends at least a bit on every 8 x 8 block, run-length TGA and HDR at least two
// bytes on 128 pixels.
constexpr long long MostPixelsPerByte = 16384;

// A face's stated size is checked before anything is allocated for it: at most LargestFaceSide a
// side, no more pixels than a file of its length can hold (a short or damaged file claiming a huge
// picture), and no more memory than the machine has for the decoded picture and its pixels.
velk::base::Result CheckFaceSize(const std::string& path, long long width, long long height) {
    if (width < 1 || height < 1 || width > LargestFaceSide || height > LargestFaceSide)
        return velk::base::Result::Failure(path, "states a picture of " + std::to_string(width) + " x " +
                                                     std::to_string(height) + " pixels; a face may be 1 to " +
                                                     std::to_string(LargestFaceSide) + " pixels a side");
    std::error_code error;
    const auto fileBytes = std::filesystem::file_size(path, error);
    if (!error && static_cast<unsigned long long>(width * height) > (fileBytes + 1) * MostPixelsPerByte)
        return velk::base::Result::Failure(path, "states a picture of " + std::to_string(width) + " x " +
                                                     std::to_string(height) + " pixels, more than its " +
                                                     std::to_string(fileBytes) + " bytes can hold");
    // The decoder's buffer (at most four floats a pixel) and the face's colours.
    const unsigned long long needed =
        static_cast<unsigned long long>(width * height) * (4 * sizeof(float) + sizeof(Colour));
    const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && pageSize > 0 &&
        needed > static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize))
        return velk::base::Result::Failure(path, "states a picture of " + std::to_string(width) + " x " +
                                                     std::to_string(height) +
                                                     " pixels, which needs more memory than this machine has");
    return {};
}

velk::base::Result ReadExr(const std::string& path, Image& image) {
    try {
        Imf::RgbaInputFile file(path.c_str());
        const Imath::Box2i window = file.dataWindow();
        const long long width = static_cast<long long>(window.max.x) - window.min.x + 1;
        const long long height = static_cast<long long>(window.max.y) - window.min.y + 1;
        if (velk::base::Result size = CheckFaceSize(path, width, height); !size)
            return size;
        Imf::Array2D<Imf::Rgba> texels(height, width);
        // The frame buffer's origin is where pixel (0, 0) of the file's coordinates would lie.
        file.setFrameBuffer(&texels[0][0] - window.min.x - window.min.y * width, 1, static_cast<std::size_t>(width));
        file.readPixels(window.min.y, window.max.y);
        Image read{static_cast<int>(width), static_cast<int>(height), {}, true};
        read.pixels.reserve(static_cast<std::size_t>(width * height));
        for (int y = 0; y < read.height; ++y)
            for (int x = 0; x < read.width; ++x) {
                const Imf::Rgba& t = texels[y][x];
                read.pixels.push_back({t.r, t.g, t.b, t.a});
            }
        image = std::move(read);
        return {};
    } catch (const std::exception& error) {
        return velk::base::Result::Failure(path, std::string("not a readable OpenEXR image: ") + error.what());
    }
}

// The stb_image of Debian 12 writes past its Huffman table when a JPEG's table states more than 256
// codes (later versions refuse the file). Such a JPEG is refused here before stb sees it: every
// marker segment is walked as stb walks it, the entropy-coded data between them byte by byte, and
// each table of each "define Huffman tables" segment (0xFFC4) is checked. False only for a JPEG
// with such a table; anything else is left to stb.
bool JpegHuffmanTablesFit(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    constexpr int End = std::char_traits<char>::eof();
    // The start marker, after any fill bytes 0xFF, as stb takes it.
    if (file.get() != 0xFF)
        return true; // not a JPEG
    int start = file.get();
    while (start == 0xFF)
        start = file.get();
    if (start != 0xD8)
        return true;
    for (int c = file.get(); c != End; c = file.get()) {
        if (c != 0xFF)
            continue; // entropy-coded data
        int marker = file.get();
        while (marker == 0xFF) // fill bytes
            marker = file.get();
        if (marker == End || marker == 0xD9)
            return true;
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            continue; // a stuffed 0xFF, or a marker without a segment
        const int high = file.get(), low = file.get();
        if (low == End)
            return true;
        int remaining = (high << 8 | low) - 2;
        if (marker != 0xC4) {
            file.ignore(std::max(remaining, 0));
            continue;
        }
        while (remaining > 0) { // each table: class and slot, 16 code counts, the symbols
            if (file.get() == End)
                return true;
            int codes = 0;
            for (int length = 0; length < 16; ++length)
                codes += std::max(file.get(), 0);
            if (codes > 256)
                return false;
            file.ignore(codes);
            remaining -= 17 + codes;
        }
    }
    return true;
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
    if (!JpegHuffmanTablesFit(path))
        return velk::base::Result::Failure(path, "a damaged JPEG image (a Huffman table of more than 256 codes)");
    int width = 0, height = 0, channels = 0;
    if (!stbi_info(path.c_str(), &width, &height, &channels))
        return velk::base::Result::Failure(path,
                                           "not a readable tga, png, jpg, hdr or exr image (" + StbReason() + ")");
    if (velk::base::Result size = CheckFaceSize(path, width, height); !size)
        return size;
    // The pixels are counted by what the decoder delivers, which for a damaged file need not be the
    // size its header stated.
    const auto decoded = [&](auto* pixels, auto toColour) -> velk::base::Result {
        if (!pixels)
            return velk::base::Result::Failure(path, "cannot read the image (" + StbReason() + ")");
        const std::unique_ptr<std::remove_pointer_t<decltype(pixels)>, StbFree> owned(pixels);
        if (velk::base::Result size = CheckFaceSize(path, width, height); !size)
            return size;
        Image read{width, height, std::vector<Colour>(static_cast<std::size_t>(width) * height)};
        for (std::size_t i = 0; i < read.pixels.size(); ++i)
            read.pixels[i] = toColour(pixels + 4 * i);
        read.floatingPoint = std::is_same_v<decltype(pixels), float*>;
        image = std::move(read);
        return {};
    };
    if (stbi_is_hdr(path.c_str()))
        return decoded(stbi_loadf(path.c_str(), &width, &height, &channels, 4), [](const float* v) {
            return Colour{v[0], v[1], v[2], v[3]};
        });
    return decoded(stbi_load(path.c_str(), &width, &height, &channels, 4), [](const unsigned char* v) {
        return Colour{v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
    });
}

velk::base::Result WriteAtomically(const std::string& path, const std::function<bool(const std::string&)>& write) {
    return velk::base::WriteFileAtomically(path, [&](const std::string& newFile) {
        try {
            if (write(newFile))
                return velk::base::Result();
            return velk::base::Result::Failure(newFile, "cannot write it");
        } catch (const std::exception& error) {
            return velk::base::Result::Failure(newFile, std::string("cannot write it: ") + error.what());
        }
    });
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
