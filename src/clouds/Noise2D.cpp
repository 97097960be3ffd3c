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
    octaves_ = octaves;
    frequency_ = frequency;
    powerOfTwo_ = std::has_single_bit(frequency);
    math::RandomNumberGenerator& generator = SharedGenerator();
    generator.Seed(seed);
    const std::size_t n = frequency;
    table_.resize(n * n);
    for (float& value : table_) value = generator.FRand(0.0f, 1.0f);
}

float Noise2D::Lattice(float px, float py) const {
    const LatticeCoordinate cx(px), cy(py);
    // Wrap each of the four indices once, not once per corner.
    const std::uint32_t x0 = Wrap(cx.index), x1 = Wrap(cx.index + 1);
    const float* row0 = table_.data() + Offset(0, Wrap(cy.index));
    const float* row1 = table_.data() + Offset(0, Wrap(cy.index + 1));
    // Plain linear interpolation in each axis, x first (no fade curve).
    const auto lerp = [](float a, float b, float t) { return a + t * (b - a); };
    return lerp(lerp(row0[x0], row0[x1], cx.fraction), lerp(row1[x0], row1[x1], cx.fraction), cy.fraction);
}

float Noise2D::PerlinNoise2D(float x, float y) const {
    if (frequency_ == 0 || octaves_ <= 0) return 0.0f;
    const float n = static_cast<float>(frequency_);
    float px = x * n, py = y * n;
    float sum = 0.0f, weight = 0.0f, amplitude = 0.5f;
    for (int octave = 0; octave < octaves_; ++octave) {
        sum += amplitude * Lattice(px, py);
        weight += amplitude;
        px *= 2.0f;
        py *= 2.0f;
        amplitude *= 0.5f;
    }
    return sum / weight;
}

float Noise2D::PerlinNoise2D(int x, int y) const {
    if (frequency_ == 0 || octaves_ <= 0) return 0.0f;
    // The finest octave (the coordinates as given) weighs 2^−octaves, each coarser one
    // twice as much.
    float weight = std::ldexp(1.0f, -octaves_);
    float sum = 0.0f, total = 0.0f;
    for (int octave = 0; octave < octaves_; ++octave) {
        sum += weight * Value(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
        total += weight;
        x /= 2;
        y /= 2;
        weight *= 2.0f;
    }
    return sum / total;
}

void Noise2D::Mix(float t, const Noise2D& other) {
    octaves_ = other.octaves_;
    if (other.frequency_ != frequency_) {
        frequency_ = other.frequency_;
        powerOfTwo_ = other.powerOfTwo_;
        table_ = other.table_;
        return;
    }
    for (std::size_t i = 0; i < table_.size(); ++i) table_[i] = (1.0f - t) * table_[i] + t * other.table_[i];
}

}  // namespace velk::clouds
