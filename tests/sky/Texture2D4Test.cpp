#include "sky/Texture2D4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velk::testing {
namespace {

using sky::float4;
using sky::Texture2D4;

// A 4 × 2 grid whose texel (i, j) holds (i, j, 10j + i, 1), so a sample names where it came from.
void Fill(Texture2D4& texture, bool wrap, bool clamp) {
    float4* texels = texture.Setup(4, 2, wrap, clamp, float4{-1.0f, -1.0f, -1.0f, -1.0f});
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 4; ++i)
            texels[j * 4 + i] = float4{float(i), float(j), float(10 * j + i), 1.0f};
}

void ExpectTexel(const float4& t, float x, float y, float z, float w) {
    EXPECT_NEAR(t.x, x, 1e-5f);
    EXPECT_NEAR(t.y, y, 1e-5f);
    EXPECT_NEAR(t.z, z, 1e-5f);
    EXPECT_NEAR(t.w, w, 1e-5f);
}

TEST(Texture2D4, SetupKeepsTheArrayWhenTheTexelCountStays) {
    Texture2D4 texture;
    float4* first = texture.Setup(4, 2, false, true, float4{0, 0, 0, 0});
    EXPECT_EQ(texture.Setup(2, 4, true, false, float4{1, 1, 1, 1}), first);
    EXPECT_EQ(texture.GetWidth(), 2);
    EXPECT_TRUE(texture.GetWrap());
    EXPECT_NE(texture.Setup(3, 3, true, false, float4{1, 1, 1, 1}), nullptr);
    EXPECT_EQ(texture.GetWidth() * texture.GetHeight(), 9);
}

// Texel (i, j) sits at u = i/width, v = j/height; between texels the sample is bilinear on all
// four components.
TEST(Texture2D4, SamplesBilinearlyBetweenTexels) {
    Texture2D4 texture;
    Fill(texture, false, true);
    ExpectTexel(texture.Get(1.0f / 4.0f, 1.0f / 2.0f), 1, 1, 11, 1);
    ExpectTexel(texture.Get(1.5f / 4.0f, 0.25f / 2.0f), 1.5f, 0.25f, 4.0f, 1);
    ExpectTexel(texture.Get(0.0f, 0.0f), 0, 0, 0, 1);
}

TEST(Texture2D4, AddressingModesDecideWhatLiesOutside) {
    struct Case {
        bool wrap, clamp;
        float u, v;
        float4 expected;
    };
    const Case cases[] = {
        // Clamp: the edge texels continue outwards.
        {false, true, 3.5f / 4.0f, 0.0f, {3, 0, 3, 1}},
        {false, true, -2.0f, 5.0f, {0, 1, 10, 1}},
        // Wrap: column 4 is column 0 again, row −1 is row 1.
        {true, false, 3.5f / 4.0f, 0.0f, {1.5f, 0, 1.5f, 1}},
        {true, true, -1.0f / 4.0f, -1.0f / 2.0f, {3, 1, 13, 1}},
        // Neither: the border value.
        {false, false, 3.5f / 4.0f, 0.0f, {1, -0.5f, 1, 0}},
        {false, false, 5.0f, 5.0f, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "wrap " << c.wrap << " clamp " << c.clamp << " at " << c.u << ", " << c.v);
        Texture2D4 texture;
        Fill(texture, c.wrap, c.clamp);
        ExpectTexel(texture.Get(c.u, c.v), c.expected.x, c.expected.y, c.expected.z, c.expected.w);
    }
}

TEST(Texture2D4, NonFiniteCoordinatesAreHarmless) {
    Texture2D4 texture;
    Fill(texture, true, false);
    ExpectTexel(texture.Get(std::numeric_limits<float>::quiet_NaN(), 0.5f), -1, -1, -1, -1);
    // Far outside, a wrapped sample still reads texels (and the index conversion stays defined).
    const float4 far = texture.Get(std::numeric_limits<float>::infinity(), -1e30f);
    EXPECT_TRUE(std::isfinite(far.x) && std::isfinite(far.z));
}

TEST(Texture2D4, CopiesOwnTheirTexels) {
    Texture2D4 original;
    Fill(original, false, true);
    Texture2D4 copy(original);
    original.GetTexels()[0] = float4{9, 9, 9, 9};
    EXPECT_NE(copy.GetTexels(), original.GetTexels());
    ExpectTexel(copy.Get(0.0f, 0.0f), 0, 0, 0, 1);
    Texture2D4 assigned;
    assigned = copy;
    ExpectTexel(assigned.Get(1.0f / 4.0f, 1.0f / 2.0f), 1, 1, 11, 1);
}

} // namespace
} // namespace velk::testing
