// The cost of the atmospheric model: one sky colour against the per-step work it is made of, the
// lookup table's build, and the fast-sky textures against as many plain sky colours, measured in
// the same run.

#include "sky/Sky.h"
#include "sky/TextureGenerator.h"

#include "Ratios.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using velk::sky::float4;
using velk::sky::Sky;

// The default sky at noon, its lookup table built, so that only the queries are timed.
Sky& NoonSky() {
    static Sky sky = [] {
        Sky s;
        s.TimeStep(0.0f);
        s.RemakeSkyLookupTable();
        return s;
    }();
    return sky;
}

// Directions over the upper hemisphere, as the generators make them.
std::vector<float4> SkyDirections() {
    std::vector<float4> directions;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            const float a = 6.2831855f * static_cast<float>(j) / 8.0f;
            const float e = 1.5f * static_cast<float>(i) / 8.0f + 0.01f;
            directions.push_back(velk::sky::DirectionFromSunAngles(a, e));
        }
    return directions;
}

void ColourFromBlack(benchmark::State& state) {
    Sky& sky = NoonSky();
    sky.SetSteps(6);
    sky.RemakeSkyLookupTable();
    const std::vector<float4> directions = SkyDirections();
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sky.GetColourFromBlack(directions[k], 0.1f));
        k = (k + 1) % directions.size();
    }
}
BENCHMARK(ColourFromBlack)->Name("sky/colour_from_black_steps6");

// Where the colour march samples the air: for each direction, its Steps points (altitude, and the
// sun's elevation seen from there), as GetColour places them.
struct ProfileSample {
    float altitude;     // km
    float sunElevation; // radians, above the local horizontal
};

std::vector<ProfileSample> MarchSamples(Sky& sky, const std::vector<float4>& directions, float eyeAltitude) {
    std::vector<ProfileSample> samples;
    const float radius = sky.GetPlanetRadius();
    const float4 sun = sky.GetDirectionToSun();
    for (const float4& d : directions) {
        const float length = sky.GetDistanceToSpace(std::asin(d.z), eyeAltitude);
        const int steps = sky.GetSteps();
        for (int i = 0; i < steps; ++i) {
            const float t = length * (static_cast<float>(steps - i) - 0.5f) / static_cast<float>(steps);
            const float x = d.x * t, y = d.y * t, z = eyeAltitude + d.z * t + radius;
            const float r = std::sqrt(x * x + y * y + z * z);
            samples.push_back({r - radius, std::asin((x * sun.x + y * sun.y + z * sun.z) / r)});
        }
    }
    return samples;
}

// What the march cannot do without, at the very points it visits: the density and ozone profiles
// and one bilinear read of the lookup table, six times (one colour's worth).
void SixProfileSamples(benchmark::State& state) {
    Sky& sky = NoonSky();
    sky.SetSteps(6);
    sky.RemakeSkyLookupTable();
    const std::vector<ProfileSample> samples = MarchSamples(sky, SkyDirections(), 0.1f);
    std::size_t k = 0;
    for (auto _ : state) {
        for (int i = 0; i < 6; ++i) {
            const ProfileSample& sample = samples[k];
            float opticalLength, visibility, ozoneLength;
            benchmark::DoNotOptimize(sky.GetDensityAtAltitude(sample.altitude));
            benchmark::DoNotOptimize(sky.GetOzoneAtAltitude(sample.altitude));
            sky.Lookup(sample.sunElevation, sample.altitude, opticalLength, visibility, ozoneLength);
            benchmark::DoNotOptimize(opticalLength + visibility + ozoneLength);
            k = (k + 1) % samples.size();
        }
    }
}
BENCHMARK(SixProfileSamples)->Name("baseline/six_profile_samples");

void LookupTableBuild(benchmark::State& state) {
    Sky sky;
    for (auto _ : state)
        sky.MakeSkyLookupTable();
}
BENCHMARK(LookupTableBuild)->Name("sky/lookup_table_build")->Unit(benchmark::kMillisecond);

// The fast sky's 128 × 128 in-scatter table against the same number of sky colours: both march
// Steps samples per texel, so the table must cost no more than the colours it replaces.
constexpr int kFastSkySize = 128;

void FastSky128(benchmark::State& state) {
    Sky& sky = NoonSky();
    sky.SetSteps(6);
    sky.RemakeSkyLookupTable();
    std::vector<float4> texels(kFastSkySize * kFastSkySize);
    for (auto _ : state) {
        velk::sky::TextureGenerator::Make2DFastSky(&sky, kFastSkySize, kFastSkySize, texels.data(),
                                                   velk::sky::TextureGenerator::RGBA, 1.0f, 0.0f, 0, 0, false, 16,
                                                   0.0f);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(FastSky128)->Name("sky/fast_sky_128x128")->Unit(benchmark::kMillisecond);

void ColourFromBlack16384(benchmark::State& state) {
    Sky& sky = NoonSky();
    sky.SetSteps(6);
    sky.RemakeSkyLookupTable();
    std::vector<float4> directions;
    for (int i = 0; i < kFastSkySize; ++i) {
        const float y = 2.0f * static_cast<float>(i) / (kFastSkySize - 1) - 1.0f;
        const float e = std::asin(-y);
        for (int j = 0; j < kFastSkySize; ++j) {
            const float a = 6.2831855f * static_cast<float>(j) / kFastSkySize;
            directions.push_back(velk::sky::DirectionFromSunAngles(a, e));
        }
    }
    for (auto _ : state)
        for (const float4& d : directions)
            benchmark::DoNotOptimize(sky.GetColourFromBlack(d, 0.0f));
}
BENCHMARK(ColourFromBlack16384)->Name("baseline/colour_from_black_x16384")->Unit(benchmark::kMillisecond);

// The renderer's 1D fast sky, whole: 64 texels.
void SuperFastSky64(benchmark::State& state) {
    Sky& sky = NoonSky();
    sky.SetSteps(6);
    sky.RemakeSkyLookupTable();
    std::vector<float4> texels(64);
    for (auto _ : state) {
        velk::sky::TextureGenerator::Make1DSuperFastSky(&sky, 64, texels.data(), velk::sky::TextureGenerator::RGBA,
                                                        1.0f, 0.0f, 0, 0, false, 16, 0.0f);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(SuperFastSky64)->Name("sky/super_fast_sky_64")->Unit(benchmark::kMicrosecond);

// What the view fills when the sky changes, the 2D fast sky and the ground light, for a sun that
// has just moved (so the ground's irradiance is worked out anew): with the ground on against off.
template <bool Ground> void SkyTexturesAfterASunMove(benchmark::State& state) {
    Sky sky;
    sky.SetSteps(6);
    sky.SetGround(Ground);
    sky.TimeStep(0.0f);
    sky.RemakeSkyLookupTable();
    std::vector<float4> fastSky(kFastSkySize * kFastSkySize), ground(kFastSkySize);
    float hour = 12.0f;
    for (auto _ : state) {
        hour = hour == 12.0f ? 12.01f : 12.0f;
        sky.SetHourOfTheDay(hour);
        velk::sky::TextureGenerator::Make2DFastSky(&sky, kFastSkySize, kFastSkySize, fastSky.data(),
                                                   velk::sky::TextureGenerator::RGBA, 1.0f, 0.0f, 0, 0, false, 16,
                                                   0.0f);
        velk::sky::TextureGenerator::Make1DGroundLight(&sky, kFastSkySize, ground.data(),
                                                       velk::sky::TextureGenerator::RGBA, 1.0f, 0.0f, false);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(SkyTexturesAfterASunMove<false>)->Name("sky/sky_textures_ground_off")->Unit(benchmark::kMillisecond);
BENCHMARK(SkyTexturesAfterASunMove<true>)->Name("sky/sky_textures_ground_on")->Unit(benchmark::kMillisecond);

} // namespace

NEPHORA_RATIO("ground_vs_sky_texture", "sky/sky_textures_ground_on", "sky/sky_textures_ground_off", "<=", 1.2);
NEPHORA_RATIO("fastsky_vs_colour", "sky/fast_sky_128x128", "baseline/colour_from_black_x16384", "<=", 1.5);
NEPHORA_RATIO("colour_vs_steps", "sky/colour_from_black_steps6", "baseline/six_profile_samples", "<=", 2.5);
