// Speed of the seeded generator and of the noise lookup, each against a plain baseline
// timed in the same iteration, so that the reported ratio_to_baseline counter (not the
// absolute time, which depends on the machine) tells the story:
// - FRand against std::minstd_rand, the same engine in the standard library with the
//   same conversion to float: the ratio is the cost of our arithmetic and indirection.
// - PerlinNoise3D over a block of grid cells, sampled as the cloud automaton does, against
//   one plain trilinear lookup per cell: the ratio divided by the octave count is the
//   cost of one octave in plain lookups.

#include <benchmark/benchmark.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "clouds/Noise3D.h"
#include "math/RandomNumberGenerator.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs subject and baseline once per iteration; the iteration time is the subject's.
template <class Subject, class Baseline>
void CompareWithBaseline(benchmark::State& state, Subject subject, Baseline baseline) {
    double subjectSeconds = 0, baselineSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(subject());
        const auto middle = Clock::now();
        benchmark::DoNotOptimize(baseline());
        const auto end = Clock::now();
        const double seconds = std::chrono::duration<double>(middle - start).count();
        subjectSeconds += seconds;
        baselineSeconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(seconds);
    }
    state.counters["ratio_to_baseline"] = subjectSeconds / baselineSeconds;
}

constexpr int kDraws = 1 << 16;

void BM_FRandVsMinstd(benchmark::State& state) {
    velk::math::RandomNumberGenerator generator;
    generator.Seed(12345);
    std::minstd_rand reference(12345);
    CompareWithBaseline(
        state,
        [&] {
            float sum = 0;
            for (int i = 0; i < kDraws; ++i)
                sum += generator.FRand(0, 1);
            return sum;
        },
        [&] {
            float sum = 0;
            for (int i = 0; i < kDraws; ++i)
                sum += static_cast<float>(reference() - 1) * 0x1p-31f;
            return sum;
        });
    state.SetItemsProcessed(state.iterations() * kDraws);
}
BENCHMARK(BM_FRandVsMinstd)->UseManualTime();

// The cells of a 64 × 64 × 8 block of the cloud grid, x fastest, at a noise step of
// 1/64 of a tile per cell.
struct Block {
    static constexpr int kWidth = 64, kLength = 64, kHeight = 8;
    static constexpr float kStep = 1.0f / 64;
    static constexpr int kCells = kWidth * kLength * kHeight;
};

// One trilinear lookup of a power-of-two table per point, written plainly: the least
// work a lattice noise lookup can do.
float PlainTrilinear(const std::vector<float>& table, std::uint32_t n, float x, float y, float z) {
    const std::uint32_t mask = n - 1;
    const float px = x * n, py = y * n, pz = z * n;
    const float fx = std::floor(px), fy = std::floor(py), fz = std::floor(pz);
    const auto ix = static_cast<std::uint32_t>(fx), iy = static_cast<std::uint32_t>(fy),
               iz = static_cast<std::uint32_t>(fz);
    const float tx = px - fx, ty = py - fy, tz = pz - fz;
    const auto at = [&](std::uint32_t i, std::uint32_t j, std::uint32_t k) {
        return table[(i & mask) + n * ((j & mask) + n * (k & mask))];
    };
    const auto lerp = [](float a, float b, float t) { return a + t * (b - a); };
    const auto plane = [&](std::uint32_t k) {
        return lerp(lerp(at(ix, iy, k), at(ix + 1, iy, k), tx), lerp(at(ix, iy + 1, k), at(ix + 1, iy + 1, k), tx), ty);
    };
    return lerp(plane(iz), plane(iz + 1), tz);
}

void BM_NoiseVsPlainTrilinear(benchmark::State& state) {
    const auto frequency = static_cast<unsigned>(state.range(0));
    const auto octaves = static_cast<int>(state.range(1));
    velk::clouds::Noise3D noise;
    noise.SetNoiseFrequency(frequency, 7, octaves);
    // The baseline's table: any values of the same size (a power of two is assumed).
    const std::uint32_t n = std::bit_floor(frequency);
    std::vector<float> table(std::size_t{n} * n * n, 0.5f);
    CompareWithBaseline(
        state,
        [&] {
            float sum = 0;
            for (int z = 0; z < Block::kHeight; ++z)
                for (int y = 0; y < Block::kLength; ++y)
                    for (int x = 0; x < Block::kWidth; ++x)
                        sum += noise.PerlinNoise3D(x * Block::kStep, y * Block::kStep, z * Block::kStep);
            return sum;
        },
        [&] {
            float sum = 0;
            for (int z = 0; z < Block::kHeight; ++z)
                for (int y = 0; y < Block::kLength; ++y)
                    for (int x = 0; x < Block::kWidth; ++x)
                        sum += PlainTrilinear(table, n, x * Block::kStep, y * Block::kStep, z * Block::kStep);
            return sum;
        });
    state.SetItemsProcessed(state.iterations() * Block::kCells);
}
// The cloud node's default lattice (32, 5 octaves), one octave, and a lattice that is
// not a power of two (the % path).
BENCHMARK(BM_NoiseVsPlainTrilinear)->Args({32, 5})->Args({32, 1})->Args({24, 5})->UseManualTime();

} // namespace
