#pragma once

#include <cstdint>
#include <vector>

// A tileable blue-noise threshold map: size × size values, each of 0, 1/n, …, (n − 1)/n exactly
// once (n = size²), arranged so that the pixels of every threshold range lie evenly spread with no
// direction and no clumps. Used as a per-pixel jitter, it gives the error of white noise without its
// low-frequency blotches, and none of the directional lines a formula pattern (interleaved gradient
// noise) repeats along.
//
// Made by Ulichney's void-and-cluster method on a torus (the map tiles without seams): an initial
// pattern of a tenth of the pixels is relaxed by moving its tightest cluster into its largest void,
// then every pixel gets its rank in the order of removing the initial pattern's clusters and of
// filling the voids after it. Clusters and voids are measured with a Gaussian of σ = 1.5 pixels.
namespace velk::math {

// Row-major: value (x, y) is at [y · size + x]. The same size and seed give the same map.
std::vector<float> MakeBlueNoise(unsigned size, std::uint32_t seed = 1);

} // namespace velk::math
