/*
 * Bakes the sky model into caller-owned texel memory. Each generator walks its rows and columns,
 * or a 1D index range, and turns each index into an elevation and azimuth. It asks the
 * SkyInterface for one quantity along that direction and writes it through shared writers. The
 * writers apply the BGRA exchange and emit four floats, four halves or four bytes per texel.
 * FloatToHalf converts through two 512-entry tables built on first use in Tables(), the only state
 * that outlives a call. Only the 2D lookup texture and the 1D sky image do extra work of their
 * own: sun visibility across the horizon, and a cos e-weighted average and smoothing.
 */
#include "sky/TextureGenerator.h"

#include "base/FloatToInteger.h"
#include "math/Angles.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace velk::sky::TextureGenerator {

namespace {

using math::HalfPi;
using math::TwoPi;
// Dividing a density by this makes sea level read 1 when normalise is set, and thinner air read
// below 1.
constexpr float kSeaLevelDensity = 1.225f; // kg/m³
// Sunlight fades in over ±0.0218 rad (1.25°) around the horizon of the point it reaches.
constexpr float kSunFadeHalfWidth = 0.021814346f;
// Twice kSunFadeHalfWidth: visibility ramps linearly across this span, from 0 at horizon − half
// width to 1 at horizon + half width.
constexpr float kSunFadeWidth = 0.043628693f;

// Half conversion tables, indexed by the sign and the 8 exponent bits of a float: the half's
// sign-and-exponent bits and how far the 23-bit mantissa shifts down into its 10 bits. Shifting
// by 24 drops the mantissa entirely (zero or infinity).
struct HalfTables {
    // Half bits for each float sign-and-exponent index 0 … 511; entries 256 … 511 repeat the first
    // 256 with the half's sign bit 0x8000 set.
    std::uint16_t base[512];
    // Right shift that brings the 23-bit mantissa into the half's field: 13 for normal numbers,
    // more for subnormals, 24 to drop it.
    std::uint8_t shift[512];
    HalfTables() {
        for (int i = 0; i < 256; ++i) {
            const int e = i - 127;
            std::uint16_t b;
            std::uint8_t s;
            if (e < -24) { // below the smallest subnormal: zero
                b = 0x0000;
                s = 24;
            } else if (e < -14) { // subnormal: the implicit bit moves into the mantissa
                // Example e = −15: base 0x0400 >> 1 = 0x200 (the implicit 1 as 512 subnormal units
                // of 2^−24), and shift 14 leaves 9 mantissa bits below it.
                b = static_cast<std::uint16_t>(0x0400 >> (-e - 14));
                s = static_cast<std::uint8_t>(-e - 1);
            } else if (e <= 15) { // normal
                // Re-biases the exponent from 127 to 15: e = 0 (1.0f) gives 15 << 10 = 0x3C00.
                b = static_cast<std::uint16_t>((e + 15) << 10);
                s = 13;
            } else if (e < 128) { // too large: infinity
                b = 0x7C00;
                s = 24;
            } else { // infinity and NaN keep their mantissa's top bits
                b = 0x7C00;
                s = 13;
            }
            base[i] = b;
            shift[i] = s;
            // The negative entry differs only by the half's sign bit; its shift is the same.
            base[i | 0x100] = static_cast<std::uint16_t>(b | 0x8000);
            shift[i | 0x100] = s;
        }
    }
};

// A function-local static, built on the first FloatToHalf call; the language makes that
// initialisation happen once, even across threads.
const HalfTables& Tables() {
    static const HalfTables tables;
    return tables;
}

// Only x and z trade places, so the fourth component stays last in both formats.
void SwapForFormat(float4& texel, ColourFormat format) {
    if (format == BGRA)
        std::swap(texel.x, texel.z);
}

// trunc(255·c) held to 0 … 255: colours are scaled by exposures from the settings, which can make
// them as large as a float goes, or NaN (0 × an infinite exposure).
std::uint8_t ToByte(float c) { return static_cast<std::uint8_t>(base::TruncatedWithin(255.0f * c, 0, 255)); }

// Copies 16 bytes starting at x, which relies on float4 being four contiguous floats with no
// padding, as its static_asserts state.
void WriteFloats(unsigned char* target, const float4& texel) { std::memcpy(target, &texel.x, 16); }

// Texel i of a 1D image: four floats, or bytes of the colour capped at 1 with an opaque alpha.
void WriteImageTexel(unsigned char* out, int i, float4 c, ColourFormat format, bool floatOutput) {
    if (floatOutput) {
        SwapForFormat(c, format);
        // Float texels lie 16 bytes apart and byte texels 4, so out must hold n × 16 or n × 4
        // bytes for n texels.
        WriteFloats(out + 16 * static_cast<std::size_t>(i), c);
        return;
    }
    // Byte output caps each colour at 1 before scaling, so 1.0 and anything brighter both become
    // 255; alpha is 255 whatever c.w holds.
    std::uint8_t bytes[4] = {ToByte(std::min(c.x, 1.0f)), ToByte(std::min(c.y, 1.0f)), ToByte(std::min(c.z, 1.0f)),
                             255};
    if (format == BGRA)
        std::swap(bytes[0], bytes[2]);
    std::memcpy(out + 4 * static_cast<std::size_t>(i), bytes, 4);
}

void WriteHalves(unsigned char* target, const float4& texel) {
    // All four components go through FloatToHalf, the fourth included.
    const std::uint16_t halves[4] = {FloatToHalf(texel.x), FloatToHalf(texel.y), FloatToHalf(texel.z),
                                     FloatToHalf(texel.w)};
    std::memcpy(target, halves, sizeof halves);
}

// The elevation (radians) of index k of n: y = clamp(2k/(n − 1) − 1, −1, 1), e = asin(−y).
float ElevationOfIndex(int k, int n) {
    // Example n = 5: k = 0 gives y = −1 and e = π/2 (zenith), k = 2 gives e = 0, and k = 4 gives e
    // = −π/2. With n ≤ 1 the only index looks at the zenith. The clamp keeps asin within its
    // domain for k past n − 1.
    const float y =
        n > 1 ? std::clamp(2.0f * static_cast<float>(k) / static_cast<float>(n - 1) - 1.0f, -1.0f, 1.0f) : -1.0f;
    return std::asin(-y);
}

// Texture columns count azimuth as the sun's angles do: from the south towards the west.
float4 Direction(float azimuth, float elevation) { return DirectionFromSunAngles(azimuth, elevation); }

// The fast-sky texel: in-scatter × exposure, exchanged for the format, as halves or floats.
void WriteFastTexel(unsigned char* target, float4 texel, float exposure, ColourFormat format, bool half) {
    // Exposure scales the fourth component as well.
    texel *= exposure;
    SwapForFormat(texel, format);
    if (half)
        WriteHalves(target, texel);
    else
        WriteFloats(target, texel);
}

} // namespace

std::uint16_t FloatToHalf(float value) {
    const HalfTables& t = Tables();
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    // The top nine bits, sign and exponent, form the table index 0 … 511.
    const std::uint32_t index = bits >> 23;
    const std::uint32_t mantissa = bits & 0x007FFFFF;
    const unsigned shift = t.shift[index];
    // Round to nearest: add half of the last kept unit. A carry runs on into the exponent, which
    // is the right next value (the largest half rounds up to infinity). Infinities and NaNs are
    // not rounded.
    const bool finite = (index & 0xFF) != 0xFF;
    const std::uint32_t rounding = finite && shift < 24 ? (1u << (shift - 1)) : 0u;
    // Example 1 + 2^−11, exactly halfway between two halves: index 127, mantissa 4096, and (4096 +
    // 4096) >> 13 = 1, so 0x3C00 + 1 = 0x3C01. A tie rounds up in magnitude.
    return static_cast<std::uint16_t>(t.base[index] + ((mantissa + rounding) >> shift));
}

bool Make2DSkyLookupTexture(SkyInterface* sky, int rows, int columns, void* target, ColourFormat format,
                            bool floatOutput, bool normalise, float maximumAltitude, bool halfOutput) {
    if (!sky)
        return false;
    // halfOutput counts only together with floatOutput; the texel size follows: 4 bytes, 8 for
    // halves, 16 for floats.
    const bool half = floatOutput && halfOutput;
    const std::size_t texelBytes = !floatOutput ? 4 : half ? 8 : 16;
    const float planetRadius = sky->GetPlanetRadius();
    auto* out = static_cast<unsigned char*>(target);
    for (int i = 0; i < rows; ++i) {
        // Row altitudes run evenly from 0 to maximumAltitude inclusive: rows = 3 with
        // maximumAltitude 80 gives 0, 40 and 80.
        const float altitude = rows > 1 ? maximumAltitude * static_cast<float>(i) / static_cast<float>(rows - 1) : 0.0f;
        for (int j = 0; j < columns; ++j) {
            // Column elevations run evenly from −π/2 to π/2: columns = 5 gives −π/2, −π/4, 0, π/4
            // and π/2. A single column looks straight down.
            const float elevation =
                columns > 1 ? (2.0f * static_cast<float>(j) / static_cast<float>(columns - 1) - 1.0f) * HalfPi
                            : -HalfPi;
            float meanAltitude, distance;
            float opticalLength = sky->GetOpticalLength(elevation, altitude, meanAltitude, distance);
            float ozoneLength = sky->GetOzoneOpticalLength(elevation, altitude);
            // The sun's visibility fades in across the horizon of this altitude.
            const float horizon = -std::acos(planetRadius / (planetRadius + altitude));
            const float d = elevation - horizon;
            float visibility = 1.0f;
            // Inside the band, visibility works out to (d + half width)/(2·half width): d = 0
            // gives 0.5 and d = half width gives 1. The max guards against rounding below 0.
            if (d < -kSunFadeHalfWidth)
                visibility = 0.0f;
            else if (d < kSunFadeHalfWidth)
                visibility = std::max(0.0f, 1.0f - (horizon + kSunFadeHalfWidth - elevation) / kSunFadeWidth);
            // The top row, at maximumAltitude, gets zero density without asking the sky.
            float density = i == rows - 1 ? 0.0f : sky->GetDensityAtAltitude(altitude);
            if (normalise) {
                // Bytes only: lengths are halved before truncation, widening the range of lengths
                // that fits in 0 … 255.
                if (!floatOutput) {
                    opticalLength *= 0.5f;
                    ozoneLength *= 0.5f;
                }
                density /= kSeaLevelDensity;
            }
            // Row-major: texel (i, j) starts at (i·columns + j)·texelBytes.
            unsigned char* texel = out + (static_cast<std::size_t>(i) * columns + j) * texelBytes;
            if (half) {
                WriteHalves(texel, float4{opticalLength, visibility, density, ozoneLength});
            } else if (floatOutput) {
                float4 value{opticalLength, visibility, density, ozoneLength};
                SwapForFormat(value, format);
                WriteFloats(texel, value);
            } else {
                const auto limited = [](float c) {
                    return static_cast<std::uint8_t>(base::TruncatedWithin(c, 0, 255));
                };
                // Lengths are stored unscaled, truncated to whole numbers 0 … 255, while
                // visibility and density (0 … 1 when normalised) are scaled by 255 first.
                std::uint8_t bytes[4] = {limited(opticalLength), limited(255.0f * visibility),
                                         limited(255.0f * density), limited(ozoneLength)};
                if (format == BGRA)
                    std::swap(bytes[0], bytes[2]);
                std::memcpy(texel, bytes, 4);
            }
        }
    }
    return true;
}

bool Make2DSkyImage(SkyInterface* sky, int rows, int columns, void* target, ColourFormat format, float exposure,
                    bool floatOutput, float altitude) {
    if (!sky)
        return false;
    // Negative sizes count as zero texels, so the vector size cannot wrap; the loops then do
    // nothing.
    const std::size_t count =
        static_cast<std::size_t>(std::max(rows, 0)) * static_cast<std::size_t>(std::max(columns, 0));
    std::vector<float4> texels(count);
    for (int i = 0; i < rows; ++i) {
        const float elevation = ElevationOfIndex(i, rows);
        for (int j = 0; j < columns; ++j) {
            // Azimuth 2π·j/columns stops one step short of 2π so the image wraps around: columns =
            // 4 gives 0, π/2, π and 3π/2.
            const float azimuth = TwoPi * static_cast<float>(j) / static_cast<float>(columns);
            float4 colour = sky->GetColourFromBlack(Direction(azimuth, elevation), altitude);
            // Alpha 1 times exposure leaves the fourth component equal to the exposure.
            colour.w = 1.0f;
            colour *= exposure;
            SwapForFormat(colour, format);
            texels[static_cast<std::size_t>(i) * columns + j] = colour;
        }
    }
    if (floatOutput) {
        // The texels are already in target order and layout, so one copy of count × 16 bytes fills
        // a float image.
        std::memcpy(target, texels.data(), count * sizeof(float4));
        return true;
    }
    auto* out = static_cast<std::uint8_t*>(target);
    for (std::size_t t = 0; t < count; ++t) {
        const float4& c = texels[t];
        // Unlike the 1D images, colours are not capped at 1 here; ToByte alone holds them to 0 …
        // 255.
        out[4 * t + 0] = ToByte(c.x);
        out[4 * t + 1] = ToByte(c.y);
        out[4 * t + 2] = ToByte(c.z);
        out[4 * t + 3] = ToByte(c.w);
    }
    return true;
}

bool Make2DFastSky(SkyInterface* sky, int rows, int columns, void* target, ColourFormat format, float exposure,
                   float altitude, int firstTexel, int texelCount, bool halfOutput, int bytesPerTexel,
                   float startDistance) {
    // columns must be positive, because it divides the start index and the azimuth.
    if (!sky || columns <= 0)
        return false;
    const bool half = halfOutput && bytesPerTexel == 8;
    // texelCount 0 means the whole texture; otherwise the caller can split the work into runs,
    // each resuming at its firstTexel.
    const int count = texelCount == 0 ? rows * columns : texelCount;
    auto* out = static_cast<unsigned char*>(target) + static_cast<std::size_t>(firstTexel) * bytesPerTexel;
    // Example: firstTexel 10 with 4 columns resumes at row 2, column 2. The walk then carries
    // column overflow into the next row.
    int row = firstTexel / columns, column = firstTexel % columns;
    const float4 eye{0.0f, 0.0f, altitude, 0.0f};
    for (int t = 0; t < count; ++t) {
        const float elevation = ElevationOfIndex(row, rows);
        const float azimuth = TwoPi * static_cast<float>(column) / static_cast<float>(columns);
        const float4 direction = Direction(azimuth, elevation);
        float4 start = eye;
        // A nonzero startDistance moves the ray start along the view direction, skipping the near
        // part of the path.
        if (startDistance != 0.0f) {
            float4 offset = direction;
            offset *= startDistance;
            start += offset;
        }
        float4 end = direction;
        end *= 1000.0f;
        WriteFastTexel(out, sky->GetInscatterFactor(start, end, true), exposure, format, half);
        // The pointer advances by bytesPerTexel in float mode as well, so bytesPerTexel sets the
        // stride in every mode.
        out += bytesPerTexel;
        if (++column == columns) {
            column = 0;
            ++row;
        }
    }
    return true;
}

bool Make1DSuperFastSky(SkyInterface* sky, int texels, void* target, ColourFormat format, float exposure,
                        float altitude, int firstTexel, int texelCount, bool halfOutput, int bytesPerTexel,
                        float startDistance) {
    if (!sky)
        return false;
    const bool half = halfOutput && bytesPerTexel == 8;
    // k runs over absolute indices firstTexel … firstTexel + count − 1, and elevations use the
    // full texels count, so a partial run gives the same values a full run would.
    const int count = texelCount == 0 ? texels : texelCount;
    auto* out = static_cast<unsigned char*>(target) + static_cast<std::size_t>(firstTexel) * bytesPerTexel;
    for (int k = firstTexel; k < firstTexel + count; ++k) {
        const float elevation = ElevationOfIndex(k, texels);
        // The start moves by startDistance·sin e: higher when looking up (e > 0), lower when
        // looking down.
        const float4 position{0.0f, 0.0f, altitude + startDistance * std::sin(elevation), 0.0f};
        WriteFastTexel(out, sky->GetIsotropicInscatterFactor(position, elevation, 100000.0f, true), exposure, format,
                       half);
        out += bytesPerTexel;
    }
    return true;
}

bool Make1DGroundLight(SkyInterface* sky, int texels, void* target, ColourFormat format, float exposure, float altitude,
                       bool halfOutput) {
    if (!sky)
        return false;
    auto* out = static_cast<unsigned char*>(target);
    // Unlike the fast sky tables, the stride here follows halfOutput alone: 8 or 16 bytes.
    const int bytesPerTexel = halfOutput ? 8 : 16;
    for (int k = 0; k < texels; ++k) {
        // Every texel uses azimuth 0; only the elevation varies.
        WriteFastTexel(out, sky->GetGroundLight(Direction(0.0f, ElevationOfIndex(k, texels)), altitude), exposure,
                       format, halfOutput);
        out += bytesPerTexel;
    }
    return true;
}

bool Make1DSkyImage(SkyInterface* sky, int texels, void* target, float4& average, float exposure, float desaturation,
                    int smoothingPasses, ColourFormat format, bool floatOutput, float altitude) {
    if (!sky)
        return false;
    // The average is cleared only after the null check, so a false return leaves the caller's
    // value untouched; its fourth component stays 0 throughout.
    average = float4{0.0f, 0.0f, 0.0f, 0.0f};
    const int n = std::max(texels, 0);
    // The line of sky at right angles to the sun.
    const float azimuth = sky->GetSunAzimuth() + HalfPi;
    std::vector<float4> colours(static_cast<std::size_t>(n));
    std::vector<float> weights(static_cast<std::size_t>(n)); // cos e of each texel
    float weightSum = 0.0f;
    for (int i = 0; i < n; ++i) {
        // This grid differs from ElevationOfIndex: i = 0 gives y = 1 and e = −π/2 (nadir), and y
        // never reaches −1. For n = 4 the elevations are −π/2, −π/6, 0 and π/6.
        const float y = 1.0f - 2.0f * static_cast<float>(i) / static_cast<float>(n);
        const float elevation = std::asin(-y);
        const float4 c = sky->GetColourFromBlack(Direction(azimuth, elevation), altitude);
        const float luminance = 0.27f * c.x + 0.67f * c.y + 0.06f * c.z;
        const auto desaturate = [&](float component) {
            // desaturation 0 keeps the colour and 1 replaces each channel by the luminance; both
            // are then multiplied by exposure.
            return (desaturation * luminance + (1.0f - desaturation) * component) * exposure;
        };
        const float4 colour{desaturate(c.x), desaturate(c.y), desaturate(c.z), 1.0f};
        // Since y = −sin e, √(1 − y²) = cos e, so the nadir texel i = 0 has weight 0. The max
        // guards against a slightly negative argument from rounding.
        const float w = std::sqrt(std::max(0.0f, 1.0f - y * y));
        colours[i] = colour;
        weights[i] = w;
        average.x += w * colour.x;
        average.y += w * colour.y;
        average.z += w * colour.z;
        weightSum += w;
    }
    // With every weight zero (n = 0, or n = 1, whose only texel is the nadir) the average stays
    // zero.
    if (weightSum > 0.0f) {
        average.x /= weightSum;
        average.y /= weightSum;
        average.z /= weightSum;
    }
    // Smoothing in place, from texel 0 upwards (a texel sees its lower neighbour already smoothed);
    // a missing neighbour at either end is replaced by its mirror image.
    for (int pass = 0; pass < smoothingPasses && n >= 2; ++pass) {
        for (int i = 0; i < n; ++i) {
            // Mirrored ends: texel 0 uses texel 1 on both sides, and texel n − 1 uses n − 2 on
            // both sides.
            const int below = i == 0 ? 1 : i - 1;
            const int above = i == n - 1 ? n - 2 : i + 1;
            const float wb = weights[below], wi = weights[i], wa = weights[above];
            const float total = wb + wi + wa;
            // A texel whose neighbourhood has zero total weight keeps its colour, avoiding 0/0.
            if (total <= 0.0f)
                continue;
            float4 sum = colours[below];
            sum *= wb;
            float4 middle = colours[i];
            middle *= wi;
            float4 upper = colours[above];
            upper *= wa;
            sum += middle;
            sum += upper;
            // All three colours carry w = 1, so the weighted mean keeps w at 1.
            sum /= total;
            colours[i] = sum;
        }
    }
    // The average was computed earlier from the unsmoothed colours; smoothing does not change it.
    auto* out = static_cast<unsigned char*>(target);
    for (int i = 0; i < n; ++i)
        WriteImageTexel(out, i, colours[i], format, floatOutput);
    return true;
}

bool Make1DOzoneImage(SkyInterface* sky, int texels, void* target, ColourFormat format, bool floatOutput) {
    if (!sky)
        return false;
    auto* out = static_cast<unsigned char*>(target);
    for (int i = 0; i < texels; ++i) {
        float4 c{0.0f, 0.0f, 0.0f, 0.0f};
        if (i < texels - 1)
            c.x = sky->GetOzoneAtAltitude(64.0f * static_cast<float>(i) / static_cast<float>(texels));
        WriteImageTexel(out, i, c, format, floatOutput);
    }
    return true;
}

} // namespace velk::sky::TextureGenerator
