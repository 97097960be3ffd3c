#include "Prefilter.h"
#include "SyntheticSky.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nephora::cubemap {
namespace {

TEST(PrefilterTest, ChainRunsFromTheCubeItselfDownToOneTexel) {
    const Cube cube = test::CubeOf(16, test::DirectionCode);
    const std::vector<Cube> chain = PrefilterGgx(cube, 16);
    ASSERT_EQ(chain.size(), 5u);
    EXPECT_EQ(chain.back().Size(), 1);
    for (std::size_t i = 0; i < cube.faces[PositiveY].texels.size(); ++i)
        EXPECT_EQ(chain[0].faces[PositiveY].texels[i].g, cube.faces[PositiveY].texels[i].g);
    EXPECT_EQ(MipLevelCount(1), 1);
    EXPECT_EQ(MipLevelCount(48), 6); // 48, 24, 12, 6, 3, 1
}

// At roughness 1 the GGX lobe with n = v sends reflection directions uniformly over the sphere;
// weighted by n·l it becomes the cosine lobe. A small bright spot of power Φ (radiance × solid
// angle) therefore shows as Φ max(0, n·s) / π in direction n.
TEST(PrefilterTest, BrightSpotAtRoughnessOneSpreadsAsACosineLobe) {
    const int size = 64;
    const Vector3 spot = test::Normalised({0.2f, 0.9f, -0.3f});
    const float cosRadius = std::cos(0.08f); // a spot 0.16 rad across
    const Cube cube = test::CubeOf(size, [&](const Vector3& d) {
        const Vector3 n = test::Normalised(d);
        const float v = n.x * spot.x + n.y * spot.y + n.z * spot.z > cosRadius ? 100.0f : 0.0f;
        return Colour{v, v, v, 1.0f};
    });
    double power = 0;
    for (std::size_t f = 0; f < FaceCount; ++f)
        for (int row = 0; row < size; ++row)
            for (int column = 0; column < size; ++column)
                power += cube.faces[f].At(column, row).r * TexelSolidAngle(column, row, size);

    const std::vector<Cube> plain = BoxMipChain(cube);
    const std::vector<LobeSample> lobe = GgxLobeSamples(1.0f, DefaultGgxSamples, size);
    // Directions at growing angles from the spot, turned about an axis across it.
    const Vector3 across = test::Normalised({spot.y, -spot.x, 0.0f});
    for (float degrees : {0.0f, 20.0f, 45.0f, 70.0f, 120.0f, 180.0f}) {
        const float a = degrees * std::numbers::pi_v<float> / 180.0f;
        const Vector3 n{spot.x * std::cos(a) + across.x * std::sin(a), spot.y * std::cos(a) + across.y * std::sin(a),
                        spot.z * std::cos(a) + across.z * std::sin(a)};
        const double expected = power * std::max(0.0f, std::cos(a)) / std::numbers::pi;
        const double actual = ConvolveLobe(plain, lobe, n).r;
        EXPECT_NEAR(actual, expected, 0.15 * power / std::numbers::pi + 0.1 * expected) << degrees << "°";
    }
}

// The fast chain (few samples, each reading a blurred level) against a plain reference with many
// samples: no texel is a firefly, far brighter than the reference anywhere near it, and on the
// whole the two agree. (Filtered samples blur a sharp sun a little more than the reference: about
// 10 % of the light moves between neighbouring texels.)
TEST(PrefilterTest, FewFilteredSamplesMatchAManySampleReference) {
    const int size = 32;
    const Vector3 sun = test::Normalised({1.0f, 0.4f, 0.2f});
    const Cube cube = test::CubeOf(size, [&](const Vector3& d) {
        const Vector3 n = test::Normalised(d);
        const float v = n.x * sun.x + n.y * sun.y + n.z * sun.z > 0.998f ? 500.0f : 0.5f + 0.5f * n.y;
        return Colour{v, v, v, 1.0f};
    });
    const std::vector<Cube> chain = PrefilterGgx(cube);
    const std::vector<Cube> plain = BoxMipChain(cube);
    for (std::size_t level = 1; level < chain.size(); ++level) {
        const float roughness = static_cast<float>(level) / static_cast<float>(chain.size() - 1);
        const std::vector<LobeSample> lobe = GgxLobeSamples(roughness, 4096, size);
        const int n = chain[level].Size();
        double error = 0, total = 0;
        for (std::size_t f = 0; f < FaceCount; ++f) {
            std::vector<float> reference;
            for (int row = 0; row < n; ++row)
                for (int column = 0; column < n; ++column)
                    reference.push_back(
                        ConvolveLobe(plain, lobe,
                                     test::Normalised(TexelDirection(static_cast<CubeFace>(f), column, row, n)))
                            .r);
            const auto at = [&](int column, int row) {
                return reference[static_cast<std::size_t>(std::clamp(row, 0, n - 1) * n +
                                                          std::clamp(column, 0, n - 1))];
            };
            for (int row = 0; row < n; ++row)
                for (int column = 0; column < n; ++column) {
                    float nearby = 0;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            nearby = std::max(nearby, at(column + dx, row + dy));
                    const float actual = chain[level].faces[f].At(column, row).r;
                    EXPECT_LT(actual, 2.0f * nearby + 0.1f) << "level " << level << " face " << f;
                    error += std::abs(actual - at(column, row));
                    total += at(column, row);
                }
        }
        EXPECT_LT(error / total, 0.2) << "level " << level;
    }
}

} // namespace
} // namespace nephora::cubemap
