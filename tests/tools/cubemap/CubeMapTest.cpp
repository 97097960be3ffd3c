#include "CubeMap.h"
#include "Frames.h"
#include "SyntheticSky.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace nephora::cubemap {
namespace {

using test::DirectionCode;
using test::ExportedCube;

// Directions that cover every face, the middle of every edge and every corner, and random ones.
std::vector<Vector3> TestDirections() {
    std::vector<Vector3> directions;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            for (int z = -1; z <= 1; ++z)
                if (x || y || z)
                    directions.push_back({x + 0.013f, y + 0.007f, z - 0.011f});
    std::mt19937 random(15);
    std::normal_distribution<float> normal;
    for (int i = 0; i < 200; ++i)
        directions.push_back({normal(random), normal(random), normal(random)});
    return directions;
}

void ExpectColourNear(const Colour& actual, const Colour& expected, float tolerance, const Vector3& d) {
    EXPECT_NEAR(actual.r, expected.r, tolerance) << "direction " << d.x << ", " << d.y << ", " << d.z;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << "direction " << d.x << ", " << d.y << ", " << d.z;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << "direction " << d.x << ", " << d.y << ", " << d.z;
}

TEST(CubeMapTest, ProjectionAndFaceDirectionAreInverse) {
    for (std::size_t f = 0; f < FaceCount; ++f)
        for (float sc : {-0.9f, 0.0f, 0.6f})
            for (float tc : {-0.7f, 0.3f, 0.95f}) {
                const FacePoint p = ProjectToFace(FaceDirection(static_cast<CubeFace>(f), sc, tc));
                EXPECT_EQ(p.face, static_cast<CubeFace>(f));
                EXPECT_FLOAT_EQ(p.sc, sc);
                EXPECT_FLOAT_EQ(p.tc, tc);
            }
}

TEST(CubeMapTest, FaceTableMatchesTheCubeMapConvention) {
    // Image right and image down of each face, as Direct3D, OpenGL and Vulkan lay them out.
    struct Case {
        CubeFace face;
        Vector3 look, right, down;
    };
    const Case cases[] = {
        {PositiveX, {1, 0, 0}, {0, 0, -1}, {0, -1, 0}}, {NegativeX, {-1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {PositiveY, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}},   {NegativeY, {0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
        {PositiveZ, {0, 0, 1}, {1, 0, 0}, {0, -1, 0}},  {NegativeZ, {0, 0, -1}, {-1, 0, 0}, {0, -1, 0}}};
    for (const Case& c : cases) {
        const Vector3 centre = FaceDirection(c.face, 0, 0), right = FaceDirection(c.face, 1, 0),
                      down = FaceDirection(c.face, 0, 1);
        EXPECT_EQ(centre.x, c.look.x);
        EXPECT_EQ(centre.y, c.look.y);
        EXPECT_EQ(centre.z, c.look.z);
        EXPECT_EQ(right.x - centre.x, c.right.x) << c.face;
        EXPECT_EQ(right.y - centre.y, c.right.y) << c.face;
        EXPECT_EQ(right.z - centre.z, c.right.z) << c.face;
        EXPECT_EQ(down.x - centre.x, c.down.x) << c.face;
        EXPECT_EQ(down.y - centre.y, c.down.y) << c.face;
        EXPECT_EQ(down.z - centre.z, c.down.z) << c.face;
    }
}

// The exported faces under their import names, turned into the engine frame: sampling in any
// direction, seams and corners included, gives that direction's colour.
TEST(CubeMapTest, EngineCubeShowsEveryWorldDirectionWhereItBelongs) {
    const int size = 32;
    const Cube cube = Reorient(ExportedCube(size, DirectionCode), ImportFromEngine);
    // Half a texel's turn at most between a direction and the nearest texel centre.
    const float tolerance = 1.5f / size;
    for (const Vector3& world : TestDirections()) {
        const Vector3 engine = EngineFromWorld(world);
        ExpectColourNear(SampleNearest(cube, engine), DirectionCode(world), tolerance, world);
        ExpectColourNear(SampleBilinear(cube, engine), DirectionCode(world), tolerance, world);
    }
    // Named directions: engine +Z is north, +X east, +Y up.
    ExpectColourNear(SampleNearest(cube, {0, 0, 1}), DirectionCode({0, 1, 0}), tolerance, {0, 0, 1});
    ExpectColourNear(SampleNearest(cube, {1, 0, 0}), DirectionCode({1, 0, 0}), tolerance, {1, 0, 0});
    ExpectColourNear(SampleNearest(cube, {0, 1, 0}), DirectionCode({0, 0, 1}), tolerance, {0, 1, 0});
}

TEST(CubeMapTest, ReorientMovesTexelsExactly) {
    const int size = 8;
    Cube cube = test::CubeOf(size, DirectionCode);
    // Identity: the same cube; a quarter turn four times: the same cube again.
    const Cube same = Reorient(cube, {{0, 1, 2}, {1, 1, 1}});
    Cube turned = cube;
    for (int i = 0; i < 4; ++i)
        turned = Reorient(turned, {{2, 1, 0}, {1, 1, -1}});
    for (std::size_t f = 0; f < FaceCount; ++f)
        for (std::size_t i = 0; i < cube.faces[f].texels.size(); ++i) {
            EXPECT_EQ(same.faces[f].texels[i].r, cube.faces[f].texels[i].r);
            EXPECT_EQ(turned.faces[f].texels[i].g, cube.faces[f].texels[i].g);
            EXPECT_EQ(turned.faces[f].texels[i].b, cube.faces[f].texels[i].b);
        }
}

TEST(CubeMapTest, BilinearSamplingIsContinuousAcrossSeamsAndCorners) {
    const int size = 16;
    const Cube cube = test::CubeOf(size, DirectionCode);
    // Walk along great circles through edges and corners in small steps: no jump larger than the
    // change of the code itself plus a texel's worth.
    const Vector3 starts[] = {{1, 0.2f, 0}, {1, 1, 1}, {0.3f, -1, 1}};
    for (const Vector3& start : starts) {
        Colour previous = SampleBilinear(cube, start);
        for (int step = 1; step <= 720; ++step) {
            const float angle = static_cast<float>(step) * std::numbers::pi_v<float> / 360.0f;
            const Vector3 d{start.x * std::cos(angle) - start.z * std::sin(angle), start.y,
                            start.x * std::sin(angle) + start.z * std::cos(angle)};
            const Colour c = SampleBilinear(cube, d);
            ExpectColourNear(c, DirectionCode(d), 1.0f / size, d);
            ExpectColourNear(c, previous, 0.02f, d);
            previous = c;
        }
    }
}

TEST(CubeMapTest, TexelSolidAnglesCoverTheSphere) {
    for (int size : {1, 2, 7, 64}) {
        double total = 0.0;
        for (int row = 0; row < size; ++row)
            for (int column = 0; column < size; ++column)
                total += TexelSolidAngle(column, row, size);
        EXPECT_NEAR(6.0 * total, 4.0 * std::numbers::pi, 1e-4) << size;
    }
}

} // namespace
} // namespace nephora::cubemap
