#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "math/RandomNumberGenerator.h"

namespace velk::math {
namespace {

// The unit draw of an engine value: (value − 1)·2⁻³¹ rounded to float.
float UnitOf(std::uint_fast32_t value) { return static_cast<float>(value - 1) * 0x1p-31f; }

TEST(RandomNumberGeneratorTest, FirstDrawFromSeedOne) {
    RandomNumberGenerator generator;
    generator.Seed(1);
    EXPECT_EQ(generator.FRand(0, 1), static_cast<float>(48271 - 1) * 0x1p-31f);
    // A fresh generator starts from 1 as well.
    RandomNumberGenerator fresh;
    generator.Seed(1);
    EXPECT_EQ(fresh.FRand(0, 1), generator.FRand(0, 1));
}

TEST(RandomNumberGeneratorTest, SequenceIsTheMinimalStandardOne) {
    // std::minstd_rand is the same engine (multiplier 48271, modulus 2³¹ − 1) computed
    // with 64-bit products: a reference for the Schrage arithmetic, over long runs.
    for (int seed : {1, 12345, 2147483646, 987654321}) {
        RandomNumberGenerator generator;
        generator.Seed(seed);
        std::minstd_rand reference(static_cast<std::uint_fast32_t>(seed));
        for (int i = 0; i < 100000; ++i) {
            const float expected = UnitOf(reference());
            ASSERT_EQ(generator.FRand(0, 1), expected) << "seed " << seed << " draw " << i;
        }
    }
}

TEST(RandomNumberGeneratorTest, NegativeSeedStepsLikeItsResidue) {
    RandomNumberGenerator negative, residue;
    negative.Seed(-5);
    residue.Seed(2147483647 - 5);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(negative.FRand(0, 1), residue.FRand(0, 1));
}

TEST(RandomNumberGeneratorTest, ZeroStateIsStuckAtTheTopOfTheRange) {
    // Seeds ≡ 0 put the engine on its fixed point 2147483647: every draw is
    // (2³¹ − 2)·2⁻³¹, which rounds to 1 in float.
    for (int seed : {0, 2147483647}) {
        RandomNumberGenerator generator;
        generator.Seed(seed);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(generator.FRand(0, 1), 1.0f) << "seed " << seed;
    }
}

TEST(RandomNumberGeneratorTest, DrawsAreScaledIntoTheRange) {
    RandomNumberGenerator generator, unit;
    generator.Seed(77);
    unit.Seed(77);
    for (int i = 0; i < 100; ++i) {
        const float u = unit.FRand(0, 1);
        EXPECT_EQ(generator.FRand(-2, 6), -2.0f + 8.0f * u);
    }
}

TEST(RandomNumberGeneratorTest, CopyContinuesIndependently) {
    RandomNumberGenerator original;
    original.Seed(99);
    original.FRand(0, 1);
    RandomNumberGenerator copy(original);
    const float next = original.FRand(0, 1);
    original.FRand(0, 1);
    EXPECT_EQ(copy.FRand(0, 1), next);

    RandomNumberGenerator assigned;
    assigned = copy;
    EXPECT_EQ(assigned.FRand(0, 1), copy.FRand(0, 1));
}

TEST(RandomNumberGeneratorTest, DirectionsAreUniformOnTheSphere) {
    RandomNumberGenerator generator;
    generator.Seed(2024);
    constexpr int kCount = 20000;
    int upperCap = 0, eastHalf = 0;
    double sumZ = 0;
    for (int i = 0; i < kCount; ++i) {
        float x, y, z;
        generator.RandomDirection(x, y, z);
        ASSERT_NEAR(x * x + y * y + z * z, 1.0f, 1e-5f);
        sumZ += z;
        upperCap += z > 0.5f;
        eastHalf += x > 0;
    }
    // On a uniform sphere z is uniform in [−1, 1]: a quarter of the points have z > ½
    // (an elevation uniform in angle would give a third).
    EXPECT_NEAR(sumZ / kCount, 0.0, 0.02);
    EXPECT_NEAR(static_cast<double>(upperCap) / kCount, 0.25, 0.015);
    EXPECT_NEAR(static_cast<double>(eastHalf) / kCount, 0.5, 0.015);
}

TEST(RandomNumberGeneratorTest, AnglesComeFromTwoDrawsInOrder) {
    RandomNumberGenerator generator, unit;
    generator.Seed(5);
    unit.Seed(5);
    float azimuth, elevation;
    generator.RandomAngle(azimuth, elevation);
    const float u1 = unit.FRand(0, 1), u2 = unit.FRand(0, 1);
    EXPECT_FLOAT_EQ(azimuth, 2 * std::numbers::pi_v<float> * u1);
    EXPECT_FLOAT_EQ(elevation, std::asin(2 * u2 - 1));
}

} // namespace
} // namespace velk::math
