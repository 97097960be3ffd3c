#pragma once

// Two-dimensional tileable value noise: an N×N lattice of values uniform in [0, 1)
// drawn from a seed, interpolated bilinearly and summed over octaves that double the
// frequency and halve the amplitude. Reproducible: the same frequency and seed give the
// same table, whatever other noise was built in between.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "clouds/NoiseInterface.h"

namespace velk::math {
class RandomNumberGenerator;
}

namespace velk::clouds {

class Noise2D : public NoiseInterface {
public:
    void SetNoiseFrequency(unsigned frequency, int seed, int octaves) override;
    unsigned GetNoiseFrequency() const { return m_Frequency; }

    // A 2D noise has no 3D field.
    float PerlinNoise3D(int, int, int) const override { return 0.0f; }
    float PerlinNoise3D(float, float, float) const override { return 0.0f; }
    // Weighted sum over the octaves of the table values at (x, y), (x/2, y/2), …
    // (integer halving), the coarsest octave weighing most: a weighted average in
    // [0, 1]. 0 before the lattice is set or with no octaves.
    float PerlinNoise2D(int x, int y) const override;
    // The octave sum at (x, y) in tile units, in [0, 1]; the field repeats every 1
    // along each axis. 0 before the lattice is set or with no octaves.
    float PerlinNoise2D(float x, float y) const override;

    // Move every lattice value a fraction t of the way toward the other noise's
    // (t = 0 keeps this noise, t = 1 copies the other), taking its octave count; a
    // noise of another frequency has no matching lattice, so it is copied outright.
    void Mix(float t, const Noise2D& other);

private:
    // The generator shared by all 2D noises, used only while a table is filled.
    static math::RandomNumberGenerator& SharedGenerator();

    // Lattice index reduced modulo N as an unsigned 32-bit value (a bit mask for a
    // power-of-two N, the common case, which gives the same result).
    std::uint32_t Wrap(std::uint32_t index) const {
        return m_PowerOfTwo ? (index & (m_Frequency - 1)) : (index % m_Frequency);
    }
    float Value(std::uint32_t x, std::uint32_t y) const { return m_Table[Offset(Wrap(x), Wrap(y))]; }
    // Table position of wrapped indices.
    std::size_t Offset(std::uint32_t x, std::uint32_t y) const { return x + std::size_t{m_Frequency} * y; }
    // Bilinear interpolation of the table at lattice coordinates p.
    float Lattice(float px, float py) const;

    unsigned m_Frequency = 0;
    // frequency² values, x fastest: (x, y) at x + N·y.
    std::vector<float> m_Table;
    int m_Octaves = 0;
    bool m_PowerOfTwo = false;
};

} // namespace velk::clouds
