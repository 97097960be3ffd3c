#include "math/BlueNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numeric>
#include <vector>

namespace {

constexpr unsigned Size = 64;

// The power spectrum of a size × size map (its mean removed), by the plain discrete transform.
std::vector<double> PowerSpectrum(const std::vector<float>& map, unsigned size) {
    const double mean = std::accumulate(map.begin(), map.end(), 0.0) / double(map.size());
    std::vector<std::complex<double>> rows(map.size());
    const double turn = 2.0 * 3.14159265358979323846 / size;
    for (unsigned y = 0; y < size; ++y)
        for (unsigned u = 0; u < size; ++u)
            for (unsigned x = 0; x < size; ++x)
                rows[y * size + u] += (map[y * size + x] - mean) * std::polar(1.0, -turn * u * x);
    std::vector<double> power(map.size());
    for (unsigned u = 0; u < size; ++u)
        for (unsigned v = 0; v < size; ++v) {
            std::complex<double> sum;
            for (unsigned y = 0; y < size; ++y)
                sum += rows[y * size + u] * std::polar(1.0, -turn * v * y);
            power[v * size + u] = std::norm(sum);
        }
    return power;
}

// The mean power of the frequencies whose radius (cycles per tile) lies in [low, high).
double BandPower(const std::vector<double>& power, unsigned size, double low, double high) {
    double sum = 0.0;
    int count = 0;
    for (unsigned v = 0; v < size; ++v)
        for (unsigned u = 0; u < size; ++u) {
            const double fu = std::min(u, size - u), fv = std::min(v, size - v);
            const double radius = std::hypot(fu, fv);
            if (radius >= low && radius < high) {
                sum += power[v * size + u];
                ++count;
            }
        }
    return sum / count;
}

TEST(BlueNoise, EveryThresholdOnceAndTheSameMapForTheSameSeed) {
    const std::vector<float> map = velk::math::MakeBlueNoise(Size);
    ASSERT_EQ(map.size(), Size * Size);
    std::vector<float> sorted = map;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 0; i < sorted.size(); ++i)
        ASSERT_EQ(sorted[i], float(i) / float(sorted.size())) << i;
    EXPECT_EQ(velk::math::MakeBlueNoise(Size), map);
    EXPECT_NE(velk::math::MakeBlueNoise(Size, 2), map);
    EXPECT_TRUE(velk::math::MakeBlueNoise(0).empty());
}

// Blue: little power at low frequencies (no blotches) against the high ones, where white noise has
// the same power at every frequency; and no direction: as much power along the axes as across
// them, the tile's wrap included (the transform is over the torus).
TEST(BlueNoise, PowerLiesAtHighFrequenciesInNoDirection) {
    const std::vector<double> power = PowerSpectrum(velk::math::MakeBlueNoise(Size), Size);
    const double low = BandPower(power, Size, 1.0, 6.0);
    const double high = BandPower(power, Size, 16.0, 32.0);
    EXPECT_LT(low, 0.1 * high) << "low " << low << ", high " << high;

    // Frequencies of one ring, within 15 degrees of an axis or of a diagonal.
    double axes = 0.0, diagonals = 0.0;
    int onAxes = 0, onDiagonals = 0;
    const double quarter = 3.14159265358979323846 / 2.0;
    for (unsigned v = 0; v < Size; ++v)
        for (unsigned u = 0; u < Size; ++u) {
            const double fu = std::min(u, Size - u), fv = std::min(v, Size - v);
            const double radius = std::hypot(fu, fv), angle = std::atan2(fv, fu);
            if (radius < 12.0 || radius >= 28.0)
                continue;
            if (angle < quarter / 6.0 || angle > quarter * 5.0 / 6.0) {
                axes += power[v * Size + u];
                ++onAxes;
            } else if (std::abs(angle - quarter / 2.0) < quarter / 6.0) {
                diagonals += power[v * Size + u];
                ++onDiagonals;
            }
        }
    axes /= onAxes;
    diagonals /= onDiagonals;
    EXPECT_LT(std::abs(std::log(axes / diagonals)), std::log(1.25)) << "axes " << axes << ", diagonals " << diagonals;
}

} // namespace
