/*
 * Checks Noise3D and Noise2D against ReferenceNoise, a slow value noise that fills a table of N³
 * or N² values from a seeded generator and interpolates that table over several octaves. The
 * comparisons use exact equality, so the classes must match the reference's draw order, index
 * reduction and order of float operations bit for bit. Further tests cover seeding, tiling with
 * period 1, values at lattice points, the [0, 1] range, Mix blending, and what the classes return
 * before SetNoiseFrequency is called.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "clouds/Noise2D.h"
#include "clouds/Noise3D.h"
#include "math/RandomNumberGenerator.h"

namespace velk::clouds {
namespace {

// A plain, slow value noise written from the definition: the table drawn from the seed
// in table order, indices reduced modulo N as unsigned 32-bit values with %, and the
// interpolation spelled out per axis. The noise classes must match it bit for bit.
struct ReferenceNoise {
    unsigned n;
    int octaves;
    int dimensions;
    std::vector<float> table;

    // Draws values in index order with i varying fastest. With the same seed and n, the 2D table
    // is therefore the first n² draws of the 3D table, which the last test relies on.
    ReferenceNoise(unsigned n_, int seed, int octaves_, int dimensions_)
        : n(n_), octaves(octaves_), dimensions(dimensions_) {
        math::RandomNumberGenerator generator;
        generator.Seed(seed);
        table.resize(dimensions == 3 ? n * n * n : n * n);
        for (float& value : table)
            value = generator.FRand(0, 1);
    }

    // The int64 to uint32 cast wraps negative values modulo 2³² before % n. For n = 8, x = −1
    // gives 4294967295 % 8 = 7. For n = 6 it gives 4294967295 % 6 = 3, not 5, so the
    // non-power-of-two cases exercise this exact index.
    float At(std::int64_t x, std::int64_t y, std::int64_t z) const {
        const std::uint32_t i = static_cast<std::uint32_t>(x) % n, j = static_cast<std::uint32_t>(y) % n,
                            k = static_cast<std::uint32_t>(z) % n;
        return table[i + n * (j + n * k)];
    }

    // floor keeps each fraction in [0, 1) even for negative points. For example, px = −0.25 gives
    // fx = −1 and tx = 0.75. Interpolation runs along x, then y, then z. In 2D only the plane at k
    // = 0 is read.
    float Lattice(float px, float py, float pz) const {
        const float fx = std::floor(px), fy = std::floor(py), fz = std::floor(pz);
        const auto x = static_cast<std::int64_t>(fx), y = static_cast<std::int64_t>(fy),
                   z = static_cast<std::int64_t>(fz);
        const float tx = px - fx, ty = py - fy, tz = pz - fz;
        const auto lerp = [](float a, float b, float t) { return a + t * (b - a); };
        const auto plane = [&](std::int64_t k) {
            return lerp(lerp(At(x, y, k), At(x + 1, y, k), tx), lerp(At(x, y + 1, k), At(x + 1, y + 1, k), tx), ty);
        };
        return dimensions == 3 ? lerp(plane(z), plane(z + 1), tz) : plane(0);
    }

    // Multiplying by n makes one unit of input span one tile of n cells. Each octave doubles the
    // coordinates and halves the amplitude, starting from 0.5. For 3 octaves the weights are 0.5,
    // 0.25 and 0.125, and the sum is divided by 0.875.
    float Sample(float x, float y, float z) const {
        float px = x * static_cast<float>(n), py = y * static_cast<float>(n), pz = z * static_cast<float>(n);
        float sum = 0, weight = 0, amplitude = 0.5f;
        for (int o = 0; o < octaves; ++o) {
            sum += amplitude * Lattice(px, py, pz);
            weight += amplitude;
            px *= 2;
            py *= 2;
            pz *= 2;
            amplitude /= 2;
        }
        return sum / weight;
    }

    // Reference for the integer overloads. Coordinates are lattice indices and are not scaled by
    // n. Weights start at 2^−octaves and double, so the finest octave gets the smallest weight.
    // Integer division halves coordinates toward zero: for 3 octaves, x = 9 reads 9, 4, then 2
    // with weights 0.125, 0.25 and 0.5.
    float SampleLattice(int x, int y, int z) const {
        float weight = std::ldexp(1.0f, -octaves), sum = 0, total = 0;
        for (int o = 0; o < octaves; ++o) {
            sum += weight * At(x, y, z);
            total += weight;
            x /= 2;
            y /= 2;
            z /= 2;
            weight *= 2;
        }
        return sum / total;
    }
};

// Sample points spread over a few tiles on both sides of 0.
std::vector<float> Coordinates() {
    std::vector<float> values;
    math::RandomNumberGenerator generator;
    // A fixed seed gives the same points in every run. Tests read consecutive values as one point,
    // which gives 38 points in 3D and 39 in 2D.
    generator.Seed(31337);
    for (int i = 0; i < 40; ++i)
        values.push_back(generator.FRand(-2.5f, 2.5f));
    return values;
}

struct NoiseCase {
    unsigned frequency;
    int octaves;
};
// Power-of-two frequencies take the masked index path, the others the % path.
const NoiseCase kCases[] = {{8, 1}, {8, 5}, {32, 3}, {6, 4}, {1, 2}};

TEST(Noise3DTest, MatchesThePlainReference) {
    const std::vector<float> c = Coordinates();
    for (const NoiseCase& nc : kCases) {
        Noise3D noise;
        noise.SetNoiseFrequency(nc.frequency, 1234, nc.octaves);
        const ReferenceNoise reference(nc.frequency, 1234, nc.octaves, 3);
        for (std::size_t i = 0; i + 2 < c.size(); ++i) {
            ASSERT_EQ(noise.PerlinNoise3D(c[i], c[i + 1], c[i + 2]), reference.Sample(c[i], c[i + 1], c[i + 2]))
                << "N " << nc.frequency << " octaves " << nc.octaves << " at " << i;
            // Scaling by 40 and truncating gives integer points up to about ±100, many of them
            // negative and beyond n. This exercises the wrapped indices in At.
            const int x = static_cast<int>(c[i] * 40), y = static_cast<int>(c[i + 1] * 40),
                      z = static_cast<int>(c[i + 2] * 40);
            ASSERT_EQ(noise.PerlinNoise3D(x, y, z), reference.SampleLattice(x, y, z));
        }
    }
}

TEST(Noise2DTest, MatchesThePlainReference) {
    const std::vector<float> c = Coordinates();
    for (const NoiseCase& nc : kCases) {
        Noise2D noise;
        noise.SetNoiseFrequency(nc.frequency, 99, nc.octaves);
        const ReferenceNoise reference(nc.frequency, 99, nc.octaves, 2);
        for (std::size_t i = 0; i + 1 < c.size(); ++i) {
            ASSERT_EQ(noise.PerlinNoise2D(c[i], c[i + 1]), reference.Sample(c[i], c[i + 1], 0))
                << "N " << nc.frequency << " octaves " << nc.octaves << " at " << i;
            const int x = static_cast<int>(c[i] * 40), y = static_cast<int>(c[i + 1] * 40);
            ASSERT_EQ(noise.PerlinNoise2D(x, y), reference.SampleLattice(x, y, 0));
        }
    }
}

// Seeding other instances in between must not change what the second instance draws. The final
// check shows that the seed does change the field.
TEST(Noise3DTest, SameSeedSameNoiseWhateverWasSeededBetween) {
    Noise3D first, other, second;
    first.SetNoiseFrequency(8, 42, 3);
    other.SetNoiseFrequency(8, 7, 3);
    Noise2D unrelated;
    unrelated.SetNoiseFrequency(16, 3, 2);
    second.SetNoiseFrequency(8, 42, 3);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(first.PerlinNoise3D(i, 2 * i, 3 * i), second.PerlinNoise3D(i, 2 * i, 3 * i));
    EXPECT_NE(first.PerlinNoise3D(0.3f, 0.2f, 0.1f), other.PerlinNoise3D(0.3f, 0.2f, 0.1f));
}

TEST(Noise3DTest, FieldRepeatsEveryTileOnBothSidesOfZero) {
    Noise3D noise;
    noise.SetNoiseFrequency(16, 5, 4);
    // Coordinates on a 1/1024 grid, so x + 1 and x − 1 are exact in float.
    for (float x : {0.0f, 0.2529296875f, 0.7998046875f, -0.3330078125f}) {
        // Halving a value on the 1/1024 grid only adds one more binary place, so y and z also stay
        // exact. The checks shift x by +1, y by −1 and z by +2.
        const float y = 0.125f + x / 2, z = 0.9375f - x;
        const float here = noise.PerlinNoise3D(x, y, z);
        EXPECT_EQ(noise.PerlinNoise3D(x + 1, y, z), here) << x;
        EXPECT_EQ(noise.PerlinNoise3D(x, y - 1, z), here) << x;
        EXPECT_EQ(noise.PerlinNoise3D(x, y, z + 2), here) << x;
    }
    Noise2D flat;
    flat.SetNoiseFrequency(16, 5, 4);
    // Shifting by +1 in x and −2 in y must return the same value in 2D as well.
    EXPECT_EQ(flat.PerlinNoise2D(-0.3330078125f, 0.5f), flat.PerlinNoise2D(0.6669921875f, -1.5f));
}

TEST(Noise3DTest, OneOctaveAtALatticePointIsTheTableValue) {
    Noise3D noise;
    noise.SetNoiseFrequency(8, 17, 1);
    const ReferenceNoise reference(8, 17, 1, 3);
    // Lattice points: with one octave the weights cancel and each fraction is 0, so the result is
    // the table value itself. Indices 9 and 18 go past n = 8 and must wrap to 1 and 2 in both
    // overloads.
    for (int i : {0, 3, 7, 9}) {
        const float value = reference.At(i, 2 * i, 5);
        EXPECT_EQ(noise.PerlinNoise3D(i / 8.0f, 2 * i / 8.0f, 5 / 8.0f), value);
        EXPECT_EQ(noise.PerlinNoise3D(i, 2 * i, 5), value);
    }
}

TEST(Noise3DTest, ValuesStayWithinTheUnitInterval) {
    // Negative coordinates included: interpolating with fractions taken toward zero
    // there would extrapolate past the lattice values.
    Noise3D noise;
    // Six octaves mean a sum of six weighted reads. Each read interpolates between table values in
    // the unit interval, so the normalised sum stays in [0, 1] as long as every fraction is in [0,
    // 1).
    noise.SetNoiseFrequency(4, 8, 6);
    const std::vector<float> c = Coordinates();
    for (std::size_t i = 0; i + 2 < c.size(); ++i) {
        const float value = noise.PerlinNoise3D(c[i], c[i + 1], c[i + 2]);
        EXPECT_GE(value, 0.0f);
        EXPECT_LE(value, 1.0f);
    }
}

TEST(Noise3DTest, MixBlendsTowardTheOtherNoise) {
    Noise3D a, b;
    a.SetNoiseFrequency(4, 1, 1);
    b.SetNoiseFrequency(4, 2, 3);
    // The blend takes the other's octave count.
    const ReferenceNoise ra(4, 1, 3, 3), rb(4, 2, 3, 3);

    // a has 1 octave, so Mix(0) keeps a's table but takes b's three octaves. That is why ra is
    // built with 3 octaves.
    Noise3D unchanged = a, copy = a, quarter = a;
    unchanged.Mix(0, b);
    copy.Mix(1, b);
    quarter.Mix(0.25f, b);
    const std::vector<float> c = Coordinates();
    for (std::size_t i = 0; i + 2 < c.size(); ++i) {
        EXPECT_EQ(unchanged.PerlinNoise3D(c[i], c[i + 1], c[i + 2]), ra.Sample(c[i], c[i + 1], c[i + 2]));
        EXPECT_EQ(copy.PerlinNoise3D(c[i], c[i + 1], c[i + 2]), rb.Sample(c[i], c[i + 1], c[i + 2]));
    }
    // At the origin every octave reads the same lattice value.
    EXPECT_FLOAT_EQ(quarter.PerlinNoise3D(0, 0, 0), 0.75f * ra.At(0, 0, 0) + 0.25f * rb.At(0, 0, 0));

    // A noise of another frequency has no matching lattice: it is taken whole.
    Noise3D coarse;
    coarse.SetNoiseFrequency(2, 3, 2);
    // Frequencies 2 and 4 differ, so Mix replaces the noise with b and the frequency becomes 4.
    coarse.Mix(0.5f, b);
    EXPECT_EQ(coarse.GetNoiseFrequency(), 4u);
    EXPECT_EQ(coarse.PerlinNoise3D(0.3f, 0.6f, 0.9f), b.PerlinNoise3D(0.3f, 0.6f, 0.9f));
}

TEST(Noise2DTest, MixBlendsTowardTheOtherNoise) {
    Noise2D a, b;
    a.SetNoiseFrequency(4, 1, 2);
    b.SetNoiseFrequency(4, 2, 2);
    Noise2D copy = a;
    copy.Mix(1, b);
    Noise2D unchanged = a;
    unchanged.Mix(0, b);
    for (float x : {0.1f, 0.55f, 0.9f}) {
        EXPECT_EQ(copy.PerlinNoise2D(x, 1 - x), b.PerlinNoise2D(x, 1 - x));
        EXPECT_EQ(unchanged.PerlinNoise2D(x, 1 - x), a.PerlinNoise2D(x, 1 - x));
    }
}

TEST(NoiseTest, EachClassAnswersOnlyItsOwnDimensionAndNothingBeforeItIsSet) {
    Noise3D volume;
    Noise2D flat;
    // Before SetNoiseFrequency the frequency is 0 and sampling returns 0. After it is set, each
    // class still returns 0 when asked for the other dimension.
    EXPECT_EQ(volume.GetNoiseFrequency(), 0u);
    EXPECT_EQ(volume.PerlinNoise3D(0.5f, 0.5f, 0.5f), 0.0f);
    EXPECT_EQ(flat.PerlinNoise2D(3, 4), 0.0f);
    volume.SetNoiseFrequency(4, 1, 2);
    flat.SetNoiseFrequency(4, 1, 2);
    EXPECT_EQ(volume.PerlinNoise2D(0.5f, 0.5f), 0.0f);
    EXPECT_EQ(flat.PerlinNoise3D(1, 2, 3), 0.0f);
    // Same seed and size: a 2D table is the first N² draws of the 3D one.
    EXPECT_EQ(flat.PerlinNoise2D(0.25f, 0.5f), volume.PerlinNoise3D(0.25f, 0.5f, 0.0f));
}

} // namespace
} // namespace velk::clouds
