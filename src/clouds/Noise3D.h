#pragma once

// Three-dimensional tileable value noise: an N×N×N lattice of values uniform in
// [0, 1) drawn from a seed, interpolated trilinearly and summed over octaves that
// double the frequency and halve the amplitude. Reproducible: the same frequency and
// seed give the same table, whatever other noise was built in between.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "clouds/NoiseInterface.h"

namespace velk::math {
class RandomNumberGenerator;
}

namespace velk::clouds {

class Noise3D : public NoiseInterface {
public:
    void SetNoiseFrequency(unsigned frequency, int seed, int octaves) override;
    unsigned GetNoiseFrequency() const { return m_Frequency; }

    // Weighted sum over the octaves of the table values at (x, y, z), (x/2, y/2, z/2),
    // … (integer halving), the coarsest octave weighing most: a weighted average in
    // [0, 1]. 0 before the lattice is set or with no octaves.
    float PerlinNoise3D(int x, int y, int z) const override;
    // The octave sum at (x, y, z) in tile units, in [0, 1]; the field repeats every 1
    // along each axis. 0 before the lattice is set or with no octaves.
    float PerlinNoise3D(float x, float y, float z) const override;
    // A 3D noise has no 2D field.
    float PerlinNoise2D(int, int) const override { return 0.0f; }
    float PerlinNoise2D(float, float) const override { return 0.0f; }

    // Move every lattice value a fraction t of the way toward the other noise's
    // (t = 0 keeps this noise, t = 1 copies the other), taking its octave count. The
    // cloud animation blends between noises of one frequency; a noise of another
    // frequency has no matching lattice, so it is copied outright.
    void Mix(float t, const Noise3D& other);

private:
    // The generator shared by all 3D noises, used only while a table is filled.
    static math::RandomNumberGenerator& SharedGenerator();

    // Lattice index reduced modulo N as an unsigned 32-bit value (a bit mask for a
    // power-of-two N, the common case, which gives the same result).
    std::uint32_t Wrap(std::uint32_t index) const {
        return m_PowerOfTwo ? (index & (m_Frequency - 1)) : (index % m_Frequency);
    }
    float Value(std::uint32_t x, std::uint32_t y, std::uint32_t z) const {
        return m_Table[Offset(Wrap(x), Wrap(y), Wrap(z))];
    }
    // Table position of wrapped indices.
    std::size_t Offset(std::uint32_t x, std::uint32_t y, std::uint32_t z) const {
        const std::size_t n = m_Frequency;
        return x + n * (y + n * z);
    }
    // Trilinear interpolation of the table at lattice coordinates p.
    float Lattice(float px, float py, float pz) const;

    unsigned m_Frequency = 0;
    // frequency³ values, x fastest: (x, y, z) at x + N·(y + N·z).
    std::vector<float> m_Table;
    int m_Octaves = 0;
    bool m_PowerOfTwo = false;
};

} // namespace velk::clouds
