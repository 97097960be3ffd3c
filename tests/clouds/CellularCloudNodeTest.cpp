/*
 * Exercises CellularCloudNode apart from lighting: its node stream and byte layout, reading back
 * through RecursiveStreamIn, the factory and Clone, the hooks that adjust values and notify
 * clients, generation and its flags, cancelled and sliced marching, noise reseeding, plane
 * allocation through a memory service, density lookups and debug lines, grid files and the damaged
 * files they refuse, and the CloudDocument helpers that save and load files on disk. MakeCloud
 * moves every property away from its default, so a round trip that drops any property shows up as
 * a mismatch in the PropertiesOf list. CountingClient counts the Regenerate, Relight and Rerender
 * notifications. Each CloudDocumentTest works in its own temporary directory and removes it
 * afterwards.
 */
#include "clouds/CellularCloudNode.h"

#include "base/SmartPtr.h"
#include "clouds/CloudDocument.h"
#include "clouds/NaiveCloudMarch.h"
#include "graph/meta/Group.h"
#include "reflection/NodeFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace velk::clouds {
namespace {

using base::SmartPtr;
using Plane = CellularCloudGrid::Plane;

// Registered with AddClient; each notification the node sends adds one to its counter.
struct CountingClient : CloudClientInterface {
    void Regenerate() override { ++regenerate; }
    void Relight() override { ++relight; }
    void Rerender() override { ++rerender; }
    int regenerate = 0, relight = 0, rerender = 0;
};

// A small cloud with every property away from its default, in range and stable under its hooks.
SmartPtr<CellularCloudNode> MakeCloud() {
    SmartPtr<CellularCloudNode> cloud(new CellularCloudNode);
    // The grid is 64 × 16 × 8 cells over 30000 × 40000 × 2000 m, so cells are 468.75 m × 2500 m ×
    // 250 m; the geometry tests use this.
    cloud->SetGridWidth(64);
    cloud->SetGridLength(16);
    cloud->SetGridHeight(8);
    cloud->SetMarchSteps(12);
    cloud->SetRandomSeed(7);
    cloud->SetHumidity(0.55f);
    cloud->SetActivation(0.02f);
    cloud->SetNoiseScale(16);
    cloud->SetWrap(false);
    cloud->SetRealtime(false);
    cloud->SetNoiseResolution(8);
    cloud->SetNoiseOctaves(3);
    cloud->SetCentreX(1500.0f);
    cloud->SetCentreY(-2500.0f);
    cloud->SetCloudBaseZ(900.0f);
    cloud->SetCloudWidth(30000.0f);
    cloud->SetCloudLength(40000.0f);
    cloud->SetCloudHeight(2000.0f);
    cloud->SetQuicklight(false);
    cloud->SetExtinction(0.004f);
    cloud->SetScatteringStep(4);
    cloud->SetScatteringSamples(10);
    cloud->SetLightResponseMultiplier(1.5f);
    cloud->SetAnisotropicLightMultiplier(0.5f);
    cloud->SetAmbientLightMultiplier(2.0f);
    cloud->SetSecondaryLightMultiplier(0.25f);
    cloud->SetSeparateSecondaryLight(true);
    cloud->SetDensity(0.003f);
    cloud->SetFractalOffsetScale(800.0f);
    cloud->SetFractalRepeatLength(10000.0f);
    cloud->SetAlphaSharpnessMultiplier(0.3f);
    cloud->SetNoisePeriod(16);
    return cloud;
}

// All 32 property values, as one comparable list.
std::vector<float> PropertiesOf(const CellularCloudNode& c) {
    // The first twelve entries are grid properties and entries 12–31 are the node's own, in the
    // node's list order. The cut test indexes them by that order.
    return {float(c.GetGridLength()),
            float(c.GetGridWidth()),
            float(c.GetGridHeight()),
            float(c.GetMarchSteps()),
            float(c.GetRandomSeed()),
            c.GetHumidity(),
            c.GetActivation(),
            float(c.GetNoiseScale()),
            float(c.GetWrap()),
            float(c.GetRealtime()),
            float(c.GetNoiseResolution()),
            float(c.GetNoiseOctaves()),
            c.GetCentreX(),
            c.GetCentreY(),
            c.GetCloudBaseZ(),
            c.GetCloudWidth(),
            c.GetCloudLength(),
            c.GetCloudHeight(),
            float(c.GetQuicklight()),
            c.GetExtinction(),
            float(c.GetScatteringStep()),
            float(c.GetScatteringSamples()),
            c.GetLightResponseMultiplier(),
            c.GetAnisotropicLightMultiplier(),
            c.GetAmbientLightMultiplier(),
            c.GetSecondaryLightMultiplier(),
            float(c.GetSeparateSecondaryLight()),
            c.GetDensity(),
            c.GetFractalOffsetScale(),
            c.GetFractalRepeatLength(),
            c.GetAlphaSharpnessMultiplier(),
            float(c.GetNoisePeriod())};
}

// The stream is the node's description followed by its state, both written with the flag false;
// later tests take this as the node stream's layout.
std::string StreamOf(const CellularCloudNode& cloud) {
    std::ostringstream stream;
    cloud.RecursiveStreamOut(stream, false);
    cloud.RecursiveStateStreamOut(stream, false);
    return stream.str();
}

// The grid file exactly as SaveGrid writes it.
std::string GridFileOf(const CellularCloudNode& cloud) {
    std::ostringstream stream;
    cloud.SaveGrid(stream);
    return stream.str();
}

// ---------------------------------------------------------------------------------------------
// Streams

TEST(CellularCloudNodeStream, HeaderAndLayout) {
    SmartPtr<CellularCloudNode> cloud(new CellularCloudNode);
    const std::string bytes = StreamOf(*cloud);
    ASSERT_EQ(bytes.size(), 233u);
    const std::string name = "velk::clouds::CellularCloudNode";
    // The 43-byte header is 8 bytes, then the 31-character class name, then 4 more bytes.
    EXPECT_EQ(bytes.substr(0, 43), std::string("\0\0\0\0\x1F\0\0\0", 8) + name + std::string("\1\0\0\0", 4));
    // The node's block is written twice, around the grid's block.
    EXPECT_EQ(bytes.substr(43, 74), bytes.substr(159, 74));
    float centreBase = 0.0f;
    // memcpy copies the float out of the byte string rather than reading it through a cast
    // pointer.
    std::memcpy(&centreBase, bytes.data() + 43 + 8, 4);
    EXPECT_EQ(centreBase, 1000.0f); // CloudBaseZ, the third node property
}

TEST(CellularCloudNodeStream, ReadingBackReproducesEveryProperty) {
    // The written node is compared three ways: read back into a fresh node, built by the factory
    // from the same bytes, and cloned.
    const SmartPtr<CellularCloudNode> written = MakeCloud();
    std::istringstream stream(StreamOf(*written));
    SmartPtr<CellularCloudNode> read(new CellularCloudNode);
    read->RecursiveStreamIn(stream, false);
    EXPECT_EQ(PropertiesOf(*read), PropertiesOf(*written));

    std::istringstream again(StreamOf(*written));
    // The factory gets only the bytes; the cast checks that it built a CellularCloudNode.
    SmartPtr<graph::meta::Node> created(reflection::NodeFactory::GetInstance().CreateFromStream(again, false));
    auto* cloud = dynamic_cast<CellularCloudNode*>(created.get());
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(PropertiesOf(*cloud), PropertiesOf(*written));

    SmartPtr<graph::meta::Node> clone(written->Clone());
    ASSERT_NE(dynamic_cast<CellularCloudNode*>(clone.get()), nullptr);
    EXPECT_EQ(PropertiesOf(*dynamic_cast<CellularCloudNode*>(clone.get())), PropertiesOf(*written));
}

// A stream cut anywhere applies what it holds and leaves every later property as it was.
TEST(CellularCloudNodeStream, AShortStreamLeavesTheLaterPropertiesUnchanged) {
    const std::string full = StreamOf(*MakeCloud());
    SmartPtr<CellularCloudNode> defaults(new CellularCloudNode);
    const std::vector<float> before = PropertiesOf(*defaults);
    const struct {
        std::size_t cut;
        std::size_t propertiesApplied; // counted in the node's own list order, first block
    } cases[] = {{0, 0}, {42, 0}, {43 + 12, 3}, {43 + 74, 20}};
    for (const auto& c : cases) {
        SmartPtr<CellularCloudNode> cloud(new CellularCloudNode);
        std::istringstream stream(full.substr(0, c.cut));
        cloud->RecursiveStreamIn(stream, false);
        const std::vector<float> after = PropertiesOf(*cloud);
        // Recomputed from a fresh MakeCloud, which the full stream was written from.
        const std::vector<float> expectedFull = PropertiesOf(*MakeCloud());
        // Node properties are entries 12 … 31 of the list.
        for (std::size_t k = 0; k < 20; ++k) {
            // Properties before the cut take the written value; the rest must keep the default
            // node's value.
            const float expected = k < c.propertiesApplied ? expectedFull[12 + k] : before[12 + k];
            EXPECT_EQ(after[12 + k], expected) << "cut " << c.cut << " property " << k;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Hooks and clients

TEST(CellularCloudNodeHooks, ClientsHearWhatChanged) {
    const struct {
        const char* what;
        std::function<void(CellularCloudNode&)> change;
        int regenerate, relight, rerender;
    } cases[] = {
        {"CloudWidth", [](CellularCloudNode& c) { c.SetCloudWidth(1000.0f); }, 1, 0, 0},
        {"NoisePeriod", [](CellularCloudNode& c) { c.SetNoisePeriod(0); }, 0, 0, 0},
        {"Extinction", [](CellularCloudNode& c) { c.SetExtinction(0.01f); }, 0, 1, 0},
        {"Density", [](CellularCloudNode& c) { c.SetDensity(0.001f); }, 0, 0, 1},
        {"SecondaryLightMultiplier", [](CellularCloudNode& c) { c.SetSecondaryLightMultiplier(0.5f); }, 0, 1, 1},
        {"SecondaryLightMultiplier without Quicklight",
         [](CellularCloudNode& c) {
             c.SetQuicklight(false); // one relight
             // With quicklight off, each multiplier change sends only a rerender: two calls give
             // two rerenders, and the single relight comes from the Quicklight change.
             c.SetSecondaryLightMultiplier(0.5f);
             c.SetSecondaryLightMultiplier(0.6f);
         },
         0, 1, 2},
        {"Humidity", [](CellularCloudNode& c) { c.SetHumidity(0.3f); }, 1, 0, 0},
        {"GridWidth", [](CellularCloudNode& c) { c.SetGridWidth(100); }, 1, 0, 0},
    };
    for (const auto& c : cases) {
        // Each case starts from a default node with a fresh client, so the counts belong to that
        // change alone.
        SmartPtr<CellularCloudNode> cloud(new CellularCloudNode);
        CountingClient client;
        cloud->AddClient(&client);
        c.change(*cloud);
        EXPECT_EQ(client.regenerate, c.regenerate) << c.what;
        EXPECT_EQ(client.relight, c.relight) << c.what;
        EXPECT_EQ(client.rerender, c.rerender) << c.what;
    }
    // The hooks also adjust the stored value: width 1000 reads back as 2000, period 0 as 1, and
    // grid width 100 as 64.
    SmartPtr<CellularCloudNode> cloud(new CellularCloudNode);
    cloud->SetCloudWidth(1000.0f);
    EXPECT_EQ(cloud->GetCloudWidth(), 2000.0f);
    cloud->SetNoisePeriod(0);
    EXPECT_EQ(cloud->GetNoisePeriod(), 1u);
    cloud->SetGridWidth(100);
    EXPECT_EQ(cloud->GetGridWidth(), 64u);
}

// ---------------------------------------------------------------------------------------------
// Generation

TEST(CellularCloudNodeGenerate, SameSeedSameCloudAndTheFlagsFollow) {
    SmartPtr<CellularCloudNode> a = MakeCloud(), b = MakeCloud();
    CountingClient client;
    a->AddClient(&client);
    // A freshly configured cloud needs a generation, and Generate clears that need and leaves a
    // relight pending.
    EXPECT_TRUE(a->NeedsRecalculation());
    EXPECT_TRUE(a->Generate());
    EXPECT_TRUE(b->Generate());
    EXPECT_FALSE(a->NeedsRecalculation());
    EXPECT_TRUE(a->NeedsRelight());
    EXPECT_EQ(client.regenerate, 1); // storing Realtime again at the end of a generation
    // The same seed and properties give byte-identical grid files.
    EXPECT_EQ(GridFileOf(*a), GridFileOf(*b));
    unsigned cloudy = 0;
    for (std::uint32_t word : a->GetPlaneWords(Plane::Cloud))
        cloudy += static_cast<unsigned>(__builtin_popcount(word));
    EXPECT_GT(cloudy, 0u);
    // Generate still reports success when nothing is pending.
    EXPECT_TRUE(a->Generate()); // nothing to do
}

// Like RecordingProgress, but it also counts EndProgress calls, so a test can check that every
// phase started is also ended.
struct CancellingProgress : graph::meta::ResourceGroup<graph::standardnodes::ShowProgressInterface>,
                            graph::standardnodes::ShowProgressInterface {
    void StartProgress(graph::meta::Node*, const char* text) override { phases.push_back(text); }
    void SetProgress(graph::meta::Node*, float) override {}
    void EndProgress(graph::meta::Node*) override { ++ended; }
    bool IsCancelled(graph::meta::Node*) override { return cancel; }
    std::vector<std::string> phases;
    int ended = 0;
    bool cancel = false;
};

TEST(CellularCloudNodeGenerate, ACancelledGenerationStillCountsAsFinished) {
    SmartPtr<CancellingProgress> progress(new CancellingProgress);
    SmartPtr<CellularCloudNode> cloud = MakeCloud();
    progress->AddChild(cloud.get());
    progress->cancel = true;
    // Even when cancelled from the start, Generate returns true: both phases start and end, the
    // recalculation flag clears, and a relight is pending.
    EXPECT_TRUE(cloud->Generate());
    EXPECT_EQ(progress->phases, (std::vector<std::string>{"Initializing", "Marching"}));
    EXPECT_EQ(progress->ended, 2);
    EXPECT_FALSE(cloud->NeedsRecalculation());
    EXPECT_TRUE(cloud->NeedsRelight());
}

// A step in GridHeight + GridHeight·GridLength slices; the fraction is absolute within the step.
TEST(CellularCloudNodeGenerate, SlicedMarchEqualsOneWholeStep) {
    SmartPtr<CellularCloudNode> sliced(new CellularCloudNode), whole(new CellularCloudNode);
    for (CellularCloudNode* cloud : {sliced.get(), whole.get()}) {
        cloud->SetGridWidth(32);
        cloud->SetGridLength(8);
        cloud->SetGridHeight(4);
        cloud->SetActivation(0.2f);
        cloud->SetHumidity(1.0f);
        cloud->Generate();
    }
    EXPECT_FALSE(sliced->MarchPartial(0.5f)); // the flag is clear: nothing to do
    sliced->SetRecalculate(true);
    // Here a step has 4 + 4·8 = 36 slices, and the progress check below uses that count.
    EXPECT_TRUE(sliced->MarchPartial(0.5f));
    EXPECT_EQ(sliced->GetMarchProgress(), 19u); // trunc(36·0.5 + 1)
    // The relight flag is cleared first, so the check below shows that finishing the step sets it
    // again.
    sliced->SetRelight(false);
    // The 1.0 slice finishes the step and returns false.
    EXPECT_FALSE(sliced->MarchPartial(1.0f));
    EXPECT_FALSE(sliced->NeedsRecalculation());
    EXPECT_TRUE(sliced->NeedsRelight());
    whole->March();
    // All four planes must match word for word those of one whole March.
    for (Plane plane : {Plane::Eligible, Plane::Humidity, Plane::Cloud, Plane::Activation}) {
        const auto a = sliced->GetPlaneWords(plane), b = whole->GetPlaneWords(plane);
        EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end()));
    }
    sliced->SetRecalculate(true);
    EXPECT_TRUE(sliced->MarchPartial(std::numeric_limits<float>::quiet_NaN())); // one slice, as for 0
    // The progress is trunc(36·0 + 1) = 1.
    EXPECT_EQ(sliced->GetMarchProgress(), 1u);
}

TEST(CellularCloudNodeGenerate, NoisePeriodEightDrawsANewNoiseAfterEightSteps) {
    SmartPtr<CellularCloudNode> cloud(new CellularCloudNode);
    cloud->SetGridWidth(32);
    cloud->SetGridLength(8);
    cloud->SetGridHeight(4);
    cloud->SetNoiseScale(8);
    cloud->SetNoiseResolution(8);
    cloud->SetRandomSeed(5);
    cloud->Generate();
    const unsigned seed = cloud->GetRandomSeed();
    Noise3D expectedCurrent, expectedNext;
    // After eight steps the current noise uses seed + 1 and the next noise uses seed + 2, each at
    // the node's resolution and octaves.
    expectedCurrent.SetNoiseFrequency(cloud->GetNoiseResolution(), int(seed) + 1, int(cloud->GetNoiseOctaves()));
    expectedNext.SetNoiseFrequency(cloud->GetNoiseResolution(), int(seed) + 2, int(cloud->GetNoiseOctaves()));
    // The seed holds through the first eight steps; after the eighth it moves up by one and the
    // noise phase returns to 0.
    for (int step = 0; step < 8; ++step) {
        EXPECT_EQ(cloud->GetRandomSeed(), seed) << step;
        cloud->DoActionMarchOneStep();
    }
    EXPECT_EQ(cloud->GetRandomSeed(), seed + 1);
    EXPECT_EQ(cloud->GetNoisePhase(), 0.0f);
    // The noises are compared at three sample points, and the values must be exactly equal.
    for (float x : {0.1f, 0.37f, 0.8f}) {
        EXPECT_EQ(cloud->GetCurrentNoise().PerlinNoise3D(x, 0.2f, 0.6f), expectedCurrent.PerlinNoise3D(x, 0.2f, 0.6f));
        EXPECT_EQ(cloud->GetNextNoise().PerlinNoise3D(x, 0.2f, 0.6f), expectedNext.PerlinNoise3D(x, 0.2f, 0.6f));
    }
}

// Counts live blocks: plus one on each Allocate and minus one on each DeAllocate. The memory
// itself comes from the global operator new.
struct CountingMemory : graph::meta::ResourceGroup<graph::meta::MemoryInterface>, graph::meta::MemoryInterface {
    void* Allocate(unsigned bytes) override {
        ++live;
        return ::operator new(bytes);
    }
    void DeAllocate(void* block) override {
        --live;
        ::operator delete(block);
    }
    int live = 0;
};

// Planes come from the attached memory service and go back to it, even once it has been detached
// (ASan reports a block freed to the wrong heap).
TEST(CellularCloudNodeGenerate, PlanesReturnToTheAllocatorTheyCameFrom) {
    SmartPtr<CountingMemory> memory(new CountingMemory);
    SmartPtr<CellularCloudNode> cloud = MakeCloud();
    memory->AddChild(cloud.get());
    cloud->Generate();
    // After one generation the node holds five blocks from the attached service.
    EXPECT_EQ(memory->live, 5);
    memory->RemoveChild(cloud.get());
    // Once removed from the group, the node reports no memory service.
    EXPECT_EQ(cloud->GetMemoryService(), nullptr);
    cloud->SetGridWidth(32);
    cloud->Generate(); // another size: the old planes go back, the new ones come from the heap
    // The old planes went back to the counting service even after it was detached, so its count
    // falls to zero.
    EXPECT_EQ(memory->live, 0);
    EXPECT_TRUE(cloud->HasPlanes());
}

// ---------------------------------------------------------------------------------------------
// Geometry

TEST(CellularCloudNodeGeometry, DensityLookupsAndDegenerateBoxes) {
    SmartPtr<CellularCloudNode> cloud = MakeCloud();
    const math::Vector3 inside(1500.0f, -2500.0f, 1500.0f);
    EXPECT_EQ(cloud->GetCloudDensity(inside), 0.0f); // before any generation
    cloud->Generate();
    math::Vector3 minimum, maximum;
    cloud->GetExtents(minimum, maximum);
    for (unsigned z = 0; z < 8; ++z)
        for (unsigned y = 0; y < 16; ++y)
            for (unsigned x = 0; x < 64; ++x) {
                // Each cell centre is the minimum corner plus (index + 0.5) cell sizes; for x = 0
                // that is minimum.x + 234.375.
                const math::Vector3 centre(minimum.x + (x + 0.5f) * (30000.0f / 64),
                                           minimum.y + (y + 0.5f) * (40000.0f / 16),
                                           minimum.z + (z + 0.5f) * (2000.0f / 8));
                // The density at each cell centre equals that cell's bit, read as 0 or 1.
                ASSERT_EQ(cloud->GetCloudDensity(centre), float(cloud->GetCloud(x, y, z)));
            }
    // Without wrap, a point far outside the box has no cloud.
    EXPECT_EQ(cloud->GetCloudDensity(math::Vector3(1e30f, 0.0f, 1500.0f)), 0.0f);
    // With Wrap the field repeats every box width and length east and north of the box, however far.
    cloud->SetWrap(true);
    for (unsigned x : {0u, 5u, 63u}) {
        // This point is in row 2 on y (minimum.y + 6250) and on z, where 1500 m is 600 m above the
        // 900 m base, which is layer 2.
        const math::Vector3 centre(minimum.x + (x + 0.5f) * (30000.0f / 64), minimum.y + 2.5f * 2500.0f, 1500.0f);
        const float density = cloud->GetCloudDensity(centre);
        // The offset is three box widths east and two box lengths north (80000 = 2·40000).
        EXPECT_EQ(cloud->GetCloudDensity(centre + math::Vector3(3 * 30000.0f, 80000.0f, 0.0f)), density);
    }
    const float far = cloud->GetCloudDensity(math::Vector3(-1e30f, 1e30f, 1500.0f));
    // Even at ±1e30 with wrap on, the lookup must return a cell value, 0 or 1.
    EXPECT_TRUE(far == 0.0f || far == 1.0f);
    cloud->SetCloudHeight(0.0f);
    cloud->SetRecalculate(true);
    cloud->Generate();
    EXPECT_EQ(cloud->GetCloudDensity(math::Vector3(0.0f, 0.0f, 900.0f)), 0.0f); // 0/0: no cell, no crash
}

// Each of the twelve lines is an edge of the box: it runs along one axis over the box's extent.
TEST(CellularCloudNodeGeometry, DebugLinesAreTheTwelveEdgesOfTheBox) {
    SmartPtr<CellularCloudNode> cloud = MakeCloud();
    math::Vector3 minimum, maximum;
    cloud->GetExtents(minimum, maximum);
    EXPECT_EQ(cloud->GetNumLines(), 12u);
    std::vector<std::vector<float>> seen;
    int alongAxis[3] = {0, 0, 0};
    for (unsigned i = 0; i < 12; ++i) {
        float start[3], end[3];
        cloud->GetLine(i, start, end);
        int changing = 0, axis = -1;
        for (int a = 0; a < 3; ++a) {
            // Every coordinate at both ends of each line is either the box's minimum or its
            // maximum.
            EXPECT_TRUE(start[a] == minimum[a] || start[a] == maximum[a]);
            EXPECT_TRUE(end[a] == minimum[a] || end[a] == maximum[a]);
            if (start[a] != end[a]) {
                ++changing;
                axis = a;
            }
        }
        // Exactly one axis changes along each line.
        ASSERT_EQ(changing, 1) << i;
        ++alongAxis[axis];
        // Both ends are sorted, so an edge drawn in either direction counts as the same edge in
        // the duplicate check.
        std::vector<float> edge{std::min(start[0], end[0]), std::min(start[1], end[1]), std::min(start[2], end[2]),
                                std::max(start[0], end[0]), std::max(start[1], end[1]), std::max(start[2], end[2])};
        EXPECT_EQ(std::count(seen.begin(), seen.end(), edge), 0) << "edge " << i << " repeated";
        seen.push_back(edge);
    }
    // The twelve distinct edges must split four to each axis.
    EXPECT_EQ(alongAxis[0], 4);
    EXPECT_EQ(alongAxis[1], 4);
    EXPECT_EQ(alongAxis[2], 4);
}

// ---------------------------------------------------------------------------------------------
// Grid files

TEST(CellularCloudNodeGridFile, LoadingRestoresPropertiesAndCellsAndAsksForLight) {
    SmartPtr<CellularCloudNode> saved = MakeCloud();
    saved->Generate();
    const std::string file = GridFileOf(*saved);
    // The grid file is 233 bytes, the size of the default node stream, plus 12 more, plus 16 bytes
    // for each grid word.
    EXPECT_EQ(file.size(), 233u + 12u + 16u * saved->GetWordCount());

    SmartPtr<CellularCloudNode> loaded(new CellularCloudNode);
    CountingClient client;
    loaded->AddClient(&client);
    std::istringstream stream(file);
    // Loading into a default node restores every property, saves back to the same bytes, leaves a
    // relight pending, and notifies the client at least once.
    ASSERT_TRUE(loaded->LoadGrid(stream));
    EXPECT_EQ(PropertiesOf(*loaded), PropertiesOf(*saved));
    EXPECT_EQ(GridFileOf(*loaded), file);
    EXPECT_TRUE(loaded->NeedsRelight());
    EXPECT_GE(client.relight, 1);
    const math::Vector3 point(1500.0f, -2500.0f, 1200.0f);
    EXPECT_EQ(loaded->GetCloudDensity(point), saved->GetCloudDensity(point));

    // Stepping on continues from the loaded cells; a generation replaces them by fresh ones.
    loaded->SetRecalculate(true);
    // Marches slice by slice until a step completes; the result must match one March of the saved
    // cloud.
    while (loaded->MarchPartial(1.0f)) {
    }
    saved->March();
    EXPECT_EQ(GridFileOf(*loaded), GridFileOf(*saved));
    SmartPtr<CellularCloudNode> fresh = MakeCloud();
    fresh->Generate();
    loaded->SetRecalculate(true);
    loaded->Generate();
    // A generation after loading rebuilds the cells from scratch, matching a freshly generated
    // MakeCloud.
    EXPECT_EQ(GridFileOf(*loaded), GridFileOf(*fresh));
}

TEST(CellularCloudNodeGridFile, DamagedFilesAreRefusedAndTheCloudStaysAsItWas) {
    SmartPtr<CellularCloudNode> source = MakeCloud();
    source->Generate();
    const std::string good = GridFileOf(*source);
    std::string badDimensions = good;
    // Byte 233 + 4 is overwritten so that the file declares GridWidth 100.
    badDimensions[233 + 4] = 100; // GridWidth 100
    std::string otherClass = good;
    // The header has 8 bytes before the class name, so byte 8 is the name's first character.
    otherClass[8] = 'x';
    const struct {
        std::string bytes;
        const char* reasonMentions;
    } cases[] = {
        {"", "node header"},
        {good.substr(0, 30), "node header"},
        {otherClass, "node header"},
        {good.substr(0, 200), "inside the cloud properties"},
        {good.substr(0, 240), "before the grid dimensions"},
        {badDimensions, "GridWidth 100 is not a power of two"},
        {good.substr(0, good.size() - 1), "inside the eligible plane"},
    };
    // Each damaged file is given to a generated 32×8×4 cloud. After the refusal the cloud must
    // save the same bytes as before, and no client may have been told anything.
    for (const auto& c : cases) {
        SmartPtr<CellularCloudNode> cloud(new CellularCloudNode);
        cloud->SetGridWidth(32);
        cloud->SetGridLength(8);
        cloud->SetGridHeight(4);
        cloud->Generate();
        CountingClient client;
        cloud->AddClient(&client);
        const std::string before = GridFileOf(*cloud);
        std::istringstream stream(c.bytes);
        std::string reason;
        EXPECT_FALSE(cloud->LoadGrid(stream, &reason));
        // The reason text is checked only for the phrase naming where the file broke off.
        EXPECT_NE(reason.find(c.reasonMentions), std::string::npos) << reason;
        EXPECT_EQ(GridFileOf(*cloud), before) << c.reasonMentions;
        EXPECT_EQ(client.regenerate + client.relight + client.rerender, 0) << c.reasonMentions;
    }
}

// ---------------------------------------------------------------------------------------------
// Documents on disk

class CloudDocumentTest : public ::testing::Test {
protected:
    // Every document lives in the test's own directory.
    std::string PathOf(const std::string& name) const { return (m_Directory / name).string(); }
    static std::string Read(const std::string& path) {
        // Binary mode reads the file byte for byte, so the line-end check sees what is actually on
        // disk.
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    // The directory is named after the run's random seed and the test name, created before the
    // test body runs, and removed with everything in it by the destructor.
    std::filesystem::path m_Directory = [] {
        auto path = std::filesystem::temp_directory_path() /
                    ("nephora-clouds-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(path);
        return path;
    }();
    ~CloudDocumentTest() override { std::filesystem::remove_all(m_Directory); }
};

// Every 0x0A of the stream is one byte more on disk (0x0D 0x0A), and reads back as it was.
TEST_F(CloudDocumentTest, LineEndsAreStoredAsOnTheFormatsHomeSystem) {
    SmartPtr<CellularCloudNode> cloud = MakeCloud();
    cloud->SetMarchSteps(10); // a 32-bit 10 in the grid block: 0A 00 00 00
    cloud->Generate();
    // Both the node stream and the grid file formats are checked.
    for (const std::string name : {"a.cloud", "a.cloudgrid"}) {
        std::string error;
        ASSERT_TRUE(SaveCloudDocument(*cloud, PathOf(name), error)) << error;
        const std::string bytes = name == "a.cloud" ? StreamOf(*cloud) : GridFileOf(*cloud);
        // At least two 0x0A bytes must be present for the size check below to mean anything.
        const auto lineFeeds = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
        EXPECT_GE(lineFeeds, 2u);
        const std::string disk = Read(PathOf(name));
        // On disk each line feed takes one extra byte.
        EXPECT_EQ(disk.size(), bytes.size() + lineFeeds) << name;
        SmartPtr<CellularCloudNode> loaded(new CellularCloudNode);
        ASSERT_TRUE(LoadCloudDocument(*loaded, PathOf(name), error)) << error;
        EXPECT_EQ(PropertiesOf(*loaded), PropertiesOf(*cloud)) << name;
        if (name == "a.cloudgrid") {
            // The grid file reads back to exactly the bytes that were saved.
            EXPECT_EQ(GridFileOf(*loaded), bytes);
        }
    }
}

TEST_F(CloudDocumentTest, FormatsAndErrorsNameTheFile) {
    // Formats are chosen by suffix, matched case-sensitively: ".CLOUDGRID" falls back to the node
    // stream, and so does a name with no suffix.
    EXPECT_EQ(GetCloudDocumentFormat("a.cloud.xml"), CloudDocumentFormat::Xml);
    EXPECT_EQ(GetCloudDocumentFormat("a.cloudgrid"), CloudDocumentFormat::Grid);
    EXPECT_EQ(GetCloudDocumentFormat("a.CLOUDGRID"), CloudDocumentFormat::NodeStream);
    EXPECT_EQ(GetCloudDocumentFormat("a"), CloudDocumentFormat::NodeStream);

    SmartPtr<CellularCloudNode> cloud(new CellularCloudNode);
    std::string error;
    EXPECT_FALSE(LoadCloudDocument(*cloud, PathOf("missing.cloud"), error));
    // The error for a missing file names that file.
    EXPECT_NE(error.find("missing.cloud"), std::string::npos);
    std::ofstream(PathOf("short.cloudgrid"), std::ios::binary) << "\0\0\0";
    EXPECT_FALSE(LoadCloudDocument(*cloud, PathOf("short.cloudgrid"), error));
    // The refusal message starts with the file name followed by "refused: ".
    EXPECT_NE(error.find("short.cloudgrid: refused: "), std::string::npos) << error;
}

// XML documents report through the error text only, and a save into a missing folder or onto a
// directory leaves nothing behind.
TEST_F(CloudDocumentTest, XmlDocumentErrorsAreReturnedNotPrinted) {
    SmartPtr<CellularCloudNode> cloud = MakeCloud();
    // A directory carrying a document name cannot be saved over.
    std::filesystem::create_directory(PathOf("folder.cloud.xml"));
    // A truncated XML document that must fail to load.
    std::ofstream(PathOf("broken.cloud.xml")) << "<Graph><Class";
    struct Case {
        const char* name;
        bool save;
    };
    const Case cases[] = {{"missing/a.cloud.xml", true},
                          {"folder.cloud.xml", true},
                          {"missing.cloud.xml", false},
                          {"broken.cloud.xml", false}};
    for (const Case& c : cases) {
        std::string error;
        ::testing::internal::CaptureStderr();
        const bool done = c.save ? SaveCloudDocument(*cloud, PathOf(c.name), error)
                                 : LoadCloudDocument(*cloud, PathOf(c.name), error);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << c.name;
        EXPECT_FALSE(done) << c.name;
        // rfind from position 0 checks that the error starts with the path followed by ": ".
        EXPECT_EQ(error.rfind(PathOf(c.name) + ": ", 0), 0u) << error;
    }
    // A failed save must not create the missing folder, nor leave anything inside the directory it
    // could not replace.
    EXPECT_FALSE(std::filesystem::exists(PathOf("missing")));
    EXPECT_TRUE(std::filesystem::is_empty(PathOf("folder.cloud.xml")));
}

} // namespace
} // namespace velk::clouds
