// The price of reflection: setting and getting a property through the export table's typed call
// wrappers, against the direct member call measured in the same run.

#include "graph/exporttable/ExportTable.h"
#include "graph/exporttable/Publication.h"
#include "graph/meta/Node.h"
#include "graph/meta/PropertyDeclaration.h"

#include "Ratios.h"

#include <benchmark/benchmark.h>

namespace velk::bench {

// One ranged float property, Humidity, defaulting to 0.4 within 0 to 1; the same list is expanded
// in the class and in its publication, so the two cannot drift apart.
#define VELK_BENCH_SAMPLE_PROPERTIES(CATEGORY, RANGED, PLAIN)                                                          \
    RANGED(float, Humidity, 336, Definition, 0.4f, 0.0f, 1.0f, NoHook, , "Humidity coefficient")

class Sample : public graph::meta::Node {
    VELK_DECLARE_PROPERTIES(VELK_BENCH_SAMPLE_PROPERTIES)
};

} // namespace velk::bench

// Publishing Sample under its full name, with Node as base, is what lets ReflectedSetGet find
// "velk::bench::Sample" in the export table.
VELK_PUBLISH_CLASS(velk::bench::Sample) {
    publish.Base<velk::graph::meta::Node>();
    VELK_PUBLISH_PROPERTIES(velk::bench::Sample, VELK_BENCH_SAMPLE_PROPERTIES)
}

namespace {

using velk::graph::exporttable::ExportTable;

void DirectSetGet(benchmark::State& state) {
    velk::bench::Sample sample;
    float value = 0.0f;
    for (auto _ : state) {
        sample.SetHumidity(value);
        // Adding 1e-7f feeds each read into the next write, so the set and get cannot be folded
        // away across iterations.
        value = sample.GetHumidity() + 1e-7f;
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(DirectSetGet)->Name("baseline/direct_set_get");

void ReflectedSetGet(benchmark::State& state) {
    velk::bench::Sample sample;
    const auto& property =
        ExportTable::GetSingletonInstance().GetClass("velk::bench::Sample")->properties.at("Humidity");
    float value = 0.0f;
    for (auto _ : state) {
        // The setter takes its arguments as a span of std::any, so boxing the float each iteration
        // is part of the measured cost.
        const std::any argument = value;
        property.setter->Invoke(&sample, std::span<const std::any>(&argument, 1));
        value = std::any_cast<float>(property.getter->ExecuteThisCall(&sample)) + 1e-7f;
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(ReflectedSetGet)->Name("reflected_set_get");

} // namespace
// The reflected pair may cost at most 100 times the direct pair; both names must match the Name()
// strings given to the benchmarks.
NEPHORA_RATIO("reflected_vs_direct", "reflected_set_get", "baseline/direct_set_get", "<=", 100.0);
