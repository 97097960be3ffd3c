// The cellular automaton's speed: one bit-parallel march step of a 512×512×32 grid against the
// plainest possible data movement (copying its five bit planes once) and against the cell-by-cell
// reference, and the cost per cell of a whole generation (noise, seeding, 20 steps) across sizes.

#include "PerCellScaling.h"
#include "Ratios.h"

#include "../../tests/clouds/NaiveCloudMarch.h"
#include "clouds/CellularCloudGrid.h"
#include "clouds/CellularCloudNode.h"
#include "math/RandomNumberGenerator.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using velk::clouds::CellularCloudGrid;
using velk::clouds::CellularCloudNode;
using Plane = CellularCloudGrid::Plane;

class BenchGrid : public CellularCloudGrid {
public:
    void Recalculate() override {}
    void ChangedGrid() override {}
};

// A 512×512×32 grid with wrap, its states scrambled (a twentieth of the cells active), so that the
// step does real work everywhere.
std::unique_ptr<BenchGrid> MakeGrid() {
    auto grid = std::make_unique<BenchGrid>();
    grid->Init(nullptr, nullptr, nullptr, nullptr, 512, 512, 32);
    velk::math::RandomNumberGenerator random;
    random.Seed(5);
    for (Plane plane : {Plane::Eligible, Plane::Humidity, Plane::Cloud, Plane::Activation})
        for (std::uint32_t& word : grid->GetPlaneWords(plane))
            for (int bit = 0; bit < 32; ++bit)
                if (random.FRand(0.0f, 1.0f) < (plane == Plane::Activation ? 0.05f : 0.5f))
                    word |= 1u << bit;
    return grid;
}

void March512(benchmark::State& state) {
    auto grid = MakeGrid();
    for (auto _ : state) {
        grid->March();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(March512)->Name("clouds/march/512x512x32")->Unit(benchmark::kMicrosecond);

void CopyPlanes512(benchmark::State& state) {
    const std::size_t bytes = 5 * std::size_t{512} * 512 * 32 / 8;
    std::vector<char> source(bytes, 1), target(bytes, 0);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(CopyPlanes512)->Name("baseline/memcpy_planes/512x512x32")->Unit(benchmark::kMicrosecond);

void NaiveMarch512(benchmark::State& state) {
    auto grid = MakeGrid();
    velk::clouds::reference::Planes planes = velk::clouds::reference::CopyPlanes(*grid);
    velk::clouds::reference::NaiveMarch naive(planes, velk::clouds::reference::RulesOf(*grid));
    velk::math::RandomNumberGenerator random;
    // The reference must compute the same step, or the ratio means nothing.
    naive.Step(random);
    grid->March();
    const velk::clouds::reference::Planes fast = velk::clouds::reference::CopyPlanes(*grid);
    if (fast.eligible != planes.eligible || fast.humidity != planes.humidity || fast.cloud != planes.cloud ||
        fast.activation != planes.activation || fast.adjacency != planes.adjacency) {
        state.SkipWithError("the cell-by-cell step differs from March()");
        return;
    }
    for (auto _ : state) {
        naive.Step(random);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(NaiveMarch512)->Name("clouds/march_naive/512x512x32")->Unit(benchmark::kMicrosecond);

// Generate() of a cloud node; the reported time is per cell (manual time divided by the cells).
void GeneratePerCell(benchmark::State& state) {
    const auto width = static_cast<unsigned>(state.range(0));
    const auto height = static_cast<unsigned>(state.range(1));
    velk::base::SmartPtr<CellularCloudNode> cloud(new CellularCloudNode);
    cloud->SetGridWidth(width);
    cloud->SetGridLength(width);
    cloud->SetGridHeight(height);
    cloud->SetNoiseScale(32);
    cloud->SetMarchSteps(20);
    cloud->SetActivation(0.01f);
    const double cells = double(width) * width * height;
    for (auto _ : state) {
        cloud->SetRecalculate(true);
        const auto start = std::chrono::steady_clock::now();
        cloud->Generate();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count() / cells);
    }
}
[[maybe_unused]] const bool registeredGeneratePerCell = nephora::bench::RegisterPerCellScaling(
    "clouds/generate_per_cell", "generate_per_cell", GeneratePerCell, {20, 8, 3, 2});

} // namespace

NEPHORA_RATIO("march_vs_memcpy", "clouds/march/512x512x32", "baseline/memcpy_planes/512x512x32", "<=", 4.0);
NEPHORA_RATIO("march_vs_naive", "clouds/march_naive/512x512x32", "clouds/march/512x512x32", ">=", 30.0);
