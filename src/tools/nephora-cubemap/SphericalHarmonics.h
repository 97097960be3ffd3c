#pragma once

#include "CubeMap.h"

#include "base/Result.h"

#include <array>
#include <string>

// The environment's radiance projected on the real spherical harmonics of bands 0 to 2, in the
// engine frame (x east, y up, z north), in the usual order and normalisation:
//
//   Y00  = 0.282095                 Y2-2 = 1.092548 x y
//   Y1-1 = 0.488603 y               Y2-1 = 1.092548 y z
//   Y10  = 0.488603 z               Y20  = 0.315392 (3 z² − 1)
//   Y11  = 0.488603 x               Y21  = 1.092548 x z
//                                   Y22  = 0.546274 (x² − y²)
//
// L_lm = ∫ L(ω) Y_lm(ω) dω over the sphere, summed over the cube's texels with their solid angles.
// Irradiance (diffuse lighting, before the albedo / π of a Lambertian surface) at a unit normal n
// is E(n) = Σ A_l L_lm Y_lm(n) with the cosine lobe's factors A_0 = π, A_1 = 2π/3, A_2 = π/4.
namespace nephora::cubemap {

inline constexpr int ShCoefficientCount = 9;
using ShCoefficients = std::array<std::array<double, 3>, ShCoefficientCount>; // RGB each

ShCoefficients ProjectRadiance(const Cube& cube);
// The nine basis functions at a unit direction.
std::array<double, ShCoefficientCount> ShBasis(double x, double y, double z);
// Cosine-lobe factor A_l of coefficient i.
double CosineLobeFactor(int coefficient);

// The JSON file: frame, basis, "radiance" (L_lm), "cosineLobe" (A_l per coefficient) and
// "irradiance" (A_l L_lm), each a list of nine [r, g, b].
velk::base::Result WriteShJson(const std::string& path, const ShCoefficients& radiance);

} // namespace nephora::cubemap
