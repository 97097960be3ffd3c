// Baking the cloud and tileable direction noise into texel arrays.
//
// Every fill reads the texel layout once and dispatches on its byte count before the texel loop,
// so that the loop itself packs a texel with a fixed sequence of integer operations:
//
//     texel = (red << red shift) | (green << green shift) | (blue << blue shift) | (alpha << alpha shift)
//
//     bytes:   texel[0]     texel[1]      texel[2]       texel[3]
//              bits 0–7     bits 8–15     bits 16–23     bits 24–31     (the first `bytes` of them)
//
// e.g. the renderer's 16-bit A4R4G4B4 cloud layout (red 0x0F00, green 0x000F, blue 0x00F0,
// alpha 0xF000) packs full density, full direct light, no secondary light and full ambient light
// as 0xFF0F, written as the bytes 0F FF.

#include "clouds/TextureGenerator.h"

#include "clouds/Noise2D.h"
#include "clouds/Noise3D.h"
#include "graph/standardnodes/ShowProgressInterface.h"
#include "math/Angles.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace velk::clouds::TextureGenerator {

namespace {

using math::Vector3;

using math::TwoPi;

// The fractional height of the flat cloud layer within the cloud box: just above the base, where
// the lowest cells are.
constexpr float kFlatLayerHeight = 0.05f;

// Seeds of the three noises whose values become a direction's length, azimuth and elevation.
constexpr int kLengthSeed = 136;
constexpr int kAzimuthSeed = 12346;
constexpr int kElevationSeed = 12;

// One channel of the texel layout: where its lowest bit sits and its largest value.
struct Channel {
    unsigned shift = 0;
    std::uint32_t maximum = 0;
    float scale = 0.0f; // the maximum as a float, for quantising fractions
};

struct TexelFormat {
    Channel red, green, blue, alpha;
    unsigned bytes = 4;
};

Channel MakeChannel(unsigned mask) {
    if (mask == 0)
        return {};
    const auto shift = static_cast<unsigned>(std::countr_zero(mask));
    const std::uint32_t maximum = mask >> shift;
    return {shift, maximum, static_cast<float>(maximum)};
}

TexelFormat MakeFormat(unsigned red, unsigned green, unsigned blue, unsigned alpha, unsigned bytes) {
    TexelFormat format;
    format.red = MakeChannel(red);
    format.green = MakeChannel(green);
    format.blue = MakeChannel(blue);
    format.alpha = MakeChannel(alpha);
    format.bytes = std::clamp(bytes, 1u, 4u);
    return format;
}

// Until a caller declares its layout: 32-bit A8R8G8B8.
thread_local TexelFormat t_Format = MakeFormat(0xFF0000u, 0xFF00u, 0xFFu, 0xFF000000u, 4);

// trunc(fraction · maximum), with the fraction first held to [0, 1] (a NaN counts as 0), so that the
// product never leaves the channel. The product is taken in 64 bits because a 32-bit channel's
// maximum rounds up to 2³² as a float.
inline std::uint32_t Quantize(float fraction, const Channel& channel) {
    const float held = fraction > 0.0f ? (fraction < 1.0f ? fraction : 1.0f) : 0.0f;
    const auto value = static_cast<std::uint64_t>(held * channel.scale);
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, channel.maximum));
}

inline std::uint32_t Pack(const TexelFormat& format, float red, float green, float blue, float alpha) {
    return (Quantize(red, format.red) << format.red.shift) | (Quantize(green, format.green) << format.green.shift) |
           (Quantize(blue, format.blue) << format.blue.shift) | (Quantize(alpha, format.alpha) << format.alpha.shift);
}

// The lowest Bytes bytes of the texel, least significant first.
template <unsigned Bytes> inline void Store(unsigned char* out, std::uint32_t texel) {
    for (unsigned k = 0; k < Bytes; ++k)
        out[k] = static_cast<unsigned char>(texel >> (8 * k));
}

// Calls body(std::integral_constant<unsigned, bytes>) for the current layout's byte count: the one
// branch on the format, taken once per fill.
template <typename Body> void WithTexelBytes(const TexelFormat& format, Body&& body) {
    switch (format.bytes) {
    case 1:
        body(std::integral_constant<unsigned, 1>{});
        break;
    case 2:
        body(std::integral_constant<unsigned, 2>{});
        break;
    case 3:
        body(std::integral_constant<unsigned, 3>{});
        break;
    default:
        body(std::integral_constant<unsigned, 4>{});
        break;
    }
}

// A cloud texture: its texel counts along x, y and z, the box it spans, and whether its layers run
// along z (usual) or along y (swapYZ). A flat texture has one z-layer at kFlatLayerHeight.
struct CloudLayout {
    unsigned width = 0, length = 0, height = 0;
    Vector3 minimum{0.0f, 0.0f, 0.0f};
    Vector3 maximum{0.0f, 0.0f, 0.0f};
    bool swapYZ = false;
    bool flat = false;

    unsigned Layers() const { return swapYZ ? length : height; }
    unsigned Rows() const { return swapYZ ? height : length; }
    std::size_t TexelsPerLayer() const { return std::size_t{width} * Rows(); }
    std::size_t Total() const { return TexelsPerLayer() * Layers(); }
};

// Texels [first, end) of the texture (indices over the whole texture) into out, which points at
// texel `first`. Each texel samples the low corner of its cell; the density is left out in the
// first and last z-layer (unless flat), so that the volume closes at its top and bottom.
template <unsigned Bytes>
void FillCloudTexels(CloudInterface& cloud, const CloudLayout& layout, std::size_t first, std::size_t end,
                     unsigned char* out) {
    const TexelFormat format = t_Format;
    const Vector3 size = layout.maximum - layout.minimum;
    const std::size_t perLayer = layout.TexelsPerLayer();
    const float width = static_cast<float>(layout.width);
    const float length = static_cast<float>(layout.length);
    const float height = static_cast<float>(layout.height);
    std::size_t t = first;
    while (t < end) {
        const auto layer = static_cast<unsigned>(t / perLayer);
        const auto row = static_cast<unsigned>((t % perLayer) / layout.width);
        auto column = static_cast<unsigned>(t % layout.width);
        const unsigned y = layout.swapYZ ? layer : row;
        const unsigned z = layout.swapYZ ? row : layer;
        const float sampleY = layout.minimum.y + static_cast<float>(y) / length * size.y;
        const float sampleZ = layout.flat ? layout.minimum.z + kFlatLayerHeight * size.z
                                          : layout.minimum.z + static_cast<float>(z) / height * size.z;
        const bool closingLayer = !layout.flat && (z == 0 || z + 1 == layout.height);
        const float densityWeight = closingLayer ? 0.0f : 1.0f;
        const std::size_t rowEnd = std::min(end, t + (layout.width - column));
        for (; t < rowEnd; ++t, ++column, out += Bytes) {
            const Vector3 sample(layout.minimum.x + static_cast<float>(column) / width * size.x, sampleY, sampleZ);
            Store<Bytes>(out, Pack(format, densityWeight * cloud.GetCloudDensity(sample), cloud.GetLight(sample),
                                   cloud.GetSecondaryLight(sample), cloud.GetAmbient(sample)));
        }
    }
}

void FillCloud(CloudInterface& cloud, const CloudLayout& layout, std::size_t first, std::size_t end,
               unsigned char* out) {
    WithTexelBytes(t_Format, [&](auto bytes) {
        constexpr unsigned kBytes = decltype(bytes)::value;
        FillCloudTexels<kBytes>(cloud, layout, first, end, out);
    });
}

bool MakeWholeCloudTexture(CloudInterface* cloud, const CloudLayout& layout, unsigned char* texels,
                           graph::standardnodes::ShowProgressInterface* progress, graph::meta::Node* node,
                           const char* text) {
    if (!cloud || cloud->NeedsRecalculation())
        return false;
    if (progress)
        progress->StartProgress(node, text);
    const unsigned layers = layout.Layers();
    const std::size_t perLayer = layout.TexelsPerLayer();
    const std::size_t bytes = t_Format.bytes;
    for (unsigned layer = 0; layer < layers; ++layer) {
        if (progress)
            progress->SetProgress(node, static_cast<float>(layer) / static_cast<float>(layers));
        const std::size_t first = perLayer * layer;
        FillCloud(*cloud, layout, first, first + perLayer, texels + first * bytes);
    }
    if (progress)
        progress->EndProgress(node);
    return true;
}

CloudLayout OwnLayout(CloudInterface& cloud, bool swapYZ, bool flat) {
    CloudLayout layout;
    cloud.GetGrid(layout.width, layout.length, layout.height);
    cloud.GetExtents(layout.minimum, layout.maximum);
    layout.swapYZ = swapYZ;
    layout.flat = flat;
    if (flat)
        layout.height = 1;
    return layout;
}

CloudLayout BoxLayout(unsigned nx, unsigned ny, unsigned nz, const Vector3& min, const Vector3& max, bool swapYZ) {
    CloudLayout layout;
    layout.width = nx;
    layout.length = ny;
    layout.height = nz;
    layout.minimum = min;
    layout.maximum = max;
    layout.swapYZ = swapYZ;
    return layout;
}

// Texels first … first + count − 1 of the texture, cut at its end.
void FillPart(CloudInterface& cloud, const CloudLayout& layout, unsigned first, unsigned count, unsigned char* texels) {
    const std::size_t total = layout.Total();
    if (first >= total)
        return;
    const std::size_t end = first + std::min<std::size_t>(count, total - first);
    FillCloud(cloud, layout, first, end, texels + std::size_t{first} * t_Format.bytes);
}

// Noise directions. Three one-octave noises give, at each octave's point, a length 1 − a⁴ (mostly
// near 1, sometimes short), an azimuth 2π·b and an elevation asin(2c − 1) (uniform over the
// sphere); the octaves are averaged with amplitudes ½, ¼, … at doubling frequencies. Points are in
// tile units, so each octave, and with it the texture, repeats every texture width.

inline float Sample(const Noise3D& noise, const float (&p)[3]) { return noise.PerlinNoise3D(p[0], p[1], p[2]); }
inline float Sample(const Noise2D& noise, const float (&p)[2]) { return noise.PerlinNoise2D(p[0], p[1]); }

template <typename Noise, std::size_t Dimensions>
Vector3 NoiseDirection(const Noise (&noises)[3], float (&p)[Dimensions], unsigned octaves) {
    Vector3 sum(0.0f, 0.0f, 0.0f);
    float amplitude = 0.5f;
    float totalAmplitude = 0.0f;
    for (unsigned octave = 0; octave < octaves; ++octave) {
        const float a = Sample(noises[0], p);
        const float b = Sample(noises[1], p);
        const float c = Sample(noises[2], p);
        const float a2 = a * a;
        const float length = 1.0f - a2 * a2;
        const float azimuth = TwoPi * b;
        const float elevation = std::asin(2.0f * c - 1.0f);
        const float horizontal = std::cos(elevation);
        AddFloatTimesVector(
            sum, amplitude * length,
            Vector3(horizontal * std::sin(azimuth), horizontal * std::cos(azimuth), std::sin(elevation)));
        totalAmplitude += amplitude;
        amplitude *= 0.5f;
        for (float& coordinate : p)
            coordinate *= 2.0f;
    }
    if (totalAmplitude > 0.0f)
        sum /= totalAmplitude;
    return sum;
}

inline std::uint32_t PackDirection(const TexelFormat& format, const Vector3& direction) {
    return Pack(format, (direction.x + 1.0f) * 0.5f, (direction.y + 1.0f) * 0.5f, (direction.z + 1.0f) * 0.5f, 0.0f);
}

template <typename Noise> void MakeDirectionNoises(Noise (&noises)[3], unsigned frequency) {
    noises[0].SetNoiseFrequency(frequency, kLengthSeed, 1);
    noises[1].SetNoiseFrequency(frequency, kAzimuthSeed, 1);
    noises[2].SetNoiseFrequency(frequency, kElevationSeed, 1);
}

// The centre of texel `index` of `size` in tile units.
inline float TexelCentre(unsigned index, unsigned size) {
    return (static_cast<float>(index) + 0.5f) / static_cast<float>(size);
}

} // namespace

void SetBits(unsigned redMask, unsigned greenMask, unsigned blueMask, unsigned alphaMask, unsigned bytesPerTexel) {
    t_Format = MakeFormat(redMask, greenMask, blueMask, alphaMask, bytesPerTexel);
}

unsigned PackTexel(float red, float green, float blue, float alpha) { return Pack(t_Format, red, green, blue, alpha); }

unsigned PackDirection(const math::Vector3& direction) { return PackDirection(t_Format, direction); }

bool Make3DCloudTexture(CloudInterface* cloud, unsigned char* texels,
                        graph::standardnodes::ShowProgressInterface* progress, graph::meta::Node* node, bool swapYZ) {
    if (!cloud)
        return false;
    return MakeWholeCloudTexture(cloud, OwnLayout(*cloud, swapYZ, false), texels, progress, node,
                                 "Making Cloud 3D Texture");
}

bool Make3DCloudTexture(CloudInterface* cloud, unsigned nx, unsigned ny, unsigned nz, const math::Vector3& min,
                        const math::Vector3& max, unsigned char* texels,
                        graph::standardnodes::ShowProgressInterface* progress, graph::meta::Node* node, bool swapYZ) {
    return MakeWholeCloudTexture(cloud, BoxLayout(nx, ny, nz, min, max, swapYZ), texels, progress, node,
                                 "Making 3D Cloud Texture");
}

bool PartialCloudTextureFill(CloudInterface* cloud, unsigned first, unsigned count, unsigned char* texels, bool swapYZ,
                             bool flat) {
    if (cloud)
        FillPart(*cloud, OwnLayout(*cloud, swapYZ, flat), first, count, texels);
    return true;
}

bool PartialCloudTextureFill(CloudInterface* cloud, unsigned first, unsigned count, unsigned char* texels,
                             bool swapYZ) {
    return PartialCloudTextureFill(cloud, first, count, texels, swapYZ, false);
}

bool PartialCloudTextureFill(CloudInterface* cloud, unsigned nx, unsigned ny, unsigned nz, const math::Vector3& min,
                             const math::Vector3& max, unsigned first, unsigned count, unsigned char* texels) {
    if (cloud)
        FillPart(*cloud, BoxLayout(nx, ny, nz, min, max, false), first, count, texels);
    return true;
}

void WidenByOneLayer(math::Vector3& min, math::Vector3& max, unsigned layers) {
    if (layers == 0)
        return;
    const float layer = (max.z - min.z) / static_cast<float>(layers);
    min.z -= layer;
    max.z += layer;
}

bool Partial2DCloudTextureFill(CloudInterface* cloud, unsigned first, unsigned count, unsigned char* texels) {
    return PartialCloudTextureFill(cloud, first, count, texels, false, true);
}

void Make3DNoiseTexture(unsigned char* texels, unsigned size, unsigned octaves) {
    Noise3D noises[3];
    MakeDirectionNoises(noises, size);
    const TexelFormat format = t_Format;
    WithTexelBytes(format, [&](auto bytes) {
        constexpr unsigned kBytes = decltype(bytes)::value;
        unsigned char* out = texels;
        for (unsigned i = 0; i < size; ++i)
            for (unsigned j = 0; j < size; ++j)
                for (unsigned k = 0; k < size; ++k, out += kBytes) {
                    float p[3] = {TexelCentre(i, size), TexelCentre(j, size), TexelCentre(k, size)};
                    Store<kBytes>(out, PackDirection(format, NoiseDirection(noises, p, octaves)));
                }
    });
}

void Make2DNoiseTexture(unsigned char* texels, unsigned size, unsigned frequency, unsigned octaves) {
    Noise2D noises[3];
    MakeDirectionNoises(noises, frequency);
    const TexelFormat format = t_Format;
    WithTexelBytes(format, [&](auto bytes) {
        constexpr unsigned kBytes = decltype(bytes)::value;
        unsigned char* out = texels;
        for (unsigned i = 0; i < size; ++i)
            for (unsigned j = 0; j < size; ++j, out += kBytes) {
                float p[2] = {TexelCentre(i, size), TexelCentre(j, size)};
                Store<kBytes>(out, PackDirection(format, NoiseDirection(noises, p, octaves)));
            }
    });
}

} // namespace velk::clouds::TextureGenerator
