#pragma once

#include <string>
#include <vector>

// Ratios between two benchmarks of the same run, printed after all benchmarks as
//   ratio NAME VALUE target OP LIMIT
// NAME's value is numerator time / denominator time (real time per iteration).
namespace nephora::bench {

struct Ratio {
    std::string name;
    std::string numerator;   // benchmark name
    std::string denominator; // benchmark name
    std::string op;          // "<=" or ">="
    double limit;
};

std::vector<Ratio>& Ratios();

// Runs the benchmarks the arguments select and prints the registered ratios; the exit status.
int RunBenchmarks(int argc, char** argv);

inline bool RegisterRatio(Ratio ratio) {
    Ratios().push_back(std::move(ratio));
    return true;
}

} // namespace nephora::bench

#define NEPHORA_BENCH_CONCAT2(a, b) a##b
#define NEPHORA_BENCH_CONCAT(a, b) NEPHORA_BENCH_CONCAT2(a, b)
// NEPHORA_RATIO("march_vs_memcpy", "march/512x512x32", "baseline/memcpy_planes", "<=", 4.0)
#define NEPHORA_RATIO(name, numerator, denominator, op, limit)                                                         \
    [[maybe_unused]] static const bool NEPHORA_BENCH_CONCAT(nephoraRatio, __LINE__) =                                  \
        ::nephora::bench::RegisterRatio({name, numerator, denominator, op, limit})
