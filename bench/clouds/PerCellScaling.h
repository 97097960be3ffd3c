#pragma once

#include "Ratios.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>

namespace nephora::bench {

// The cost per cell of a cloud operation must stay flat across grid sizes. Registers `function`
// (manual time: seconds per cell, Args {width, height}) as "<family>/<size>" at 64x64x8,
// 128x128x16, 256x256x32 and 512x512x32 with the given fixed iteration counts, and the ratios
// "<ratioPrefix>_<size>_vs_64x64x8" for the larger sizes and "<ratioPrefix>_64x64x8_vs_512x512x32",
// each at most 1.5.
inline bool RegisterPerCellScaling(const std::string& family, const std::string& ratioPrefix,
                                   void (*function)(benchmark::State&), const std::array<int, 4>& iterations) {
    struct Size {
        const char* name;
        int width;
        int height;
    };
    constexpr std::array<Size, 4> Sizes{
        {{"64x64x8", 64, 8}, {"128x128x16", 128, 16}, {"256x256x32", 256, 32}, {"512x512x32", 512, 32}}};
    std::array<std::string, 4> names;
    for (std::size_t i = 0; i < Sizes.size(); ++i) {
        const Size& size = Sizes[i];
        benchmark::RegisterBenchmark((family + "/" + size.name).c_str(), function)
            ->Args({size.width, size.height})
            ->Iterations(iterations[i])
            ->UseManualTime()
            ->Unit(benchmark::kNanosecond);
        // Google Benchmark appends the arguments, the fixed iteration count and the manual timing.
        names[i] = family + "/" + size.name + "/" + std::to_string(size.width) + "/" + std::to_string(size.height) +
                   "/iterations:" + std::to_string(iterations[i]) + "/manual_time";
    }
    for (std::size_t i = 1; i < Sizes.size(); ++i)
        RegisterRatio({ratioPrefix + "_" + Sizes[i].name + "_vs_64x64x8", names[i], names[0], "<=", 1.5});
    RegisterRatio({ratioPrefix + "_64x64x8_vs_512x512x32", names[0], names[3], "<=", 1.5});
    return true;
}

} // namespace nephora::bench
