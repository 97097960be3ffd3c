/*
 * Builds a seeded N×N×N lattice of random values and reads it back as octave-summed value noise,
 * trilinearly at fractional tile coordinates or directly at integer lattice points.
 * SetNoiseFrequency must come first, since an unset frequency of 0 makes both lookups return 0.
 * Mix blends two lattices of equal frequency value by value and otherwise copies the other one.
 */
#include "clouds/Noise3D.h"

#include <bit>
#include <cmath>
#include <cstddef>

#include "clouds/LatticeCoordinate.h"
#include "math/RandomNumberGenerator.h"

namespace velk::clouds {

math::RandomNumberGenerator& Noise3D::SharedGenerator() {
    static math::RandomNumberGenerator generator;
    return generator;
}

void Noise3D::SetNoiseFrequency(unsigned frequency, int seed, int octaves) {
    m_Octaves = octaves;
    m_Frequency = frequency;
    m_PowerOfTwo = std::has_single_bit(frequency);
    math::RandomNumberGenerator& generator = SharedGenerator();
    generator.Seed(seed);
    const std::size_t n = frequency;
    // Each call refills every value, so a changed frequency or seed leaves nothing of the old
    // table.
    m_Table.resize(n * n * n);
    for (float& value : m_Table)
        value = generator.FRand(0.0f, 1.0f);
}

float Noise3D::Lattice(float px, float py, float pz) const {
    const LatticeCoordinate cx(px), cy(py), cz(pz);
    // Wrap each of the six indices once, not once per corner.
    const std::uint32_t x0 = Wrap(cx.index), x1 = Wrap(cx.index + 1);
    const std::uint32_t y0 = Wrap(cy.index), y1 = Wrap(cy.index + 1);
    const std::uint32_t z0 = Wrap(cz.index), z1 = Wrap(cz.index + 1);
    // Each pointer is the start of the x row at one (y, z) corner pair; indexing it by x0 and x1
    // gives the eight cube corners.
    const float* row00 = m_Table.data() + Offset(0, y0, z0);
    const float* row10 = m_Table.data() + Offset(0, y1, z0);
    const float* row01 = m_Table.data() + Offset(0, y0, z1);
    const float* row11 = m_Table.data() + Offset(0, y1, z1);
    // Plain linear interpolation in each axis, x first: value noise without a fade
    // curve, so the field is continuous but creased along lattice planes.
    const auto lerp = [](float a, float b, float t) { return a + t * (b - a); };
    const float y0z0 = lerp(row00[x0], row00[x1], cx.fraction);
    const float y1z0 = lerp(row10[x0], row10[x1], cx.fraction);
    const float y0z1 = lerp(row01[x0], row01[x1], cx.fraction);
    const float y1z1 = lerp(row11[x0], row11[x1], cx.fraction);
    return lerp(lerp(y0z0, y1z0, cy.fraction), lerp(y0z1, y1z1, cy.fraction), cz.fraction);
}

float Noise3D::PerlinNoise3D(float x, float y, float z) const {
    if (m_Frequency == 0 || m_Octaves <= 0)
        return 0.0f;
    const float n = static_cast<float>(m_Frequency);
    // Scaling by N turns tile units into lattice cells. Doubling per octave keeps every octave
    // periodic over one tile, because a step of one tile is a multiple of N cells, which wraps
    // back to the same cell.
    float px = x * n, py = y * n, pz = z * n;
    float sum = 0.0f, weight = 0.0f, amplitude = 0.5f;
    for (int octave = 0; octave < m_Octaves; ++octave) {
        sum += amplitude * Lattice(px, py, pz);
        weight += amplitude;
        px *= 2.0f;
        py *= 2.0f;
        pz *= 2.0f;
        amplitude *= 0.5f;
    }
    return sum / weight;
}

float Noise3D::PerlinNoise3D(int x, int y, int z) const {
    if (m_Frequency == 0 || m_Octaves <= 0)
        return 0.0f;
    // The finest octave (the coordinates as given) weighs 2^−octaves, each coarser one
    // twice as much.
    float weight = std::ldexp(1.0f, -m_Octaves);
    float sum = 0.0f, total = 0.0f;
    for (int octave = 0; octave < m_Octaves; ++octave) {
        sum +=
            weight * Value(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), static_cast<std::uint32_t>(z));
        total += weight;
        // Integer division truncates toward zero, so −3 halves to −1 and −1 to 0, unlike the
        // rounding down in the fractional lookup.
        x /= 2;
        y /= 2;
        z /= 2;
        weight *= 2.0f;
    }
    return sum / total;
}

void Noise3D::Mix(float t, const Noise3D& other) {
    m_Octaves = other.m_Octaves;
    if (other.m_Frequency != m_Frequency) {
        m_Frequency = other.m_Frequency;
        m_PowerOfTwo = other.m_PowerOfTwo;
        m_Table = other.m_Table;
        return;
    }
    // Equal frequencies mean equal table sizes, so the indices match one for one.
    for (std::size_t i = 0; i < m_Table.size(); ++i)
        m_Table[i] = (1.0f - t) * m_Table[i] + t * other.m_Table[i];
}

} // namespace velk::clouds
