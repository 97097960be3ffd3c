/*
 * Checks that Equirectangular turns a cube into a 2:1 panorama in which each pixel shows the sky
 * in its own world direction. Each face texel carries the colour code of its direction, and
 * Reorient moves the faces into the frame the panorama reads. So any pixel's expected colour
 * follows from its longitude and latitude alone.
 */
#include "Panorama.h"
#include "Frames.h"
#include "SyntheticSky.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace nephora::cubemap {
namespace {

TEST(PanoramaTest, EveryPixelShowsItsDirection) {
    const int size = 32, width = 128;
    const Cube cube = Reorient(test::ExportedCube(size, test::DirectionCode), ImportFromEngine);
    const Image panorama = Equirectangular(cube, width);
    ASSERT_EQ(panorama.width, width);
    ASSERT_EQ(panorama.height, width / 2);
    const double pi = std::numbers::pi;
    for (int y = 0; y < panorama.height; ++y)
        for (int x = 0; x < width; ++x) {
            // World: longitude from north towards east, latitude up.
            const double longitude = 2 * pi * (x + 0.5) / width - pi, latitude = pi / 2 - pi * (y + 0.5) / (width / 2);
            // Pixel centres map to angles. For example, with width 128, x = 64 gives longitude
            // π/128 (just east of north), and y = 0 gives latitude just under π/2.
            const Vector3 world{static_cast<float>(std::cos(latitude) * std::sin(longitude)),
                                static_cast<float>(std::cos(latitude) * std::cos(longitude)),
                                static_cast<float>(std::sin(latitude))};
            const Colour expected = test::DirectionCode(world), actual = panorama.At(x, y);
            ASSERT_NEAR(actual.r, expected.r, 1.0 / size) << x << ", " << y;
            ASSERT_NEAR(actual.g, expected.g, 1.0 / size) << x << ", " << y;
            ASSERT_NEAR(actual.b, expected.b, 1.0 / size) << x << ", " << y;
        }
    // North in the middle, east at three quarters, the zenith along the top.
    EXPECT_GT(panorama.At(width / 2, width / 4).g, 0.95f);
    // x = 96 gives longitude 2π · 96.5 / 128 − π, about π/2, which is east, so x dominates and red
    // is near 1.
    EXPECT_GT(panorama.At(3 * width / 4, width / 4).r, 0.95f);
    EXPECT_GT(panorama.At(0, 0).b, 0.95f);
}

} // namespace
} // namespace nephora::cubemap
