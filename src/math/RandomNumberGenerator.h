#pragma once

// Seedable pseudo-random numbers for everything that must come out the same from the
// same seed: the humidity noise tables, the seeding of the cloud automaton, the
// Monte-Carlo light directions and the slice noise offsets.
//
// The engine is the Park–Miller "minimal standard" generator with multiplier 48271:
//   value ← 48271·value mod (2³¹ − 1)
// computed with Schrage's method so that no product leaves 32-bit range. Documents
// store seeds, not the values drawn from them, so the sequence of a seed must never
// change.

#include <cstdint>
#include <memory>

namespace velk::math {

class RandomNumberGenerator {
public:
    RandomNumberGenerator();
    // A copy has its own engine, continuing from where the original was.
    RandomNumberGenerator(const RandomNumberGenerator& other);
    RandomNumberGenerator& operator=(const RandomNumberGenerator& other);
    virtual ~RandomNumberGenerator();

    // value ← s mod (2³¹ − 1) (the remainder keeps the sign of s; a negative value steps
    // exactly as its positive residue would). A seed of 0 (or a multiple of the
    // modulus) is the engine's degenerate state: it steps to 2147483647 and stays
    // there, so every draw is then the top of the range.
    void Seed(int s);

    // Advance the engine and return a + (b − a)·u with u = (value − 1)·2⁻³¹ rounded to
    // float: [a, b) in exact arithmetic, but the rounding to float can give b itself
    // (u rounds to 1 for the top 62 of the 2³¹ − 2 engine values).
    float FRand(float a, float b);

    // A direction uniform on the sphere as two angles in radians: azimuth in [0, 2π)
    // measured from north (y) toward east (x), elevation in [−π/2, π/2] above the
    // horizontal plane. Uses two draws.
    void RandomAngle(float& azimuth, float& elevation);
    // The unit vector of RandomAngle: (sin az·cos el, cos az·cos el, sin el), x east,
    // y north, z up.
    void RandomDirection(float& x, float& y, float& z);

private:
    // Kept apart from the object so that a generator is one pointer wherever it is
    // embedded; a copy gets its own.
    struct Engine {
        static constexpr std::int32_t kModulus = 2147483647; // 2³¹ − 1, a prime
        std::int32_t value = 1;
        // One step of the engine; returns the new value.
        std::int32_t Next();
    };

    // The next u = (value − 1)·2⁻³¹ as a float.
    float NextUnit();

    std::unique_ptr<Engine> m_Engine;
};

} // namespace velk::math
