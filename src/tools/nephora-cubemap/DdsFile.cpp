/*
 * Encodes a list of cube mip levels as a DDS cube map in memory and writes it to a file. EncodeDds
 * sizes the buffer from LevelBytes and has WriteHeader emit the 128 leading bytes through a
 * little-endian Writer. It then appends every level of one face before the next face, through
 * WriteBlocks for DXT formats and WriteTexels otherwise. WriteBlocks appends to the same vector
 * the Writer fills, so header and faces must be written in this order into one buffer. WriteDds
 * hands the finished bytes to WriteAtomically.
 */
#include "DdsFile.h"

#include "ImageFiles.h"

#include <stb/stb_dxt.h>

#include <algorithm>
#include <array>
#include <fstream>

namespace nephora::cubemap {

namespace {

// Header flags.
constexpr std::uint32_t Caps = 0x1, Height = 0x2, Width = 0x4, Pitch = 0x8, PixelFormatFlag = 0x1000,
                        MipMapCount = 0x20000, LinearSize = 0x80000;
// Pixel-format flags.
constexpr std::uint32_t AlphaPixels = 0x1, FourCCFlag = 0x4, Rgb = 0x40;
// Capabilities.
constexpr std::uint32_t CapsComplex = 0x8, CapsTexture = 0x1000, CapsMipMap = 0x400000;
constexpr std::uint32_t Caps2CubeMap = 0x200, Caps2AllFaces = 0xFC00;
// Direct3D's number for A16B16G16R16F, used as the four-character code.
constexpr std::uint32_t D3DFormatA16B16G16R16F = 113;

// The first character lands in the lowest byte, so written little-endian the code reads in order:
// FourCC('D', 'D', 'S', ' ') appears in the file as the bytes "DDS ".
constexpr std::uint32_t FourCC(char a, char b, char c, char d) {
    return static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b) << 8 | static_cast<std::uint32_t>(c) << 16 |
           static_cast<std::uint32_t>(d) << 24;
}

// Appends little-endian integers to a vector it borrows, which must outlive it: U32(0x11223344)
// appends 44 33 22 11.
class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& bytes) : m_Bytes(bytes) {}
    void U8(std::uint8_t value) { m_Bytes.push_back(value); }
    void U16(std::uint16_t value) {
        U8(static_cast<std::uint8_t>(value));
        U8(static_cast<std::uint8_t>(value >> 8));
    }
    void U32(std::uint32_t value) {
        U16(static_cast<std::uint16_t>(value));
        U16(static_cast<std::uint16_t>(value >> 16));
    }

private:
    std::vector<std::uint8_t>& m_Bytes;
};

bool IsBlockFormat(PixelFormat format) { return format == PixelFormat::DXT1 || format == PixelFormat::DXT5; }

// Block formats round the side up to whole 4 × 4 blocks. A 5-texel level has 2 × 2 blocks, 32
// bytes in DXT1, and a 1-texel level still takes one block.
std::size_t LevelBytes(int size, PixelFormat format) {
    const std::size_t n = static_cast<std::size_t>(size);
    switch (format) {
    case PixelFormat::DXT1:
    case PixelFormat::DXT5: {
        const std::size_t blocks = (n + 3) / 4;
        return blocks * blocks * (format == PixelFormat::DXT1 ? 8 : 16);
    }
    case PixelFormat::A8B8G8R8:
        return n * n * 4;
    case PixelFormat::A16B16G16R16F:
        return n * n * 8;
    }
    return 0;
}

void WriteHeader(Writer& out, int size, std::size_t levelCount, PixelFormat format) {
    const bool mips = levelCount > 1;
    out.U32(FourCC('D', 'D', 'S', ' '));
    // The header size leaves out the magic, so magic and header together make the 128 bytes that
    // EncodeDds counts first.
    out.U32(124);
    out.U32(Caps | Height | Width | PixelFormatFlag | (IsBlockFormat(format) ? LinearSize : Pitch) |
            (mips ? MipMapCount : 0));
    out.U32(static_cast<std::uint32_t>(size));
    out.U32(static_cast<std::uint32_t>(size));
    // Compressed: the bytes of the top level; uncompressed: the bytes of one row.
    out.U32(static_cast<std::uint32_t>(
        IsBlockFormat(format) ? LevelBytes(size, format) : LevelBytes(size, format) / static_cast<std::size_t>(size)));
    out.U32(0); // depth
    // The count is written even for a single level; only the MipMapCount and CapsMipMap flags tell
    // whether further levels follow.
    out.U32(static_cast<std::uint32_t>(levelCount));
    for (int i = 0; i < 11; ++i)
        out.U32(0);
    // The pixel format.
    out.U32(32);
    // After the structure's size of 32, each case writes seven more words: flags, code, bit count
    // and four masks.
    switch (format) {
    case PixelFormat::DXT1:
    case PixelFormat::DXT5:
    case PixelFormat::A16B16G16R16F:
        out.U32(FourCCFlag);
        out.U32(format == PixelFormat::DXT1   ? FourCC('D', 'X', 'T', '1')
                : format == PixelFormat::DXT5 ? FourCC('D', 'X', 'T', '5')
                                              : D3DFormatA16B16G16R16F);
        for (int i = 0; i < 5; ++i)
            out.U32(0);
        break;
    case PixelFormat::A8B8G8R8:
        out.U32(Rgb | AlphaPixels);
        out.U32(0);
        out.U32(32);
        // Red in the lowest byte matches WriteTexels, which writes r, g, b, a in that order.
        out.U32(0x000000FF);
        out.U32(0x0000FF00);
        out.U32(0x00FF0000);
        out.U32(0xFF000000);
        break;
    }
    out.U32(CapsComplex | CapsTexture | (mips ? CapsMipMap : 0));
    out.U32(Caps2CubeMap | Caps2AllFaces);
    out.U32(0);
    out.U32(0);
    out.U32(0);
}

// Each 4 × 4 block is gathered as 64 RGBA bytes, texel (x, y) at 16 y + 4 x, and stb writes it
// straight into the grown vector. Coordinates are clamped to the last texel, so a 2-texel face
// fills its columns as 0, 1, 1, 1.
void WriteBlocks(std::vector<std::uint8_t>& bytes, const Face& face, PixelFormat format) {
    const int alpha = format == PixelFormat::DXT5 ? 1 : 0;
    const std::size_t blockBytes = alpha ? 16 : 8;
    const int last = face.size - 1;
    std::array<unsigned char, 64> block;
    for (int by = 0; by < face.size; by += 4)
        for (int bx = 0; bx < face.size; bx += 4) {
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) {
                    const Colour& c = face.At(std::min(bx + x, last), std::min(by + y, last));
                    unsigned char* texel = &block[static_cast<std::size_t>(16 * y + 4 * x)];
                    texel[0] = ToUnorm8(c.r);
                    texel[1] = ToUnorm8(c.g);
                    texel[2] = ToUnorm8(c.b);
                    texel[3] = ToUnorm8(c.a);
                }
            const std::size_t at = bytes.size();
            bytes.resize(at + blockBytes);
            stb_compress_dxt_block(&bytes[at], block.data(), alpha, STB_DXT_HIGHQUAL);
        }
}

void WriteTexels(Writer& out, const Face& face, PixelFormat format) {
    for (const Colour& c : face.texels) {
        if (format == PixelFormat::A8B8G8R8) {
            for (float v : {c.r, c.g, c.b, c.a})
                out.U8(ToUnorm8(v));
        } else {
            for (float v : {c.r, c.g, c.b, c.a})
                out.U16(ToHalf(v));
        }
    }
}

} // namespace

std::vector<std::uint8_t> EncodeDds(const std::vector<Cube>& levels, PixelFormat format) {
    std::vector<std::uint8_t> bytes;
    std::size_t total = 128;
    for (const Cube& level : levels)
        total += FaceCount * LevelBytes(level.Size(), format);
    bytes.reserve(total);
    Writer out(bytes);
    // levels must hold at least one cube, because front() supplies the top level's size for the
    // header.
    WriteHeader(out, levels.front().Size(), levels.size(), format);
    for (std::size_t f = 0; f < FaceCount; ++f)
        for (const Cube& level : levels) {
            if (IsBlockFormat(format))
                WriteBlocks(bytes, level.faces[f], format);
            else
                WriteTexels(out, level.faces[f], format);
        }
    return bytes;
}

velk::base::Result WriteDds(const std::string& path, const std::vector<Cube>& levels, PixelFormat format) {
    const std::vector<std::uint8_t> bytes = EncodeDds(levels, format);
    // Success is the stream's state after close, so a failed write or flush fails the whole file.
    return WriteAtomically(path, [&bytes](const std::string& temporary) {
        std::ofstream file(temporary, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        file.close();
        return static_cast<bool>(file);
    });
}

} // namespace nephora::cubemap
