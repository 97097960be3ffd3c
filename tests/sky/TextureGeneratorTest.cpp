// The sky texture generators: half conversion, the lookup table against the sky's own, partial
// fills, the format exchange over every generator, and the colours of the gradients.

#include "sky/TextureGenerator.h"

#include "sky/Sky.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace velk::testing {
namespace {

using sky::float4;
using sky::Sky;
namespace tg = sky::TextureGenerator;

// One default-constructed Sky, built on the first call and handed out by reference to every test
// in this file, so any state a generator leaves in it carries into the tests that run after.
Sky& NoonSky() {
    static Sky sky;
    return sky;
}

// Reinterprets a buffer filled in the float form as texels of 16 bytes each. memcpy copies the
// bytes instead of casting the pointer, and a size that is not a multiple of 16 drops the
// remainder.
std::vector<float4> Floats(const std::vector<unsigned char>& bytes) {
    std::vector<float4> texels(bytes.size() / 16);
    std::memcpy(texels.data(), bytes.data(), texels.size() * 16);
    return texels;
}

// The table covers ordinary values, an inexact fraction, the largest finite half and values past
// it, signed zeros, tiny values at and below the half range, and both infinities. 65520 and 1e6
// share infinity's code, so overflow goes to infinity rather than stopping at 65504.
TEST(TextureGenerator, FloatToHalfRoundsToNearest) {
    struct Case {
        float value;
        std::uint16_t half;
    };
    const Case cases[] = {
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {0.1f, 0x2E66},
        {65504.0f, 0x7BFF},
        {65520.0f, 0x7C00},
        {1.0e6f, 0x7C00},
        {-1.0e6f, 0xFC00},
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {5.9604645e-8f, 0x0001},
        {6.1035156e-5f, 0x0400},
        {1.0e-9f, 0x0000},
        {-1.0e-9f, 0x8000},
        {1.000732421875f, 0x3C01}, // 1 + 3·2⁻¹², nearer 1 + 2⁻¹⁰ than 1
        {1.000244140625f, 0x3C00}, // 1 + 2⁻¹², nearer 1
        {INFINITY, 0x7C00},
        {-INFINITY, 0xFC00},
    };
    // The value is streamed with each check, so a failure names its input.
    for (const Case& c : cases)
        EXPECT_EQ(tg::FloatToHalf(c.value), c.half) << c.value;
    // A NaN has many bit patterns, so only its class is checked. Under IEEE 754 binary16 that
    // means every exponent bit set and a non-zero mantissa, which tells it apart from infinity.
    const std::uint16_t nan = tg::FloatToHalf(NAN);
    EXPECT_EQ(nan & 0x7C00, 0x7C00);
    EXPECT_NE(nan & 0x03FF, 0);
}

// The generator's 16 × 16 grid falls on every 17th texel of the sky's own 256 × 256 table, which
// is built independently.
TEST(TextureGenerator, LookupTextureMatchesTheSkysOwnTable) {
    Sky& sky = NoonSky();
    const int n = 16;
    std::vector<unsigned char> bytes(n * n * 16);
    // The arguments after the format ask for float texels, not normalised, at the sky's own
    // atmosphere thickness, without halves, so the output should meet the sky's table value for
    // value.
    ASSERT_TRUE(tg::Make2DSkyLookupTexture(&sky, n, n, bytes.data(), tg::RGBA, true, false,
                                           sky.Getatmosphere_thickness(), false));
    const std::vector<float4> texels = Floats(bytes);
    // The sky's own square lookup table, kLookupTableSize texels a side, is read row by row.
    const float4* table = sky.GetSkyLookupTable().GetTexels();
    const int size = Sky::kLookupTableSize;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const float4& got = texels[i * n + j];
            // Each grid step moves 17 texels in the table. For i = 15 that gives 17·15 = 255, the
            // last index of a 256-wide table, so both grids share their corners.
            const float4& want = table[(17 * i) * size + 17 * j];
            // For x and w the tolerance is 1e-3 times the larger of 1 and the value, so large
            // values are checked relatively; y and z get a fixed 1e-5.
            EXPECT_NEAR(got.x, want.x, 1e-3f * std::max(1.0f, want.x)) << i << "," << j;
            EXPECT_NEAR(got.y, want.y, 1e-5f) << i << "," << j;
            EXPECT_NEAR(got.z, want.z, 1e-5f) << i << "," << j;
            EXPECT_NEAR(got.w, want.w, 1e-3f * std::max(1.0f, want.w)) << i << "," << j;
        }
    // Top row: no air. Below the horizon of an altitude the sun is hidden; straight up it shows.
    for (int j = 0; j < n; ++j)
        EXPECT_EQ(texels[(n - 1) * n + j].z, 0.0f);
    // In row 5 the first column has no sun (y = 0) and the last has full sun (y = 1), so the
    // columns run from below the horizon to straight overhead.
    EXPECT_EQ(texels[5 * n + 0].y, 0.0f);
    EXPECT_EQ(texels[5 * n + n - 1].y, 1.0f);
}

TEST(TextureGenerator, LookupTextureForms) {
    Sky& sky = NoonSky();
    const int rows = 4, columns = 8;
    std::vector<unsigned char> floats(rows * columns * 16), normalisedFloats(rows * columns * 16),
        bytes(rows * columns * 4), normalisedBytes(rows * columns * 4), halves(rows * columns * 8);
    // Five forms are made from one sky at thickness 30: float, normalised float, byte, normalised
    // byte, and half in BGRA. The sixth and seventh arguments choose float over byte and
    // normalised; the last asks for halves.
    tg::Make2DSkyLookupTexture(&sky, rows, columns, floats.data(), tg::RGBA, true, false, 30.0f, false);
    tg::Make2DSkyLookupTexture(&sky, rows, columns, normalisedFloats.data(), tg::RGBA, true, true, 30.0f, false);
    tg::Make2DSkyLookupTexture(&sky, rows, columns, bytes.data(), tg::RGBA, false, false, 30.0f, false);
    tg::Make2DSkyLookupTexture(&sky, rows, columns, normalisedBytes.data(), tg::RGBA, false, true, 30.0f, false);
    tg::Make2DSkyLookupTexture(&sky, rows, columns, halves.data(), tg::BGRA, true, false, 30.0f, true);
    const std::vector<float4> f = Floats(floats), nf = Floats(normalisedFloats);
    for (int t = 0; t < rows * columns; ++t) {
        SCOPED_TRACE(t);
        // Normalised floats keep the lengths and divide the density by the sea-level 1.225 kg/m³.
        EXPECT_EQ(nf[t].x, f[t].x);
        EXPECT_FLOAT_EQ(nf[t].z, f[t].z / 1.225f);
        // Bytes: lengths truncated and limited to 255, halved when normalised.
        EXPECT_EQ(bytes[4 * t + 0], static_cast<int>(std::min(std::trunc(f[t].x), 255.0f)));
        EXPECT_EQ(normalisedBytes[4 * t + 0], static_cast<int>(std::min(std::trunc(0.5f * f[t].x), 255.0f)));
        // y is scaled by 255 and truncated by the cast; the expectation sets no upper limit.
        EXPECT_EQ(bytes[4 * t + 1], static_cast<int>(255.0f * f[t].y));
        // Example: a density of exactly 1.225 normalises to 1 and fills the byte at 255; anything
        // denser is held at 255.
        EXPECT_EQ(normalisedBytes[4 * t + 2], static_cast<int>(std::min(255.0f * f[t].z / 1.225f, 255.0f)));
        // Halves keep RGBA order whatever the format.
        std::uint16_t h[4];
        // memcpy reads the two-byte halves without a misaligned cast; h[0] and h[2] are the first
        // and third components.
        std::memcpy(h, &halves[8 * t], 8);
        EXPECT_EQ(h[0], tg::FloatToHalf(f[t].x));
        EXPECT_EQ(h[2], tg::FloatToHalf(f[t].z));
    }
}

TEST(TextureGenerator, FastSkyFillsExactlyTheTexelsAskedFor) {
    Sky& sky = NoonSky();
    const int rows = 5, columns = 6;
    // Float texels take 16 bytes and halves take 8; the next-to-last generator argument passes
    // that size along with the half flag.
    for (const auto& [half, bytesPerTexel] : {std::pair{false, 16}, std::pair{true, 8}}) {
        SCOPED_TRACE(bytesPerTexel);
        // Both buffers start filled with 0xAB, so any byte the generator writes outside its range
        // shows up as a change.
        std::vector<unsigned char> whole(rows * columns * bytesPerTexel, 0xAB);
        std::vector<unsigned char> part(whole.size(), 0xAB);
        tg::Make2DFastSky(&sky, rows, columns, whole.data(), tg::RGBA, 2.0f, 0.5f, 0, 0, half, bytesPerTexel, 3.0f);
        // The two arguments after 0.5 are a first texel and a count, with 0 and 0 meaning all
        // texels. Starting at texel 6 for 6 texels covers exactly row 1, bytes rowBytes up to
        // 2·rowBytes.
        tg::Make2DFastSky(&sky, rows, columns, part.data(), tg::RGBA, 2.0f, 0.5f, columns, columns, half, bytesPerTexel,
                          3.0f);
        const std::size_t rowBytes = static_cast<std::size_t>(columns) * bytesPerTexel;
        // ASSERT stops at the first wrong byte instead of reporting hundreds.
        for (std::size_t b = 0; b < part.size(); ++b) {
            if (b >= rowBytes && b < 2 * rowBytes)
                ASSERT_EQ(part[b], whole[b]) << b;
            else
                ASSERT_EQ(part[b], 0xAB) << b;
        }
    }
    // The 1D table in two pieces equals the whole.
    const int n = 9;
    std::vector<unsigned char> whole(n * 16), pieces(n * 16);
    tg::Make1DSuperFastSky(&sky, n, whole.data(), tg::RGBA, 1.0f, 0.2f, 0, 0, false, 16, 1.0f);
    // Texels 0 to 3 are filled first, then 4 to 8. Equality with the whole shows that a texel's
    // value does not depend on the range it was filled in.
    tg::Make1DSuperFastSky(&sky, n, pieces.data(), tg::RGBA, 1.0f, 0.2f, 0, 4, false, 16, 1.0f);
    tg::Make1DSuperFastSky(&sky, n, pieces.data(), tg::RGBA, 1.0f, 0.2f, 4, 5, false, 16, 1.0f);
    EXPECT_EQ(pieces, whole);
}

// BGRA is RGBA with the first and third components exchanged, for every generator and form.
TEST(TextureGenerator, BgraExchangesFirstAndThirdComponents) {
    Sky& sky = NoonSky();
    using Generator = std::function<void(tg::ColourFormat, void*)>;
    // average is an output of the gradient generator; both gradient cases share it, and each call
    // overwrites it.
    float4 average;
    struct Case {
        const char* name;
        std::size_t texels, texelBytes;
        Generator make;
    };
    // Each case records its texel count and bytes per texel so the loop can find the components.
    // The 2D forms make 3·4 = 12 texels, the super-fast table 5, and the gradients and ozone 6.
    const Case cases[] = {
        {"lookup float", 12, 16,
         [&](tg::ColourFormat f, void* t) { tg::Make2DSkyLookupTexture(&sky, 3, 4, t, f, true, true, 64.0f, false); }},
        {"lookup byte", 12, 4,
         [&](tg::ColourFormat f, void* t) { tg::Make2DSkyLookupTexture(&sky, 3, 4, t, f, false, true, 64.0f, false); }},
        {"image float", 12, 16,
         [&](tg::ColourFormat f, void* t) { tg::Make2DSkyImage(&sky, 3, 4, t, f, 1.0f, true, 0.0f); }},
        {"image byte", 12, 4,
         [&](tg::ColourFormat f, void* t) { tg::Make2DSkyImage(&sky, 3, 4, t, f, 1.0f, false, 0.0f); }},
        {"fast float", 12, 16,
         [&](tg::ColourFormat f, void* t) { tg::Make2DFastSky(&sky, 3, 4, t, f, 1.0f, 0.0f, 0, 0, false, 16, 0.0f); }},
        {"fast half", 12, 8,
         [&](tg::ColourFormat f, void* t) { tg::Make2DFastSky(&sky, 3, 4, t, f, 1.0f, 0.0f, 0, 0, true, 8, 0.0f); }},
        {"super fast", 5, 16,
         [&](tg::ColourFormat f, void* t) {
             tg::Make1DSuperFastSky(&sky, 5, t, f, 1.0f, 0.0f, 0, 0, false, 16, 0.0f);
         }},
        {"gradient float", 6, 16,
         [&](tg::ColourFormat f, void* t) { tg::Make1DSkyImage(&sky, 6, t, average, 1.0f, 0.3f, 1, f, true, 0.0f); }},
        {"gradient byte", 6, 4,
         [&](tg::ColourFormat f, void* t) { tg::Make1DSkyImage(&sky, 6, t, average, 1.0f, 0.3f, 1, f, false, 0.0f); }},
        {"ozone float", 6, 16, [&](tg::ColourFormat f, void* t) { tg::Make1DOzoneImage(&sky, 6, t, f, true); }},
        {"ozone byte", 6, 4, [&](tg::ColourFormat f, void* t) { tg::Make1DOzoneImage(&sky, 6, t, f, false); }},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> rgba(c.texels * c.texelBytes), bgra(rgba.size());
        c.make(tg::RGBA, rgba.data());
        c.make(tg::BGRA, bgra.data());
        // One component is a quarter of a texel: 4 bytes for floats, 2 for halves, 1 for bytes.
        const std::size_t component = c.texelBytes / 4;
        for (std::size_t t = 0; t < c.texels; ++t) {
            unsigned char* texel = &rgba[t * c.texelBytes];
            // Component 0 is swapped in place with component 2, for example bytes 0–3 with 8–11 of
            // a float texel, which turns the RGBA output into the expected BGRA.
            std::swap_ranges(texel, texel + component, texel + 2 * component);
        }
        EXPECT_EQ(rgba, bgra) << c.name;
    }
}

TEST(TextureGenerator, NullSkyIsRefused) {
    // The buffers are never read; only the return values are checked.
    float4 texels[4], average;
    EXPECT_FALSE(tg::Make2DSkyLookupTexture(nullptr, 2, 2, texels, tg::RGBA, true, false, 64.0f, false));
    EXPECT_FALSE(tg::Make1DSkyImage(nullptr, 4, texels, average, 1.0f, 0.0f, 0, tg::RGBA, true, 0.0f));
    EXPECT_FALSE(tg::Make1DOzoneImage(nullptr, 4, texels, tg::RGBA, true));
}

// The default noon sky: deep blue at the zenith, paler towards the horizon; row 0 is the zenith
// whatever the azimuth; the fourth component carries the exposure.
TEST(TextureGenerator, SkyImageIsBlueOverheadAndPalerAtTheHorizon) {
    Sky& sky = NoonSky();
    const int rows = 33, columns = 8;
    std::vector<float4> image(rows * columns);
    ASSERT_TRUE(tg::Make2DSkyImage(&sky, rows, columns, image.data(), tg::RGBA, 0.5f, true, 0.0f));
    const float4 zenith = image[0];
    EXPECT_GT(zenith.z, zenith.y);
    EXPECT_GT(zenith.y, zenith.x);
    EXPECT_EQ(zenith.w, 0.5f);
    // Row 0 looks straight up whatever the column, so every column there must agree with the first
    // to within a relative 1e-4.
    for (int j = 1; j < columns; ++j)
        EXPECT_NEAR(image[j].z, zenith.z, 1e-4f * zenith.z);
    const float4 nearHorizon = image[15 * columns + 2]; // 5.6° up
    // Near the horizon red rises against blue: the red-to-blue ratio must be at least 1.5 times
    // the zenith's.
    EXPECT_GT(nearHorizon.x / nearHorizon.z, 1.5f * zenith.x / zenith.z);
    // The byte form: trunc(255·c) limited to 255, the exposure too.
    std::vector<std::uint8_t> bytes(rows * columns * 4);
    tg::Make2DSkyImage(&sky, rows, columns, bytes.data(), tg::RGBA, 0.5f, false, 0.0f);
    EXPECT_EQ(bytes[0], static_cast<int>(255.0f * zenith.x));
    // An exposure of 0.5 gives 255·0.5 = 127.5, which truncates to 127.
    EXPECT_EQ(bytes[3], 127);
}

TEST(TextureGenerator, ElevationGradientAndAverageColour) {
    Sky& sky = NoonSky();
    const int n = 16;
    std::vector<float4> raw(n), grey(n), smoothed(n);
    float4 average, greyAverage, smoothedAverage;
    // Three gradients are made at exposure 2: plain, fully desaturated (1.0), and with the
    // smoothing argument set to 3.
    tg::Make1DSkyImage(&sky, n, raw.data(), average, 2.0f, 0.0f, 0, tg::RGBA, true, 0.0f);
    tg::Make1DSkyImage(&sky, n, grey.data(), greyAverage, 2.0f, 1.0f, 0, tg::RGBA, true, 0.0f);
    tg::Make1DSkyImage(&sky, n, smoothed.data(), smoothedAverage, 2.0f, 0.0f, 3, tg::RGBA, true, 0.0f);
    // Unsmoothed: the sky at right angles to the sun, y = 1 − 2i/N, × exposure.
    const float azimuth = sky.GetSunAzimuth() + 1.5707964f;
    for (int i : {0, 5, 9}) {
        // Worked for i = 5, N = 16: 1 − 10/16 = 0.375, so e = asin(−0.375), about −22°. For i = 0,
        // e = −90°.
        const float e = std::asin(-(1.0f - 2.0f * static_cast<float>(i) / n));
        const float4 c = sky.GetColourFromBlack(velk::sky::DirectionFromSunAngles(azimuth, e), 0.0f);
        EXPECT_NEAR(raw[i].x, 2.0f * c.x, 1e-5f) << i;
        EXPECT_NEAR(raw[i].z, 2.0f * c.z, 1e-5f) << i;
        // w is exactly 1, not scaled by the exposure.
        EXPECT_EQ(raw[i].w, 1.0f);
    }
    // Fully desaturated: grey at the luminance 0.27 r + 0.67 g + 0.06 b.
    for (int i = 0; i < n; ++i) {
        EXPECT_FLOAT_EQ(grey[i].x, grey[i].z) << i;
        EXPECT_NEAR(grey[i].y, 0.27f * raw[i].x + 0.67f * raw[i].y + 0.06f * raw[i].z, 1e-4f) << i;
    }
    // The average weights by cos e: the horizon counts, the zenith (weight 0) does not.
    float lowest = raw[1].z, highest = raw[1].z;
    for (int i = 1; i < n; ++i) {
        lowest = std::min(lowest, raw[i].z);
        highest = std::max(highest, raw[i].z);
    }
    EXPECT_GT(average.z, lowest);
    EXPECT_LT(average.z, highest);
    // Smoothing evens out neighbouring texels without touching the average.
    const auto roughness = [](const std::vector<float4>& v) {
        float sum = 0.0f;
        for (std::size_t i = 1; i + 1 < v.size(); ++i)
            sum += std::abs(v[i + 1].z - 2.0f * v[i].z + v[i - 1].z);
        return sum;
    };
    EXPECT_LT(roughness(smoothed), roughness(raw));
    // Exact equality: the average must come out the same bit for bit whether smoothing is asked
    // for or not.
    EXPECT_EQ(smoothedAverage.z, average.z);
}

TEST(TextureGenerator, OzoneProfile) {
    Sky& sky = NoonSky();
    const int n = 64;
    std::vector<float4> texels(n);
    ASSERT_TRUE(tg::Make1DOzoneImage(&sky, n, texels.data(), tg::RGBA, true));
    for (int i = 0; i < n - 1; ++i) {
        // Texel i holds the sky's ozone at altitude i in its first component; y and w stay 0 in
        // the float form.
        EXPECT_EQ(texels[i].x, sky.GetOzoneAtAltitude(static_cast<float>(i))) << i;
        EXPECT_EQ(texels[i].y, 0.0f);
        EXPECT_EQ(texels[i].w, 0.0f);
    }
    // The last texel holds 0, not the ozone at altitude n − 1.
    EXPECT_EQ(texels[n - 1].x, 0.0f);
    std::vector<std::uint8_t> bytes(n * 4);
    tg::Make1DOzoneImage(&sky, n, bytes.data(), tg::RGBA, false);
    // The ozone layer's altitude, truncated, is used as a texel index, which requires it to be
    // below n = 64.
    const int peak = static_cast<int>(sky.GetOzoneLayerAltitude());
    // The byte form clamps to 1 before scaling, giving trunc(255·min(x, 1)). Its fourth byte is
    // 255, although w is 0 in the float form.
    EXPECT_EQ(bytes[4 * peak], static_cast<int>(255.0f * std::min(texels[peak].x, 1.0f)));
    EXPECT_EQ(bytes[4 * peak + 3], 255);
}

} // namespace
} // namespace velk::testing
