#pragma once

#include "CubeMap.h"

#include <vector>

// Mip chains of a cube: plain (each level the solid-angle-weighted 2 × 2 average of the one above) and prefiltered for
// specular image-based lighting with the GGX (Trowbridge-Reitz) distribution.
//
// Prefiltered chain: level k of L levels holds the environment convolved with the GGX lobe of
// perceptual roughness r = k / (L − 1), so 0 at the full-size level (the environment itself) and
// 1 at the last (1 × 1) level; the distribution's α = r² (the usual "roughness squared" of
// real-time engines). A shader picks level = r (L − 1) for a material of roughness r. As in
// real-time engines the lobe assumes normal = view = reflection direction and weights each sample
// by n·l. Samples: a Hammersley set of half vectors importance sampled from the GGX distribution;
// each reads the plain mip chain at the level whose texels match the sample's share of solid
// angle (filtered importance sampling), so a small bright light spreads smoothly instead of
// leaving isolated bright texels.
namespace nephora::cubemap {

// Levels from the full size down to 1 × 1; a level of odd size drops its last row and column.
int MipLevelCount(int size);
std::vector<Cube> BoxMipChain(const Cube& cube);

// Samples per texel of the prefiltered levels.
inline constexpr int DefaultGgxSamples = 64;

// One importance sample, in the tangent frame of the normal (z along the normal).
struct LobeSample {
    Vector3 direction; // unit; z = n·l > 0
    float weight;      // n·l
    int level;         // level of the plain chain to read
};
// The samples of one prefiltered level: roughness r, a source cube of size sourceSize.
std::vector<LobeSample> GgxLobeSamples(float roughness, int samples, int sourceSize);

// The lobe of samples around a unit normal, read from the plain chain: Σ weight · colour / Σ weight.
Colour ConvolveLobe(const std::vector<Cube>& plainChain, const std::vector<LobeSample>& lobe, const Vector3& normal);

std::vector<Cube> PrefilterGgx(const Cube& cube, int samples = DefaultGgxSamples);

} // namespace nephora::cubemap
