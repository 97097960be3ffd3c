/*
 * Builds a seeded N×N lattice of random values and reads it back as octave-summed value noise. The
 * float lookup interpolates bilinearly at fractional tile coordinates, and the int lookup reads
 * lattice points directly, halving the coordinates per octave. SetNoiseFrequency must run first;
 * until then the frequency is 0 and both lookups return 0. Mix blends the lattice with, or
 * replaces it by, another noise's.
 */
#include "clouds/Noise2D.h"

#include <bit>
#include <cmath>
#include <cstddef>

#include "clouds/LatticeCoordinate.h"
#include "math/RandomNumberGenerator.h"

namespace velk::clouds {

math::RandomNumberGenerator& Noise2D::SharedGenerator() {
    static math::RandomNumberGenerator generator;
    return generator;
}

void Noise2D::SetNoiseFrequency(unsigned frequency, int seed, int octaves) {
    m_Octaves = octaves;
    m_Frequency = frequency;
    m_PowerOfTwo = std::has_single_bit(frequency);
    // Reseeding the one shared generator before every fill makes the table depend only on seed and
    // frequency.
    math::RandomNumberGenerator& generator = SharedGenerator();
    generator.Seed(seed);
    const std::size_t n = frequency;
    m_Table.resize(n * n);
    for (float& value : m_Table)
        value = generator.FRand(0.0f, 1.0f);
}

// Example with N = 8: px = −0.25 gives index 2³²−1 with fraction 0.75, and the mask wraps it to
// cell 7 and its neighbour to cell 0.
float Noise2D::Lattice(float px, float py) const {
    const LatticeCoordinate cx(px), cy(py);
    // Wrap each of the four indices once, not once per corner.
    const std::uint32_t x0 = Wrap(cx.index), x1 = Wrap(cx.index + 1);
    const float* row0 = m_Table.data() + Offset(0, Wrap(cy.index));
    const float* row1 = m_Table.data() + Offset(0, Wrap(cy.index + 1));
    // Plain linear interpolation in each axis, x first (no fade curve).
    const auto lerp = [](float a, float b, float t) { return a + t * (b - a); };
    return lerp(lerp(row0[x0], row0[x1], cx.fraction), lerp(row1[x0], row1[x1], cx.fraction), cy.fraction);
}

float Noise2D::PerlinNoise2D(float x, float y) const {
    if (m_Frequency == 0 || m_Octaves <= 0)
        return 0.0f;
    const float n = static_cast<float>(m_Frequency);
    float px = x * n, py = y * n;
    // Amplitudes halve from 0.5, and the sum is divided by their total. Three octaves weigh 0.5,
    // 0.25 and 0.125 over 0.875, so the result stays in [0, 1].
    float sum = 0.0f, weight = 0.0f, amplitude = 0.5f;
    for (int octave = 0; octave < m_Octaves; ++octave) {
        sum += amplitude * Lattice(px, py);
        weight += amplitude;
        px *= 2.0f;
        py *= 2.0f;
        amplitude *= 0.5f;
    }
    return sum / weight;
}

float Noise2D::PerlinNoise2D(int x, int y) const {
    if (m_Frequency == 0 || m_Octaves <= 0)
        return 0.0f;
    // The finest octave (the coordinates as given) weighs 2^−octaves, each coarser one
    // twice as much.
    float weight = std::ldexp(1.0f, -m_Octaves);
    float sum = 0.0f, total = 0.0f;
    for (int octave = 0; octave < m_Octaves; ++octave) {
        sum += weight * Value(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
        total += weight;
        x /= 2;
        y /= 2;
        weight *= 2.0f;
    }
    return sum / total;
}

void Noise2D::Mix(float t, const Noise2D& other) {
    m_Octaves = other.m_Octaves;
    if (other.m_Frequency != m_Frequency) {
        m_Frequency = other.m_Frequency;
        m_PowerOfTwo = other.m_PowerOfTwo;
        m_Table = other.m_Table;
        return;
    }
    for (std::size_t i = 0; i < m_Table.size(); ++i)
        m_Table[i] = (1.0f - t) * m_Table[i] + t * other.m_Table[i];
}

} // namespace velk::clouds
