/*
 * Tests CellularCloudGrid, a cellular automaton kept as bit planes of 32-bit words, through a
 * TestGrid whose Recalculate and ChangedGrid hooks only record their calls. The central test fills
 * the planes at random and steps two grids, one with March and one with the sliced calls
 * PartialMarchAdjacentFunction then PartialMarch. It compares both to reference::NaiveMarch, which
 * applies the same rules cell by cell to a copy of the planes. Further tests cover building with
 * Init, setter clamping and hooks, wrapping lookups, and the grid part written by SaveGrid and
 * read by LoadGrid, which must refuse damaged input without changing the grid.
 */
#include "clouds/CellularCloudGrid.h"

#include "clouds/NaiveCloudMarch.h"
#include "clouds/Noise3D.h"
#include "math/RandomNumberGenerator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace velk::clouds {
namespace {

using Plane = CellularCloudGrid::Plane;

// A grid without a node: the hooks only count and record what they saw.
class TestGrid : public CellularCloudGrid {
public:
    // Counts calls, so a test can see which setters trigger a recalculation.
    void Recalculate() override { ++recalculations; }
    // Records the width the grid held when the hook ran; the setter test shows this is before
    // clamping.
    void ChangedGrid() override { widthsSeenByHook.push_back(m_GridWidth); }

    int recalculations = 0;
    std::vector<unsigned> widthsSeenByHook;
};

// Every plane word set from a generator: states no real run would reach, all edges included.
void FillAtRandom(CellularCloudGrid& grid, int seed, float density,
                  std::initializer_list<Plane> planes = {Plane::Eligible, Plane::Humidity, Plane::Cloud,
                                                         Plane::Activation}) {
    // Seeded from the argument, so grids filled with the same seed get identical planes.
    // Activation bits are set at the given density, and the bits of the other planes at one half.
    math::RandomNumberGenerator random;
    random.Seed(seed);
    for (Plane plane : planes)
        for (std::uint32_t& word : grid.GetPlaneWords(plane)) {
            word = 0;
            for (int bit = 0; bit < 32; ++bit)
                if (random.FRand(0.0f, 1.0f) < (plane == Plane::Activation ? density : 0.5f))
                    word |= 1u << bit;
        }
}

// Compares reference copies of all five planes, adjacency included, and names the plane that
// differs.
void ExpectPlanesEqual(const reference::Planes& expected, const CellularCloudGrid& grid, const std::string& context) {
    const reference::Planes actual = reference::CopyPlanes(grid);
    EXPECT_EQ(expected.eligible, actual.eligible) << context << ": eligible";
    EXPECT_EQ(expected.humidity, actual.humidity) << context << ": humidity";
    EXPECT_EQ(expected.cloud, actual.cloud) << context << ": cloud";
    EXPECT_EQ(expected.activation, actual.activation) << context << ": activation";
    EXPECT_EQ(expected.adjacency, actual.adjacency) << context << ": adjacency";
}

struct MarchCase {
    unsigned width, length, height;
    bool wrap, realtime;
};

// Gives, for example, "16x8x4 wrap realtime" for failure messages.
std::string Describe(const MarchCase& c) {
    return std::to_string(c.width) + "x" + std::to_string(c.length) + "x" + std::to_string(c.height) +
           (c.wrap ? " wrap" : " no-wrap") + (c.realtime ? " realtime" : "");
}

// The bit-parallel step, whole (March) and sliced (layer by layer, then row by row), against the
// cell-by-cell reference, from random states that reach every edge rule.
TEST(CellularCloudGridMarch, MatchesTheCellByCellReference) {
    // The cases cover widths below, at and above one word, lengths of 1 and 2, odd heights, and
    // both the wrap and realtime modes.
    const MarchCase cases[] = {
        {8, 8, 4, true, false},    {8, 8, 4, false, false},  {16, 8, 4, true, true},    {64, 8, 8, true, false},
        {64, 16, 8, false, false}, {128, 8, 5, true, false}, {128, 8, 6, false, true},  {32, 2, 4, true, false},
        {32, 1, 1, true, false},   {32, 1, 2, false, false}, {256, 8, 4, false, false}, {64, 8, 4, false, true},
    };
    Noise3D noise;
    noise.SetNoiseFrequency(8, 3, 2);
    for (const MarchCase& c : cases) {
        TestGrid whole, sliced;
        // Both grids are configured and filled alike, so the whole and sliced stepping start from
        // equal planes. Init takes the length before the width.
        for (TestGrid* grid : {&whole, &sliced}) {
            grid->SetGridWidth(c.width);
            grid->SetGridLength(c.length);
            grid->SetNoiseScale(16);
            grid->SetHumidity(0.5f);
            grid->SetActivation(0.05f);
            grid->SetWrap(c.wrap);
            grid->SetRealtime(c.realtime);
            grid->Init(nullptr, nullptr, nullptr, &noise, c.length, c.width, c.height);
            FillAtRandom(*grid, 17, 0.05f);
        }
        reference::Planes expected = reference::CopyPlanes(whole);
        // The reference works on its own copy of the planes, with the rules read from the grid.
        reference::NaiveMarch naive(expected, reference::RulesOf(whole));
        // A copy of the grid's generator, so the reference draws the same numbers that March
        // draws.
        math::RandomNumberGenerator random(whole.GetRandomNumberGenerator());
        for (int step = 0; step < 3; ++step) {
            naive.Step(random);
            EXPECT_TRUE(whole.March());
            unsigned word = 0;
            // Sliced stepping does the adjacency pass for every layer first, then the update for
            // every row of every layer. The running word index is passed through each call.
            for (unsigned z = 0; z < c.height; ++z)
                EXPECT_TRUE(sliced.PartialMarchAdjacentFunction(static_cast<int>(z), word));
            word = 0;
            for (unsigned row = 0; row < c.height * c.length; ++row)
                EXPECT_TRUE(sliced.PartialMarch(static_cast<int>(row), word));
            // After the last row, the word index must equal the word count, showing that every
            // word was visited once.
            EXPECT_EQ(word, sliced.GetWordCount());
            const std::string context = Describe(c) + " step " + std::to_string(step);
            ExpectPlanesEqual(expected, whole, context + " (March)");
            ExpectPlanesEqual(expected, sliced, context + " (sliced)");
        }
    }
}

// Before Init, March and PartialMarch return false. After Init, layer 4 of 4, layer -1 and row 32
// (one past the 8·4 rows) are refused, and the word index is left at 7.
TEST(CellularCloudGridMarch, SlicesOutsideThePlanesDoNothing) {
    TestGrid grid;
    unsigned word = 7;
    EXPECT_FALSE(grid.March());
    EXPECT_FALSE(grid.PartialMarch(0, word));
    grid.Init(nullptr, nullptr, nullptr, nullptr, 8, 32, 4);
    EXPECT_FALSE(grid.PartialMarchAdjacentFunction(4, word));
    EXPECT_FALSE(grid.PartialMarchAdjacentFunction(-1, word));
    EXPECT_FALSE(grid.PartialMarch(32, word));
    EXPECT_EQ(word, 7u);
}

// Without wrap no cloud ever forms in the first and last rows, at x = 0, in the last three cells of
// the padded row or in the top layer; with wrap the top layer stays clear as well. The activation
// and humidity are scrambled before every step; the cloud only grows from the rules.
TEST(CellularCloudGridMarch, EdgesThatNeverHoldCloud) {
    for (bool wrap : {false, true}) {
        TestGrid grid;
        grid.SetWrap(wrap);
        grid.Init(nullptr, nullptr, nullptr, nullptr, 16, 64, 8);
        for (int step = 0; step < 6; ++step) {
            FillAtRandom(grid, 100 + step, 0.5f, {Plane::Humidity, Plane::Activation});
            grid.March();
            unsigned cloudy = 0;
            for (unsigned z = 0; z < 8; ++z)
                for (unsigned y = 0; y < 16; ++y)
                    for (unsigned x = 0; x < 64; ++x) {
                        // x >= 61 covers the last three cells of a 64-wide row. z == 7 is the top
                        // layer, which is clear in both modes.
                        const bool edge = z == 7 || (!wrap && (y == 0 || y == 15 || x == 0 || x >= 61));
                        cloudy += static_cast<unsigned>(grid.GetCloud(x, y, z));
                        if (edge) {
                            ASSERT_EQ(grid.GetCloud(x, y, z), 0) << x << "," << y << "," << z << " wrap " << wrap;
                        }
                    }
            // Some cloud must form somewhere, so an empty grid cannot pass the edge checks.
            EXPECT_GT(cloudy, 0u);
        }
    }
}

TEST(CellularCloudGridMarch, ActivationTurnsIntoCloudAfterOneStep) {
    TestGrid grid;
    grid.Init(nullptr, nullptr, nullptr, nullptr, 8, 64, 4);
    for (Plane plane : {Plane::Humidity, Plane::Cloud, Plane::Activation})
        for (std::uint32_t& word : grid.GetPlaneWords(plane))
            word = 0;
    // Only the eligible plane is left as Init built it, so this one active cell is the only source
    // of cloud.
    grid.SetAct(40, 3, 1);
    grid.March();
    EXPECT_EQ(grid.GetCloud(40u, 3u, 1u), 1);
    unsigned word = 0, bit = 0;
    grid.GetIndexAndBit(40, 3, 1, word, bit);
    // The cell's activation bit is cleared by the same step that makes it cloud.
    EXPECT_EQ((grid.GetPlaneWords(Plane::Activation)[word] >> bit) & 1u, 0u);
}

// ---------------------------------------------------------------------------------------------
// Building

TEST(CellularCloudGridInit, ZeroDimensionsBuildOneCellWithAWholeWordRow) {
    TestGrid grid;
    // Zero dimensions become one cell along each axis. The row is padded to one 32-bit word, and
    // all 32 eligible bits are set.
    grid.Init(nullptr, nullptr, nullptr, nullptr, 0, 0, 0);
    EXPECT_EQ(grid.GetGridLength(), 1u);
    EXPECT_EQ(grid.GetGridWidth(), 1u);
    EXPECT_EQ(grid.GetGridHeight(), 1u);
    EXPECT_EQ(grid.GetPaddedWidth(), 32u);
    EXPECT_EQ(grid.GetWordCount(), 1u);
    EXPECT_EQ(grid.GetPlaneWords(Plane::Eligible)[0], 0xFFFFFFFFu);
}

TEST(CellularCloudGridInit, NarrowGridsPadTheirRowsToAWord) {
    for (unsigned width : {8u, 16u}) {
        TestGrid grid;
        grid.Init(nullptr, nullptr, nullptr, nullptr, 8, width, 4);
        EXPECT_EQ(grid.GetPaddedWidth(), 32u);
        // One word per row: 8 rows times 4 layers.
        EXPECT_EQ(grid.GetWordCount(), 8u * 4u);
        grid.SetCloud(width, 2, 1); // a padding cell: part of the automaton, never reported
        grid.SetCloud(width - 1, 2, 1);
        EXPECT_EQ(grid.GetCloud(width, 2u, 1u), 0);
        EXPECT_EQ(grid.GetCloud(width - 1, 2u, 1u), 1);
    }
}

// With Activation 0 no random seed falls, so exactly one cell, at the place drawn after the W·L
// seeding draws, is made humid and active.
TEST(CellularCloudGridInit, WithoutSeedsOneCellIsSeededAtADrawnPlace) {
    TestGrid grid;
    grid.SetActivation(0.0f);
    grid.SetRandomSeed(7);
    grid.Init(nullptr, nullptr, nullptr, nullptr, 16, 64, 4);

    math::RandomNumberGenerator random;
    random.Seed(7);
    // Replays the grid's seeding: one draw per bottom cell, 64·16 in all, then x and y from the
    // next two draws scaled by width and length.
    for (int draw = 0; draw < 64 * 16; ++draw)
        random.FRand(0.0f, 1.0f);
    const auto x = static_cast<unsigned>(random.FRand(0.0f, 1.0f) * 64.0f);
    const auto y = static_cast<unsigned>(random.FRand(0.0f, 1.0f) * 16.0f);

    unsigned active = 0;
    for (std::uint32_t word : grid.GetPlaneWords(Plane::Activation))
        active += static_cast<unsigned>(__builtin_popcount(word));
    EXPECT_EQ(active, 1u);
    unsigned word = 0, bit = 0;
    grid.GetIndexAndBit(x, y, 0, word, bit);
    EXPECT_TRUE((grid.GetPlaneWords(Plane::Activation)[word] >> bit) & 1u);
    EXPECT_TRUE((grid.GetPlaneWords(Plane::Humidity)[word] >> bit) & 1u);
}

TEST(CellularCloudGridInit, HumidityIsTheNoiseBelowTheThreshold) {
    Noise3D noise;
    noise.SetNoiseFrequency(4, 9, 3);
    TestGrid grid;
    grid.SetGridWidth(64);
    grid.SetGridLength(8);
    grid.SetNoiseScale(8);
    grid.SetHumidity(0.5f);
    grid.SetActivation(1.0f); // every bottom cell seeded, so no extra humid seed cell
    grid.Init(nullptr, nullptr, nullptr, &noise, 8, 64, 4);
    const auto humidity = grid.GetPlaneWords(Plane::Humidity);
    for (unsigned z = 0; z < 4; ++z)
        for (unsigned y = 0; y < 8; ++y)
            for (unsigned x = 0; x < 64; ++x) {
                unsigned word = 0, bit = 0;
                grid.GetIndexAndBit(x, y, z, word, bit);
                // The noise is sampled at cell coordinates divided by the noise scale 8 and
                // compared with the humidity 0.5.
                const bool expected = noise.PerlinNoise3D(x / 8.0f, y / 8.0f, z / 8.0f) < 0.5f;
                ASSERT_EQ(((humidity[word] >> bit) & 1u) != 0, expected) << x << "," << y << "," << z;
            }
}

// ---------------------------------------------------------------------------------------------
// Properties and hooks

TEST(CellularCloudGridProperties, SettersStoreRunTheHookThenClamp) {
    TestGrid grid;
    grid.SetGridWidth(4);
    EXPECT_EQ(grid.widthsSeenByHook, std::vector<unsigned>{4});
    // The hook saw width 4, and the width was then clamped up to 8.
    EXPECT_EQ(grid.GetGridWidth(), 8u);
    grid.SetHumidity(1.5f);
    EXPECT_EQ(grid.GetHumidity(), 1.0f);
    EXPECT_EQ(grid.recalculations, 1);
    grid.SetMarchSteps(250);
    // 250 steps are clamped to 100.
    EXPECT_EQ(grid.GetMarchSteps(), 100u);
    grid.SetRandomSeed(0);
    // A seed of 0 is stored as 1.
    EXPECT_EQ(grid.GetRandomSeed(), 1u);
    EXPECT_EQ(CellularCloudGrid::GetOrdinalOfHumidity(), 336u);
    EXPECT_STREQ(CellularCloudGrid::GetInfoForHumidity(), "Humidity coefficient: more humid = more clouds");
}

TEST(CellularCloudGridProperties, NoiseScaleStaysWithinTheGrid) {
    TestGrid grid;
    grid.SetGridWidth(128);
    grid.SetGridLength(64);
    grid.SetNoiseResolution(128);
    grid.SetNoiseScale(300);
    // A scale of 300 is limited to 64 here, where the length is 64 and the width 128; the
    // resolution is kept at or below it.
    EXPECT_EQ(grid.GetNoiseScale(), 64u);
    EXPECT_LE(grid.GetNoiseResolution(), 64u);
}

TEST(CellularCloudGridProperties, Pow2Floor) {
    const std::pair<unsigned, unsigned> cases[] = {{0, 1},    {1, 1},     {2, 2},     {3, 2},
                                                   {100, 64}, {512, 512}, {513, 512}, {0xFFFFFFFFu, 0x80000000u}};
    // pow2floor gives the largest power of two not above n, and maps 0 to 1.
    for (const auto& [n, expected] : cases)
        EXPECT_EQ(pow2floor(n), expected) << n;
}

TEST(CellularCloudGridCells, WrappingLookups) {
    TestGrid grid;
    EXPECT_EQ(grid.GetCloud(-1, -1, 0), 0); // no planes yet: nothing to wrap around
    grid.Init(nullptr, nullptr, nullptr, nullptr, 8, 16, 4);
    grid.SetCloud(15, 7, 2);
    // With wrap on, -1 wraps to column 15 and row 7, and -17 wraps to 15 in a width of 16.
    EXPECT_EQ(grid.GetCloud(-1, -1, 2), 1);
    EXPECT_EQ(grid.GetCloud(-17, 15, 2), 1);
    // Height does not wrap: z 6 lies above the 4 layers and reads 0, even though 6 wrapped by 4
    // would be layer 2, which holds cloud.
    EXPECT_EQ(grid.GetCloud(15, 7, 6), 0);
    grid.SetWrap(false);
    // Without wrap, a coordinate outside the grid reads 0.
    EXPECT_EQ(grid.GetCloud(-1, -1, 2), 0);
    EXPECT_EQ(grid.GetCloud(15, 7, 2), 1);
}

// ---------------------------------------------------------------------------------------------
// The grid part

TEST(CellularCloudGridFile, SaveAndLoadRestoreEveryCell) {
    Noise3D noise;
    noise.SetNoiseFrequency(8, 4, 3);
    TestGrid saved;
    saved.SetGridWidth(64);
    saved.SetGridLength(16);
    saved.SetNoiseScale(16);
    saved.SetActivation(0.05f);
    saved.Init(nullptr, nullptr, nullptr, &noise, 16, 64, 8);
    for (int step = 0; step < 10; ++step)
        saved.March();
    std::stringstream file;
    saved.SaveGrid(file);
    // The size is three 4-byte dimensions, then 4 bytes per word for each of four planes.
    // Adjacency is not saved, and after loading it reads zero.
    EXPECT_EQ(file.str().size(), 12u + 16u * saved.GetWordCount());

    TestGrid loaded;
    ASSERT_TRUE(loaded.LoadGrid(file));
    EXPECT_EQ(loaded.GetGridLength(), 16u);
    EXPECT_EQ(loaded.GetGridWidth(), 64u);
    EXPECT_EQ(loaded.GetGridHeight(), 8u);
    for (Plane plane : {Plane::Eligible, Plane::Humidity, Plane::Cloud, Plane::Activation}) {
        const auto a = saved.GetPlaneWords(plane), b = loaded.GetPlaneWords(plane);
        EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end()));
    }
    for (std::uint32_t word : loaded.GetPlaneWords(Plane::Adjacency))
        ASSERT_EQ(word, 0u);
}

TEST(CellularCloudGridFile, AGridNeverBuiltIsThreeZeros) {
    TestGrid grid;
    grid.SetGridWidth(64);
    std::stringstream file;
    grid.SaveGrid(file);
    // A grid never built saves three zero dimensions and no planes. Loading that file leaves the
    // grid without planes, but keeps its width setting.
    EXPECT_EQ(file.str(), std::string(12, '\0'));
    ASSERT_TRUE(grid.LoadGrid(file));
    EXPECT_FALSE(grid.HasPlanes());
    EXPECT_EQ(grid.GetGridWidth(), 64u);
}

// The four bytes of a value in the machine's own byte order, as the dimension fields are laid out.
std::string U32(std::uint32_t value) {
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

// A grid built from dimensions still 0 has one cell along each axis; its file reads back.
TEST(CellularCloudGridFile, AOneCellGridReadsBack) {
    TestGrid grid;
    grid.Init(nullptr, nullptr, nullptr, nullptr, 0, 0, 0);
    ASSERT_EQ(grid.GetPlaneLength(), 1u);
    grid.SetCloud(0, 0, 0);
    std::stringstream file;
    grid.SaveGrid(file);
    TestGrid loaded;
    std::string reason;
    ASSERT_TRUE(loaded.LoadGrid(file, &reason)) << reason;
    EXPECT_EQ(loaded.GetGridLength(), 1u);
    EXPECT_EQ(loaded.GetGridWidth(), 1u);
    EXPECT_EQ(loaded.GetGridHeight(), 1u);
    ExpectPlanesEqual(reference::CopyPlanes(grid), loaded, "one cell");
}

// Damaged grid parts are refused with a reason and leave the grid exactly as it was.
TEST(CellularCloudGridFile, DamagedPartsAreRefusedAndChangeNothing) {
    // The planes of an 8x32x4 grid: one word per row, 32 words, and 16 bytes per word across the
    // four planes.
    const std::string planes8x32x4(16 * 8 * 4, '\x5A');
    const struct {
        std::string bytes;
        std::string reasonMentions;
    } cases[] = {
        {"", "before the grid dimensions"},
        {U32(8) + U32(32), "before the grid dimensions"},
        {U32(8) + U32(32) + U32(64) + planes8x32x4, "GridHeight 64 is outside 1 to 32"},
        {U32(1024) + U32(32) + U32(4), "GridLength 1024 is outside 1 to 512"},
        {U32(8) + U32(100) + U32(4), "GridWidth 100 is not a power of two"},
        {U32(0xFFFFFFFFu) + U32(0xFFFFFFFFu) + U32(0xFFFFFFFFu), "outside"},
        {U32(8) + U32(32) + U32(4) + planes8x32x4.substr(0, 100), "inside the humidity plane (100 of 128 bytes)"},
        {U32(8) + U32(32) + U32(4) + planes8x32x4.substr(0, 511), "inside the eligible plane"},
    };
    // A 100-byte cut ends inside humidity, the first plane, and a 511-byte cut ends one byte short
    // in eligible, the last plane. The all-ones dimensions must be refused as out of range.
    for (const auto& c : cases) {
        TestGrid grid;
        grid.SetGridLength(16);
        grid.Init(nullptr, nullptr, nullptr, nullptr, 16, 64, 8);
        grid.SetCloud(3, 4, 5);
        const reference::Planes before = reference::CopyPlanes(grid);
        std::istringstream file(c.bytes);
        std::string reason;
        // Every refusal must leave the built 64x16x8 grid, including the cloud cell set above,
        // exactly as it was.
        EXPECT_FALSE(grid.LoadGrid(file, &reason));
        EXPECT_NE(reason.find(c.reasonMentions), std::string::npos) << reason;
        EXPECT_EQ(grid.GetGridWidth(), 64u);
        EXPECT_EQ(grid.GetGridLength(), 16u);
        EXPECT_EQ(grid.GetGridHeight(), 8u);
        ExpectPlanesEqual(before, grid, c.reasonMentions);
    }
}

} // namespace
} // namespace velk::clouds
