// The cube-map assembler: a DXT1 DDS cube from six exported faces against reading those faces, and
// the GGX-prefiltered mip chain against a plain loop taking as many samples per texel, measured in
// the same run.

#include "Assembler.h"
#include "CommandLine.h"
#include "Prefilter.h"

#include "Ratios.h"

#include <benchmark/benchmark.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace nephora::cubemap;

// A sky like the export's on every face: a gradient with soft cloud-like blotches, opaque.
Colour SkyColour(const Vector3& d) {
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const float x = d.x / length, y = d.y / length, z = d.z / length;
    const float cloud = std::max(0.0f, std::sin(7 * x + 3 * y) * std::sin(5 * y - 4 * z) * std::sin(6 * z + 2 * x));
    const float height = 0.5f + 0.5f * y;
    return {0.35f + 0.4f * (1 - height) + 0.3f * cloud, 0.55f + 0.3f * (1 - height) + 0.3f * cloud, 0.95f, 1.0f};
}

// Six 1024² TGA faces, uncompressed RGBA as the export writes them (named in the import order), in a scratch folder
// that goes when the program ends; and the request that joins them into a DXT1 DDS cube there.
class ExportedFaces {
public:
    static constexpr int Size = 1024;

    ExportedFaces() {
        std::string pattern = (std::filesystem::temp_directory_path() / "nephora-cubemap-bench-XXXXXX").string();
        m_Folder = mkdtemp(pattern.data());
        constexpr std::array<const char*, FaceCount> names = {"left", "right", "front", "back", "top", "bottom"};
        stbi_write_tga_with_rle = 0;
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(4) * Size * Size);
        for (std::size_t f = 0; f < FaceCount; ++f) {
            for (int row = 0; row < Size; ++row)
                for (int column = 0; column < Size; ++column) {
                    const Colour c = SkyColour(TexelDirection(static_cast<CubeFace>(f), column, row, Size));
                    std::uint8_t* p = &pixels[4 * (static_cast<std::size_t>(row) * Size + column)];
                    for (const float channel : {c.r, c.g, c.b, c.a})
                        *p++ = static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
                }
            m_Request.faceFiles[f] = (m_Folder / (std::string("cube_") + names[f] + ".tga")).string();
            stbi_write_tga(m_Request.faceFiles[f].c_str(), Size, Size, 4, pixels.data());
        }
        m_Request.cubeDds = true;
        m_Request.ddsFile = (m_Folder / "cube.dds").string();
        m_Request.format = PixelFormat::DXT1;
    }
    ~ExportedFaces() {
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }
    const Request& DdsRequest() const { return m_Request; }

private:
    std::filesystem::path m_Folder;
    Request m_Request;
};

const ExportedFaces& Faces() {
    static const ExportedFaces faces;
    return faces;
}

void ReadSixFaces(benchmark::State& state) {
    const Request& request = Faces().DdsRequest();
    for (auto _ : state) {
        Cube cube;
        bool floatFaces = false;
        if (!ReadFaces(request, cube, floatFaces))
            state.SkipWithError("the faces cannot be read");
        benchmark::DoNotOptimize(cube.faces[0].texels.data());
    }
}
BENCHMARK(ReadSixFaces)->Name("baseline/cubemap_read_faces_1024")->Unit(benchmark::kMillisecond);

// The whole run of `nephora-cubemap ... -exportCubeDDS -exportPixelFormat:DXT1`: read, turn into
// the engine frame, compress, write.
void AssembleDxt1(benchmark::State& state) {
    const Request& request = Faces().DdsRequest();
    for (auto _ : state) {
        std::ostringstream errors;
        if (Assemble(request, errors) != Done)
            state.SkipWithError(errors.str().c_str());
    }
}
BENCHMARK(AssembleDxt1)->Name("cubemap/assemble_dxt1_1024")->Unit(benchmark::kMillisecond);
NEPHORA_RATIO("assemble_vs_read", "cubemap/assemble_dxt1_1024", "baseline/cubemap_read_faces_1024", "<=", 3.0);

constexpr int PrefilterSize = 256;

Cube SkyCube(int size) {
    Cube cube;
    for (std::size_t f = 0; f < FaceCount; ++f) {
        Face& face = cube.faces[f];
        face.size = size;
        for (int row = 0; row < size; ++row)
            for (int column = 0; column < size; ++column)
                face.texels.push_back(SkyColour(TexelDirection(static_cast<CubeFace>(f), column, row, size)));
    }
    return cube;
}

void PrefilterChain(benchmark::State& state) {
    const Cube cube = SkyCube(PrefilterSize);
    for (auto _ : state)
        benchmark::DoNotOptimize(PrefilterGgx(cube).back().faces[0].texels.data());
    state.counters["samples_per_texel"] = DefaultGgxSamples;
}
BENCHMARK(PrefilterChain)->Name("cubemap/prefilter_ggx_256")->Unit(benchmark::kMillisecond);

// The floor of any prefilter: every texel the prefiltered levels hold (levels 1 to the last), each
// the plain sum of as many bilinear samples of the cube around its direction.
void PlainSamples(benchmark::State& state) {
    const Cube cube = SkyCube(PrefilterSize);
    std::vector<Vector3> offsets;
    for (int s = 0; s < DefaultGgxSamples; ++s) {
        const float angle = 2.399963f * static_cast<float>(s), radius = 0.02f * std::sqrt(static_cast<float>(s));
        offsets.push_back({radius * std::cos(angle), radius * std::sin(angle), 0.5f * radius});
    }
    const int levels = MipLevelCount(PrefilterSize);
    for (auto _ : state) {
        float total = 0.0f;
        for (int level = 1, size = PrefilterSize / 2; level < levels; ++level, size = std::max(1, size / 2))
            for (std::size_t f = 0; f < FaceCount; ++f)
                for (int row = 0; row < size; ++row)
                    for (int column = 0; column < size; ++column) {
                        const Vector3 n = TexelDirection(static_cast<CubeFace>(f), column, row, size);
                        Colour sum;
                        for (const Vector3& o : offsets) {
                            const Colour c = SampleBilinear(cube, {n.x + o.x, n.y + o.y, n.z + o.z});
                            sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, sum.a + c.a};
                        }
                        total += sum.r + sum.g + sum.b + sum.a;
                    }
        benchmark::DoNotOptimize(total);
    }
    state.counters["samples_per_texel"] = DefaultGgxSamples;
}
BENCHMARK(PlainSamples)->Name("baseline/cubemap_plain_samples_256")->Unit(benchmark::kMillisecond);
NEPHORA_RATIO("prefilter_vs_faces", "cubemap/prefilter_ggx_256", "baseline/cubemap_plain_samples_256", "<=", 1.5);

} // namespace
