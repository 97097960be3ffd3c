#include "math/RandomNumberGenerator.h"

#include "math/Angles.h"
#include "math/ScalarFunctions.h"

namespace velk::math {

std::int32_t RandomNumberGenerator::Engine::Next() {
    // Schrage: with m = a·q + r and r < q, a·v ≡ a·(v mod q) − r·(v div q) (mod m), and
    // both products stay below 2³¹. The identity holds for truncating division, so a
    // negative value (from a negative seed) steps exactly like its positive residue.
    constexpr std::int32_t kMultiplier = 48271;
    constexpr std::int32_t kQuotient = kModulus / kMultiplier;  // 44488
    constexpr std::int32_t kRemainder = kModulus % kMultiplier; // 3399
    value = kMultiplier * (value % kQuotient) - kRemainder * (value / kQuotient);
    // Bring the result into 1 … m − 1. The residue 0 cannot be brought there: it lands
    // on m itself, and m (≡ 0) steps to m again for ever.
    if (value <= 0)
        value += kModulus;
    return value;
}

RandomNumberGenerator::RandomNumberGenerator() : m_Engine(std::make_unique<Engine>()) {}

RandomNumberGenerator::RandomNumberGenerator(const RandomNumberGenerator& other)
    : m_Engine(std::make_unique<Engine>(*other.m_Engine)) {}

RandomNumberGenerator& RandomNumberGenerator::operator=(const RandomNumberGenerator& other) {
    *m_Engine = *other.m_Engine;
    return *this;
}

RandomNumberGenerator::~RandomNumberGenerator() = default;

void RandomNumberGenerator::Seed(int s) { m_Engine->value = s % Engine::kModulus; }

float RandomNumberGenerator::NextUnit() {
    // value − 1 < 2³¹ converts to float with one rounding; the power-of-two scale is exact.
    return static_cast<float>(m_Engine->Next() - 1) * 0x1p-31f;
}

float RandomNumberGenerator::FRand(float a, float b) { return a + (b - a) * NextUnit(); }

void RandomNumberGenerator::RandomAngle(float& azimuth, float& elevation) {
    // Uniform on the sphere: uniform azimuth, and the sine of the elevation (the z of
    // the point) uniform in [−1, 1].
    azimuth = TwoPi * NextUnit();
    elevation = std::asin(2.0f * NextUnit() - 1.0f);
}

void RandomNumberGenerator::RandomDirection(float& x, float& y, float& z) {
    float azimuth, elevation;
    RandomAngle(azimuth, elevation);
    const float horizontal = Cosine(elevation);
    x = Sine(azimuth) * horizontal;
    y = Cosine(azimuth) * horizontal;
    z = Sine(elevation);
}

} // namespace velk::math
