/*
 * Checks what the DDS writer puts out for a 16 × 16 cube in each pixel format: the "DDS " magic,
 * the 124-byte header, and then six faces of data. The named offsets are where each header word
 * sits in the written bytes, and Word reads one word at such an offset. The second test covers mip
 * chains. It shows that each face's whole chain comes before the next face, and that block formats
 * give even the smallest levels a whole block.
 */
#include "DdsFile.h"
#include "Prefilter.h"
#include "SyntheticSky.h"

#include <gtest/gtest.h>

#include <cstring>

namespace nephora::cubemap {
namespace {

std::uint32_t Word(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    // memcpy avoids an unaligned read, but it gives the word in host byte order. So these checks
    // match the file's little-endian words only on a little-endian machine.
    std::memcpy(&value, &bytes[offset], 4);
    return value;
}

// Header words by their offset in the file (after the 4-byte magic).
constexpr std::size_t Flags = 8, HeightAt = 12, WidthAt = 16, PitchAt = 20, MipCountAt = 28, FormatFlagsAt = 80,
                      FourCCAt = 84, BitCountAt = 88, RedMaskAt = 92, AlphaMaskAt = 104, CapsAt = 108, Caps2At = 112;

TEST(DdsFileTest, HeaderAndSizeForEveryFormat) {
    struct Case {
        PixelFormat format;
        std::uint32_t fourCC;
        std::size_t faceBytes; // of a 16 × 16 face
        std::uint32_t pitch;
    };
    // Face bytes: DXT1 stores each 4 × 4 block in 8 bytes, so 16 blocks take 128, and DXT5 takes
    // 16 bytes a block, so 256. 8-bit RGBA takes 256 × 4 = 1024 bytes with 64-byte rows, and half
    // floats take 8 bytes a texel, so 2048 with 128-byte rows. For block formats the pitch word
    // holds the whole face's size.
    const Case cases[] = {{PixelFormat::DXT1, 0x31545844, 128, 128},
                          {PixelFormat::DXT5, 0x35545844, 256, 256},
                          {PixelFormat::A8B8G8R8, 0, 1024, 64},
                          {PixelFormat::A16B16G16R16F, 113, 2048, 128}};
    const Cube cube = test::CubeOf(16, test::DirectionCode);
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> bytes = EncodeDds({cube}, c.format);
        // The file is the 4-byte magic plus the 124-byte header, followed by the six faces' data
        // and nothing more.
        ASSERT_EQ(bytes.size(), 128 + 6 * c.faceBytes) << PixelFormatName(c.format);
        EXPECT_EQ(std::memcmp(bytes.data(), "DDS ", 4), 0);
        EXPECT_EQ(Word(bytes, 4), 124u);
        EXPECT_EQ(Word(bytes, HeightAt), 16u);
        EXPECT_EQ(Word(bytes, WidthAt), 16u);
        EXPECT_EQ(Word(bytes, PitchAt), c.pitch);
        EXPECT_EQ(Word(bytes, MipCountAt), 1u);
        EXPECT_EQ(Word(bytes, Flags) & 0x20000u, 0u) << "no mip count flag without mips";
        EXPECT_EQ(Word(bytes, CapsAt), 0x1008u) << "complex texture";
        EXPECT_EQ(Word(bytes, Caps2At), 0xFE00u) << "cube map with all six faces";
        EXPECT_EQ(Word(bytes, FourCCAt), c.fourCC);
        // Only the uncompressed format is described by flags, bit count and masks instead of a
        // fourCC, with red in the low byte and alpha in the top byte.
        if (c.format == PixelFormat::A8B8G8R8) {
            EXPECT_EQ(Word(bytes, FormatFlagsAt), 0x41u);
            EXPECT_EQ(Word(bytes, BitCountAt), 32u);
            EXPECT_EQ(Word(bytes, RedMaskAt), 0xFFu);
            EXPECT_EQ(Word(bytes, AlphaMaskAt), 0xFF000000u);
        }
    }
}

TEST(DdsFileTest, MipChainFollowsEachFace) {
    const Cube cube = test::CubeOf(16, test::DirectionCode);
    const std::vector<Cube> chain = BoxMipChain(cube);
    ASSERT_EQ(chain.size(), 5u); // 16, 8, 4, 2, 1
    const std::vector<std::uint8_t> bytes = EncodeDds(chain, PixelFormat::A8B8G8R8);
    // At 4 bytes a texel over levels of 256, 64, 16, 4 and 1 texels, each face's chain takes 4 ×
    // 341 = 1364 bytes.
    const std::size_t faceBytes = 4 * (256 + 64 + 16 + 4 + 1);
    ASSERT_EQ(bytes.size(), 128 + 6 * faceBytes);
    EXPECT_EQ(Word(bytes, MipCountAt), 5u);
    EXPECT_NE(Word(bytes, Flags) & 0x20000u, 0u);
    EXPECT_EQ(Word(bytes, CapsAt), 0x401008u) << "complex mip-mapped texture";
    // The second face (-X) starts after the first face's whole chain.
    const Colour& first = cube.faces[NegativeX].At(0, 0);
    // Red and blue land at bytes 0 and 2 of the texel, matching the red mask 0xFF from the first
    // test.
    EXPECT_EQ(bytes[128 + faceBytes], ToUnorm8(first.r));
    EXPECT_EQ(bytes[128 + faceBytes + 2], ToUnorm8(first.b));
    // Block formats take a whole block even for 2 × 2 and 1 × 1 levels.
    EXPECT_EQ(EncodeDds(chain, PixelFormat::DXT1).size(), 128 + 6 * 8 * (16 + 4 + 1 + 1 + 1));
}

} // namespace
} // namespace nephora::cubemap
