/*
 * Builds two mip chains of a cube: a plain one, where each level averages the level above by solid
 * angle, and a GGX-prefiltered one that reads the plain one. For each prefiltered level,
 * GgxLobeSamples turns the roughness into one set of tangent-space directions, each tagged with a
 * plain-chain level. ConvolveLobe then rotates that set around every texel's normal and averages
 * the colours. The lobe depends only on the roughness, so it is built once per level.
 */
#include "Prefilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nephora::cubemap {

namespace {

// The i-th of n points of the Hammersley set in [0, 1)².
void Hammersley(unsigned i, unsigned n, float& u, float& v) {
    unsigned bits = i;
    // Reverses the 32 bits of i by swapping halves, then bytes, nibbles, pairs and single bits,
    // which gives the base-2 radical inverse; the multiply below scales it by 2⁻³² into [0, 1).
    bits = (bits << 16u) | (bits >> 16u);
    bits = ((bits & 0x55555555u) << 1u) | ((bits & 0xAAAAAAAAu) >> 1u);
    bits = ((bits & 0x33333333u) << 2u) | ((bits & 0xCCCCCCCCu) >> 2u);
    bits = ((bits & 0x0F0F0F0Fu) << 4u) | ((bits & 0xF0F0F0F0u) >> 4u);
    bits = ((bits & 0x00FF00FFu) << 8u) | ((bits & 0xFF00FF00u) >> 8u);
    u = (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
    v = static_cast<float>(bits) * 2.3283064365386963e-10f;
}

// The next level: each texel the average radiance over the solid angle of the (up to) 2 × 2
// texels it covers, so a level holds the same light as the one above it wherever that light sits.
Cube HalfSize(const Cube& cube) {
    // A 1 × 1 face stays 1 × 1, and the min against last below makes all four reads hit its single
    // texel.
    const int size = cube.Size(), half = std::max(1, size / 2);
    const int last = size - 1;
    Cube result;
    for (std::size_t f = 0; f < FaceCount; ++f) {
        const Face& source = cube.faces[f];
        Face& face = result.faces[f];
        face.size = half;
        face.texels.resize(static_cast<std::size_t>(half) * half);
        for (int y = 0; y < half; ++y)
            for (int x = 0; x < half; ++x) {
                Colour sum;
                float weights = 0.0f;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        // For an odd size such as 5, half is 2 and only columns and rows 0 to 3
                        // are read, so the last row and column are dropped.
                        const int column = std::min(2 * x + dx, last), row = std::min(2 * y + dy, last);
                        const float w = TexelSolidAngle(column, row, size);
                        const Colour& c = source.At(column, row);
                        sum = {sum.r + w * c.r, sum.g + w * c.g, sum.b + w * c.b, sum.a + w * c.a};
                        weights += w;
                    }
                face.At(x, y) = {sum.r / weights, sum.g / weights, sum.b / weights, sum.a / weights};
            }
    }
    return result;
}

} // namespace

int MipLevelCount(int size) {
    int levels = 1;
    // Example: 16 gives 16, 8, 4, 2, 1, so 5 levels; 5 gives 5, 2, 1, so 3; 1 or less gives 1.
    while (size > 1) {
        size /= 2;
        ++levels;
    }
    return levels;
}

std::vector<Cube> BoxMipChain(const Cube& cube) {
    const int levels = MipLevelCount(cube.Size());
    std::vector<Cube> chain;
    chain.reserve(static_cast<std::size_t>(levels));
    // Level 0 is an unchanged copy of the input.
    chain.push_back(cube);
    while (static_cast<int>(chain.size()) < levels)
        chain.push_back(HalfSize(chain.back()));
    return chain;
}

std::vector<LobeSample> GgxLobeSamples(float roughness, int samples, int sourceSize) {
    const float alpha = roughness * roughness;
    const float alpha2 = alpha * alpha;
    // Solid angle of one texel of the full-size source, at a face's centre.
    const float texelAngle =
        4.0f * std::numbers::pi_v<float> / (6.0f * static_cast<float>(sourceSize) * static_cast<float>(sourceSize));
    // This is the same count BoxMipChain gives for this source size, so every level stored below
    // is a valid index into the plain chain.
    const int lastLevel = MipLevelCount(sourceSize) - 1;
    std::vector<LobeSample> lobe;
    for (int i = 0; i < samples; ++i) {
        float u = 0.0f, v = 0.0f;
        Hammersley(static_cast<unsigned>(i), static_cast<unsigned>(samples), u, v);
        // Half vector from the GGX distribution: cos²θh = (1 − u) / (1 + (α² − 1) u).
        const float cosH = std::sqrt((1.0f - u) / (1.0f + (alpha2 - 1.0f) * u));
        const float sinH = std::sqrt(std::max(0.0f, 1.0f - cosH * cosH));
        const float phi = 2.0f * std::numbers::pi_v<float> * v;
        const Vector3 h{sinH * std::cos(phi), sinH * std::sin(phi), cosH};
        // l = reflect(-n, h) with n = v = (0, 0, 1).
        const Vector3 l{2.0f * cosH * h.x, 2.0f * cosH * h.y, 2.0f * cosH * h.z - 1.0f};
        // Directions below the horizon are dropped, so the lobe can hold fewer than samples
        // entries; ConvolveLobe divides by the summed weights, so this does not darken the result.
        if (l.z <= 0.0f)
            continue;
        // pdf(l) = D(h) (n·h) / (4 v·h) = D(h) / 4 since n = v.
        const float denominator = cosH * cosH * (alpha2 - 1.0f) + 1.0f;
        const float distribution = alpha2 / (std::numbers::pi_v<float> * denominator * denominator);
        const float pdf = std::max(distribution / 4.0f, 1e-6f);
        // The solid angle this sample stands for: the sphere shared among the samples in
        // proportion to 1 / pdf.
        const float sampleAngle = 1.0f / (static_cast<float>(samples) * pdf);
        // Each level up covers four times the solid angle; one level more blurs away the gaps
        // between neighbouring samples.
        const float level = roughness == 0.0f ? 0.0f : 0.5f * std::log2(sampleAngle / texelAngle) + 1.0f;
        lobe.push_back({l, l.z, std::clamp(static_cast<int>(std::lround(level)), 0, lastLevel)});
    }
    return lobe;
}

Colour ConvolveLobe(const std::vector<Cube>& plainChain, const std::vector<LobeSample>& lobe, const Vector3& n) {
    // A tangent frame around the normal.
    const Vector3 up = std::abs(n.z) < 0.999f ? Vector3{0, 0, 1} : Vector3{1, 0, 0};
    Vector3 t{up.y * n.z - up.z * n.y, up.z * n.x - up.x * n.z, up.x * n.y - up.y * n.x};
    const float length = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
    t = {t.x / length, t.y / length, t.z / length};
    const Vector3 b{n.y * t.z - n.z * t.y, n.z * t.x - n.x * t.z, n.x * t.y - n.y * t.x};
    Colour sum;
    float weights = 0.0f;
    for (const LobeSample& s : lobe) {
        const Vector3& l = s.direction;
        const Vector3 d{t.x * l.x + b.x * l.y + n.x * l.z, t.y * l.x + b.y * l.y + n.y * l.z,
                        t.z * l.x + b.z * l.y + n.z * l.z};
        const Colour c = SampleBilinear(plainChain[static_cast<std::size_t>(s.level)], d);
        sum = {sum.r + s.weight * c.r, sum.g + s.weight * c.g, sum.b + s.weight * c.b, sum.a + s.weight * c.a};
        weights += s.weight;
    }
    // An empty lobe, or one whose weights sum to zero, yields the default colour.
    if (weights <= 0.0f)
        return {};
    return {sum.r / weights, sum.g / weights, sum.b / weights, sum.a / weights};
}

std::vector<Cube> PrefilterGgx(const Cube& cube, int samples) {
    const std::vector<Cube> plain = BoxMipChain(cube);
    const int levels = static_cast<int>(plain.size());
    std::vector<Cube> result;
    result.reserve(plain.size());
    // Level 0 is the environment itself, unfiltered, as roughness 0 calls for.
    result.push_back(cube);
    for (int k = 1; k < levels; ++k) {
        // Example: a 256 cube has 9 levels, so level 4 has roughness 0.5. A 1 × 1 cube has one
        // level and the loop never runs, so levels − 1 is never zero here.
        const float roughness = static_cast<float>(k) / static_cast<float>(levels - 1);
        const std::vector<LobeSample> lobe = GgxLobeSamples(roughness, samples, cube.Size());
        const int size = plain[static_cast<std::size_t>(k)].Size();
        Cube level;
        for (std::size_t f = 0; f < FaceCount; ++f) {
            Face& face = level.faces[f];
            face.size = size;
            face.texels.resize(static_cast<std::size_t>(size) * size);
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    Vector3 n = TexelDirection(static_cast<CubeFace>(f), x, y, size);
                    // Normalised because the tangent frame in ConvolveLobe assumes a unit normal.
                    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
                    n = {n.x / length, n.y / length, n.z / length};
                    face.At(x, y) = ConvolveLobe(plain, lobe, n);
                }
        }
        result.push_back(std::move(level));
    }
    return result;
}

} // namespace nephora::cubemap
