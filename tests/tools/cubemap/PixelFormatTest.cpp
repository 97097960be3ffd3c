#include "PixelFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace nephora::cubemap {
namespace {

TEST(PixelFormatTest, HalfFloatsRoundToNearestEven) {
    struct Case {
        float value;
        std::uint16_t half;
    };
    const Case cases[] = {
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {65504.0f, 0x7BFF},              // the largest half
        {65520.0f, 0x7C00},              // halfway above it: infinity
        {1.0f + 1.0f / 2048.0f, 0x3C00}, // halfway between 1 and the next half: to even
        {1.0f + 3.0f / 2048.0f, 0x3C02}, // halfway, odd below: up to even
        {1.0f + 1.1f / 2048.0f, 0x3C01}, // above halfway: up
        {std::ldexp(1.0f, -24), 0x0001}, // the smallest subnormal
        {std::ldexp(1.0f, -26), 0x0000}, // below half of it: zero
        {std::numeric_limits<float>::infinity(), 0x7C00},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToHalf(c.value), c.half) << c.value;
    EXPECT_EQ(FromHalf(0x3555), 0.333251953125f);
}

TEST(PixelFormatTest, EightBitChannelsClampAndRound) {
    EXPECT_EQ(ToUnorm8(0.0f), 0);
    EXPECT_EQ(ToUnorm8(1.0f), 255);
    EXPECT_EQ(ToUnorm8(0.5f), 128);
    EXPECT_EQ(ToUnorm8(0.499f / 255.0f), 0);
    EXPECT_EQ(ToUnorm8(-3.0f), 0);
    EXPECT_EQ(ToUnorm8(7.0f), 255);
    EXPECT_EQ(ToUnorm8(std::numeric_limits<float>::quiet_NaN()), 0);
    // Every byte read as byte / 255 comes back as itself.
    for (int byte = 0; byte < 256; ++byte)
        EXPECT_EQ(ToUnorm8(static_cast<float>(byte) / 255.0f), byte);
}

TEST(PixelFormatTest, NamesParseIgnoringCase) {
    EXPECT_EQ(ParsePixelFormat("DXT1"), PixelFormat::DXT1);
    EXPECT_EQ(ParsePixelFormat("dxt5"), PixelFormat::DXT5);
    EXPECT_EQ(ParsePixelFormat("a8b8g8r8"), PixelFormat::A8B8G8R8);
    EXPECT_EQ(ParsePixelFormat("A16B16G16R16F"), PixelFormat::A16B16G16R16F);
    EXPECT_FALSE(ParsePixelFormat("DXT"));
    EXPECT_FALSE(ParsePixelFormat("A16B16G16R16"));
    EXPECT_FALSE(ParsePixelFormat(""));
}

} // namespace
} // namespace nephora::cubemap
