// Runs every benchmark, then prints the registered ratios between benchmarks of this same run.
// The programs' main functions call RunBenchmarks (the application's after starting the toolkit).

#include "Ratios.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace nephora::bench {

std::vector<Ratio>& Ratios() {
    static std::vector<Ratio> ratios;
    return ratios;
}

namespace {

// Shows results as usual and keeps each benchmark's real time per iteration (ns).
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

} // namespace
} // namespace nephora::bench

int nephora::bench::RunBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    nephora::bench::CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    for (const auto& ratio : nephora::bench::Ratios()) {
        const auto numerator = reporter.times.find(ratio.numerator);
        const auto denominator = reporter.times.find(ratio.denominator);
        if (numerator == reporter.times.end() || denominator == reporter.times.end() || denominator->second <= 0)
            continue; // filtered out of this run
        const double value = numerator->second / denominator->second;
        const bool met = ratio.op == "<=" ? value <= ratio.limit : value >= ratio.limit;
        std::printf("ratio %s %.3f target %s %g%s\n", ratio.name.c_str(), value, ratio.op.c_str(), ratio.limit,
                    met ? "" : "  (missed)");
    }
    return 0;
}
