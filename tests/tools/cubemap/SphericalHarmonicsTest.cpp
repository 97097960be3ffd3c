#include "SphericalHarmonics.h"
#include "SyntheticSky.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace nephora::cubemap {
namespace {

constexpr double Pi = std::numbers::pi;

TEST(SphericalHarmonicsTest, ConstantSkyHasOnlyTheFirstCoefficient) {
    const Cube cube = test::CubeOf(16, [](const Vector3&) { return Colour{0.5f, 1.0f, 2.0f, 1.0f}; });
    const ShCoefficients sh = ProjectRadiance(cube);
    // ∫ c Y00 dω = c · 0.282095 · 4π; irradiance A0 L00 Y00 = π c.
    const double y00 = 0.282095 * 4 * Pi;
    EXPECT_NEAR(sh[0][0], 0.5 * y00, 1e-4);
    EXPECT_NEAR(sh[0][1], 1.0 * y00, 1e-4);
    EXPECT_NEAR(sh[0][2], 2.0 * y00, 1e-4);
    for (int i = 1; i < ShCoefficientCount; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(sh[i][c], 0.0, 1e-4) << i;
    EXPECT_NEAR(CosineLobeFactor(0) * sh[0][1] * 0.282095, Pi, 1e-3);
}

TEST(SphericalHarmonicsTest, SkyBrightOnOneSidePointsBandOneThere) {
    // Radiance max(0, d · s): the band-1 coefficients (y, z, x order) point along s, and the
    // irradiance is largest facing s.
    const Vector3 s = test::Normalised({0.3f, -0.5f, 0.8f});
    const Cube cube = test::CubeOf(32, [&](const Vector3& d) {
        const Vector3 n = test::Normalised(d);
        const float v = std::max(0.0f, n.x * s.x + n.y * s.y + n.z * s.z);
        return Colour{v, v, v, 1.0f};
    });
    const ShCoefficients sh = ProjectRadiance(cube);
    const double x = sh[3][0], y = sh[1][0], z = sh[2][0];
    const double length = std::sqrt(x * x + y * y + z * z);
    EXPECT_NEAR(x / length, s.x, 1e-3);
    EXPECT_NEAR(y / length, s.y, 1e-3);
    EXPECT_NEAR(z / length, s.z, 1e-3);
    // The clamped cosine's own band-1 coefficient: ∫ max(0, cos) 0.488603 cos dω = 0.488603 · 2π/3.
    EXPECT_NEAR(length, 0.488603 * 2 * Pi / 3, 2e-3);
    const auto irradiance = [&](const Vector3& n) {
        const auto basis = ShBasis(n.x, n.y, n.z);
        double e = 0;
        for (int i = 0; i < ShCoefficientCount; ++i)
            e += CosineLobeFactor(i) * sh[i][0] * basis[i];
        return e;
    };
    EXPECT_GT(irradiance(s), irradiance({-s.x, -s.y, -s.z}) + 1.0);
}

} // namespace
} // namespace nephora::cubemap
