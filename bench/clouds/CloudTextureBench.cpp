// The cloud texture's packing overhead: baking a lit 128×128×16 cloud into a 16-bit A4R4G4B4 volume
// texture against the plainest loop making the same four cloud lookups at the same sample points.
// The lookups are the work; the packing and the writes should add little to them.

#include "Ratios.h"

#include "clouds/CellularCloudNode.h"
#include "clouds/TextureGenerator.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using velk::clouds::CellularCloudNode;
using velk::math::Vector3;

constexpr unsigned kWidth = 128, kHeight = 16;

velk::base::SmartPtr<CellularCloudNode> MakeLitCloud() {
    velk::base::SmartPtr<CellularCloudNode> cloud(new CellularCloudNode);
    cloud->SetGridWidth(kWidth);
    cloud->SetGridLength(kWidth);
    cloud->SetGridHeight(kHeight);
    cloud->SetNoiseScale(32);
    cloud->SetMarchSteps(20);
    cloud->SetActivation(0.01f);
    cloud->SetQuicklight(true);
    cloud->Generate();
    cloud->ReLight(Vector3(0.0f, 0.6f, 0.8f));
    return cloud;
}

void CloudTexture128(benchmark::State& state) {
    auto cloud = MakeLitCloud();
    velk::clouds::TextureGenerator::SetBits(0x0F00, 0x000F, 0x00F0, 0xF000, 2);
    std::vector<unsigned char> texels(std::size_t{kWidth} * kWidth * kHeight * 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            velk::clouds::TextureGenerator::Make3DCloudTexture(cloud.get(), texels.data(), nullptr, nullptr, false));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(CloudTexture128)->Name("clouds/cloud_texture/128x128x16")->Unit(benchmark::kMillisecond);

// The four lookups of every texel at the low corner of its cell, summed so that none is dropped.
void CloudLookups128(benchmark::State& state) {
    auto cloud = MakeLitCloud();
    Vector3 minimum, maximum;
    cloud->GetExtents(minimum, maximum);
    const Vector3 size = maximum - minimum;
    const float n = static_cast<float>(kWidth), h = static_cast<float>(kHeight);
    for (auto _ : state) {
        float sum = 0.0f;
        for (unsigned z = 0; z < kHeight; ++z)
            for (unsigned y = 0; y < kWidth; ++y)
                for (unsigned x = 0; x < kWidth; ++x) {
                    const Vector3 p(minimum.x + static_cast<float>(x) / n * size.x,
                                    minimum.y + static_cast<float>(y) / n * size.y,
                                    minimum.z + static_cast<float>(z) / h * size.z);
                    sum += cloud->GetCloudDensity(p) + cloud->GetLight(p) + cloud->GetSecondaryLight(p) +
                           cloud->GetAmbient(p);
                }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(CloudLookups128)->Name("baseline/cloud_lookups/128x128x16")->Unit(benchmark::kMillisecond);

} // namespace

NEPHORA_RATIO("cloud_texture_vs_lookups", "clouds/cloud_texture/128x128x16", "baseline/cloud_lookups/128x128x16",
              "<=", 1.5);
