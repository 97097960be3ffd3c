// The quicklight's speed: a whole quicklight relight of a 256×256×32 cloud with the sun overhead
// against the plainest loop doing the same number of exponentials (two for each of the two light
// grids, per cell), and the cost per cell of a quicklight relight across sizes.

#include "PerCellScaling.h"
#include "Ratios.h"

#include "clouds/CellularCloudNode.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

using velk::clouds::CellularCloudNode;
using velk::math::Vector3;

// A generated cloud of width × width × height cells, as the generation benchmark grows it.
velk::base::SmartPtr<CellularCloudNode> MakeCloud(unsigned width, unsigned height) {
    velk::base::SmartPtr<CellularCloudNode> cloud(new CellularCloudNode);
    cloud->SetGridWidth(width);
    cloud->SetGridLength(width);
    cloud->SetGridHeight(height);
    cloud->SetNoiseScale(32);
    cloud->SetMarchSteps(20);
    cloud->SetActivation(0.01f);
    cloud->SetQuicklight(true);
    cloud->Generate();
    return cloud;
}

void QuicklightOverhead256(benchmark::State& state) {
    auto cloud = MakeCloud(256, 32);
    const Vector3 overhead(0.0f, 0.0f, 1.0f);
    for (auto _ : state) {
        cloud->SetRelight(true);
        benchmark::DoNotOptimize(cloud->ReLight(overhead));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(QuicklightOverhead256)->Name("clouds/quicklight/256x256x32")->Unit(benchmark::kMillisecond);

// Four expf per cell of the same grid, each on a depth that changes from cell to cell so that none
// can be hoisted, results stored as bytes like the light grids.
void FourExpPerCell256(benchmark::State& state) {
    const std::size_t cells = std::size_t{256} * 256 * 32;
    std::vector<unsigned char> first(cells), second(cells);
    const float extinction = 0.005f, thinExtinction = 0.005f / 12.566371f, step = 37.5f;
    for (auto _ : state) {
        for (std::size_t n = 0; n < cells; ++n) {
            const float depth = static_cast<float>(n & 31) * step;
            const float a = std::exp(-extinction * depth), b = std::exp(-thinExtinction * depth);
            const float c = std::exp(-extinction * (depth + step)), d = std::exp(-thinExtinction * (depth + step));
            first[n] = static_cast<unsigned char>(255.0f * 0.5f * (a + b));
            second[n] = static_cast<unsigned char>(255.0f * 0.5f * (c + d));
        }
        benchmark::DoNotOptimize(first.data());
        benchmark::DoNotOptimize(second.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(FourExpPerCell256)->Name("baseline/four_expf_per_cell/256x256x32")->Unit(benchmark::kMillisecond);

// A quicklight relight with the sun overhead; the reported time is per cell. Overhead, both light
// grids have the cloud grid's own dimensions, so every size marches the same cells per cloud cell
// (an oblique sun sizes the direct grid by the dimension rule, which shrinks large grids more).
void QuicklightPerCell(benchmark::State& state) {
    const auto width = static_cast<unsigned>(state.range(0));
    const auto height = static_cast<unsigned>(state.range(1));
    auto cloud = MakeCloud(width, height);
    const Vector3 sun(0.0f, 0.0f, 1.0f);
    const double cells = double(width) * width * height;
    for (auto _ : state) {
        cloud->SetRelight(true);
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(cloud->ReLight(sun));
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count() / cells);
    }
}
[[maybe_unused]] const bool registeredQuicklightPerCell = nephora::bench::RegisterPerCellScaling(
    "clouds/quicklight_per_cell", "quicklight_per_cell", QuicklightPerCell, {50, 20, 5, 3});

} // namespace

NEPHORA_RATIO("quicklight_vs_exp", "clouds/quicklight/256x256x32", "baseline/four_expf_per_cell/256x256x32", "<=", 2.0);
