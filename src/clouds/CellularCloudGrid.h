#pragma once

#include "clouds/MemoryBlock.h"
#include "clouds/NoiseInterface.h"
#include "graph/meta/PropertyDeclaration.h"
#include "graph/standardnodes/MemoryUsageInterface.h"
#include "math/RandomNumberGenerator.h"

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

namespace velk::graph::meta {
class MemoryInterface;
class Node;
} // namespace velk::graph::meta
namespace velk::graph::standardnodes {
class ShowProgressInterface;
}

namespace velk::clouds {

// The largest power of two not above n; 0 and 1 give 1 (100 gives 64, 512 gives 512).
unsigned pow2floor(unsigned n);

// The grid's properties: (Type, Name, Ordinal, Kind, Default, [Minimum, Maximum,] Hook, Virtual,
// Help). The dimensions count cells: width along x (east), length along y (north), height along
// z (up). NoiseResolution and NoiseOctaves are set by the owning node (32 and 5).
#define VELK_CLOUDS_CELLULAR_CLOUD_GRID_PROPERTIES(CATEGORY, RANGED, PLAIN)                                            \
    CATEGORY(Detail, 296, 316)                                                                                         \
    RANGED(unsigned int, GridLength, 301, Definition, 0u, 8u, 512u, ChangedGrid, ,                                     \
           "Y (North-South) axis grid size of volumetric texture")                                                     \
    RANGED(unsigned int, GridWidth, 306, Definition, 0u, 8u, 512u, ChangedGrid, ,                                      \
           "X (East-West) axis grid size of volumetric texture")                                                       \
    RANGED(unsigned int, GridHeight, 311, Definition, 0u, 4u, 32u, ChangedGrid, ,                                      \
           "Z (Up-Down) axis grid size of volumetric texture")                                                         \
    CATEGORY(Generation, 321, 371)                                                                                     \
    RANGED(unsigned int, MarchSteps, 326, Definition, 0u, 0u, 100u, NeedRecalculate, ,                                 \
           "Number of steps to march growing the clouds")                                                              \
    RANGED(unsigned int, RandomSeed, 331, Definition, 1u, 1u, 1000u, NeedRecalculate, ,                                \
           "Integer random number seed for cloud generation")                                                          \
    RANGED(float, Humidity, 336, Definition, 0.4f, 0.0f, 1.0f, NeedRecalculate, ,                                      \
           "Humidity coefficient: more humid = more clouds")                                                           \
    RANGED(float, Activation, 341, Definition, 0.001f, 0.0f, 1.0f, NeedRecalculate, ,                                  \
           "Cloud seeding activation coefficient")                                                                     \
    RANGED(unsigned int, NoiseScale, 346, Definition, 1u, 1u, 512u, ChangedNoise, ,                                    \
           "Scale in grid units of random cloud growth - 1 = small scattered clouds, 100 = large clumped clouds")      \
    PLAIN(bool, Wrap, 351, Definition, true, NeedRecalculate, , "Wrap the cloud data horizontally")                    \
    PLAIN(bool, Realtime, 356, Definition, false, NeedRecalculate, ,                                                   \
          "Realtime adjustment of humidity etc between march steps")                                                   \
    RANGED(unsigned int, NoiseResolution, 361, Definition, 32u, 4u, 128u, ChangedNoise, ,                              \
           "Resolution of the 3D Perlin noise used to generate clouds")                                                \
    RANGED(unsigned int, NoiseOctaves, 366, Definition, 5u, 1u, 12u, ChangedNoise, ,                                   \
           "Number of octaves in the Perlin noise function")

// The cellular automaton that grows clouds.
//
// Every cell carries four one-bit states (humid, activated, cloudy, eligible) and a derived
// adjacency bit. Each state lives in its own bit plane of 32-bit words; cell (x, y, z) is bit
// i = x + P·(y + GridLength·z) of its plane, word i >> 5, bit i & 31 (bit 0 least significant),
// P being the padded width max(GridWidth, 32). A row (fixed y and z) is P/32 consecutive words, so
// one word holds 32 neighbours along x and a march step updates them together:
//
//   word   0        1              P/32-1     P/32 ...
//        | x 0..31 | x 32..63 | ... |         | row y+1 ...
//
// Humidity is drawn once from a 3D noise field (noise below Humidity), activation is seeded at
// random in the bottom layer and spreads to humid neighbours, an activated cell turns to cloud
// after one step. The owning node (CellularCloudNode) supplies noise, progress and memory and
// reacts to the two hooks Recalculate and ChangedGrid.
//
// The planes know the dimensions they were built with (by Init or LoadGrid). Setting a dimension
// property only takes effect at the next Init; until then every reader and writer of the planes
// keeps to the planes' own dimensions, so a pending size change can never address outside them.
class CellularCloudGrid : public graph::standardnodes::MemoryUsageInterface {
public:
    enum class Plane { Eligible, Humidity, Cloud, Activation, Adjacency };

    CellularCloudGrid();
    CellularCloudGrid(const CellularCloudGrid&) = delete;
    CellularCloudGrid& operator=(const CellularCloudGrid&) = delete;

    // Bytes held: the object plus 20 per allocated word (five planes of one word each).
    unsigned GetMemoryUsage() const override;
    // The owner's reaction to a request to regenerate the grid.
    virtual void Recalculate() = 0;
    // The owner's reaction to a change of the grid's dimensions.
    virtual void ChangedGrid() = 0;
    ~CellularCloudGrid() override;
    // The grid part of a ".cloudgrid" file, little-endian: GridLength, GridWidth, GridHeight (u32
    // each), then the humidity, activation, cloud and eligible planes, N words each,
    // N = GridLength·P·GridHeight/32. A grid never built is written as three zero dimensions.
    virtual void SaveGrid(std::ostream& stream) const;
    // Reads a grid part into scratch storage and only then replaces the planes, so a refused
    // stream changes nothing. Refused: dimensions outside their property ranges or not powers of
    // two (every grid this program builds has power-of-two dimensions), or a stream that ends
    // before the last plane. On refusal `reason` (when given) says why. Three zero dimensions
    // stand for a grid never built: the planes are dropped and the properties left as they are.
    virtual bool LoadGrid(std::istream& stream, std::string* reason = nullptr);

    VELK_DECLARE_PROPERTIES(VELK_CLOUDS_CELLULAR_CLOUD_GRID_PROPERTIES)

    // Builds a fresh grid: allocates (or reuses) the planes, draws humidity from the noise and
    // seeds activation. Null `progress` or `memory` are not used; a null `noise` keeps the current
    // source. Non-zero `length`, `width`, `height` replace the dimension properties (a width that
    // is not a multiple of 8 is ignored); a dimension still 0 becomes 1 and one above its range
    // becomes the range's maximum. `node` is the owner reported to `progress`.
    void Init(graph::standardnodes::ShowProgressInterface* progress, graph::meta::MemoryInterface* memory,
              graph::meta::Node* node, NoiseInterface* noise, unsigned length, unsigned width, unsigned height);

    // One whole automaton step: the adjacency of every layer, then the update of every row, so the
    // update is synchronous. True when the grid has planes (nothing happens without).
    bool March();
    // The adjacency words of layer z (all rows), advancing `word` by the words written. False, and
    // nothing done, when z is not a layer of the planes.
    bool PartialMarchAdjacentFunction(int z, unsigned& word);
    // Applies the update rules to row z·GridLength + y, advancing `word` by the words of the row.
    // False, and nothing done, when the row is not one of the planes.
    bool PartialMarch(int row, unsigned& word);

    // 1 for a cloudy cell, 0 otherwise, outside x < GridWidth, y < GridLength, z < GridHeight and
    // before the planes exist.
    int GetCloud(unsigned x, unsigned y, unsigned z) const;
    // The same with Wrap: x and y taken modulo the width and length, z outside the layers 0;
    // without Wrap any coordinate outside its dimension gives 0.
    int GetCloud(int x, int y, int z) const;
    // Set one cell's cloud or activation bit; cells outside the planes are ignored.
    void SetCloud(unsigned x, unsigned y, unsigned z);
    void SetAct(unsigned x, unsigned y, unsigned z);
    // The addressing rule: word = i >> 5, bit = i & 31 of i = x + P·(y + GridLength·z).
    void GetIndexAndBit(unsigned x, unsigned y, unsigned z, unsigned& word, unsigned& bit) const;

    // Noise cache entry k = GetNoiseAtGrid(z, y, 32·w + k), for word w of row (y, z).
    void MakeNoiseCache(unsigned z, unsigned y, unsigned w);
    // The noise at a cell: the float noise at (x, y, z)/NoiseScale, in noise tile units. Without
    // a noise source 1, which is never below Humidity: no cell is humid.
    float GetNoiseAtGrid(unsigned z, unsigned y, unsigned x) const;
    // Bit k set when noise cache entry k is strictly below Humidity.
    unsigned GetNoiseMask() const;
    // The same test, used as "cloud survives" in realtime mode.
    unsigned GetExtinctionMask() const;
    // 32 draws of FRand(0, 1), bit k (k = 0 first) set when draw k is strictly below Activation.
    unsigned GetNewActivation();

    // Frees the five planes. Each goes back to the allocator it came from, which the planes
    // remember: `memory` is accepted for callers written against the allocating service but
    // is not needed to find it.
    void DeallocateMemory(graph::meta::MemoryInterface* memory);

    // The planes as they are, for the renderer's texture baking and for tests.
    bool HasPlanes() const { return m_EligibleBits.IsAllocated(); }
    unsigned GetWordCount() const { return m_WordCount; }
    unsigned GetPaddedWidth() const { return m_PaddedWidth; }
    // Dimensions the planes were built with (0 before any).
    unsigned GetPlaneWidth() const { return m_PlaneWidth; }
    unsigned GetPlaneLength() const { return m_PlaneLength; }
    unsigned GetPlaneHeight() const { return m_PlaneHeight; }
    std::span<std::uint32_t> GetPlaneWords(Plane plane);
    std::span<const std::uint32_t> GetPlaneWords(Plane plane) const;

    // The noise source currently sampled (not owned), or null.
    NoiseInterface* GetNoiseSource() const { return m_Noise; }
    // The generator of the seeding and of realtime re-activation.
    math::RandomNumberGenerator& GetRandomNumberGenerator() { return m_Random; }

protected:
    // Noise step ← 1/NoiseScale; dimensions rounded down to powers of two; needs recalculation;
    // then the owner's Recalculate.
    void NeedRecalculate();
    void Recalc() { Recalculate(); }
    // NoiseScale and NoiseResolution rounded to powers of two and kept within the grid, then the
    // owner's ChangedGrid.
    void ChangedNoise();

    // A grid part read into scratch storage, installed only once it has been read whole.
    struct GridPart {
        unsigned length = 0, width = 0, height = 0;
        unsigned paddedWidth = 0, wordCount = 0;
        MemoryBlock eligible, humidity, cloud, activation, adjacency;
    };
    bool ReadGridPart(std::istream& stream, GridPart& part, graph::meta::MemoryInterface* memory,
                      std::string* reason) const;
    // Takes the planes of `part` (leaving it the old ones) and its dimensions, straight into the
    // properties as stored. A part without planes only drops the current planes.
    void InstallGridPart(GridPart& part);

    NoiseInterface* m_Noise = nullptr;
    bool m_NeedsRecalculation = true;
    MemoryBlock m_EligibleBits;   // cells that the realtime rule may make humid again; all ones after Init
    MemoryBlock m_HumidityBits;   // hum
    MemoryBlock m_CloudBits;      // cld, the automaton's result
    MemoryBlock m_ActivationBits; // act
    MemoryBlock m_AdjacencyBits;  // OR of act over each cell's neighbourhood; scratch, never saved
    float m_NoiseCache[32] = {};
    unsigned m_PaddedWidth = 32; // P
    math::RandomNumberGenerator m_Random;
    unsigned m_WordCount = 0; // N, the length of each plane
    float m_NoiseStep = 1.0f; // 1/NoiseScale: noise tile units per cell
    unsigned m_PlaneLength = 0, m_PlaneWidth = 0, m_PlaneHeight = 0;
    std::vector<std::uint32_t> m_StepScratch; // March's copies of old activation layers, kept for reuse

private:
    std::uint32_t* Words(const MemoryBlock& block) const { return const_cast<MemoryBlock&>(block).As<std::uint32_t>(); }
    void AllocatePlanes(unsigned wordCount, graph::meta::MemoryInterface* memory);
    // The update rules outside realtime mode over `count` consecutive words from `begin`.
    template <bool OrCloud, bool TopLayer> void UpdateWords(std::size_t begin, std::size_t count);
    // Rules 6 and 7 and the row-end clearing that follow the word updates without Wrap.
    void ClearUnwrappedRowEnds(std::size_t rowBegin);
    void UpdateRowRealtime(unsigned z, unsigned y);
};

} // namespace velk::clouds
