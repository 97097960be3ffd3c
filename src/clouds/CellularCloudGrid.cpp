#include "clouds/CellularCloudGrid.h"

#include "graph/meta/RawStream.h"
#include "graph/standardnodes/ShowProgressInterface.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <istream>
#include <ostream>

namespace velk::clouds {

namespace {

using Word = std::uint32_t;

// Runs body(i) for begin <= i < end. The main part goes in fixed runs of eight words, which the
// compiler turns into vector operations at any optimisation level that vectorises at all (an
// open-ended loop would need the costlier vectoriser settings); the rest goes one word at a time.
template <class Body>
__attribute__((always_inline)) inline void ForEachWord(std::size_t begin, std::size_t end, Body&& body) {
    std::size_t i = begin;
    for (; i + 8 <= end; i += 8)
        for (std::size_t k = 0; k < 8; ++k)
            body(i + k);
    for (; i < end; ++i)
        body(i);
}

// Adjacency along x of the 32 cells of word `current`, given the words before and after it in the
// ring of the row: the 36-bit window (two cells before, the word, two cells after) shifted down
// by 0, 1, 3 and 4, written out as 32-bit shifts so that it vectorises.
inline Word AlongX(Word previous, Word current, Word next) {
    // (c << 1 | c << 2) = (c | c << 1) << 1, and likewise for the other three pairs.
    return ((current | current << 1) << 1) | ((current | current >> 1) >> 1) | ((previous | previous >> 1) >> 30) |
           ((next | next << 1) << 30);
}

void OrWords(Word* __restrict target, const Word* __restrict source, std::size_t count) {
    ForEachWord(
        0, count, [&](std::size_t i) __attribute__((always_inline)) { target[i] |= source[i]; });
}

// target[i] |= source[(i + shift) mod count]: a layer seen as a ring of rows, turned by whole rows.
void OrTurned(Word* target, const Word* source, std::size_t count, std::size_t shift) {
    OrWords(target, source + shift, count - shift);
    OrWords(target + count - shift, source, shift);
}

// The x part of the adjacency of one layer of `rows` rows of `wordsPerRow` words, assigned (not
// ORed) to `target`. Every word is first taken with its neighbours in the flat layer; the first
// and last word of each row are then redone with the neighbours of the row's own ring.
void AdjacencyAlongX(Word* __restrict target, const Word* __restrict act, std::size_t wordsPerRow, std::size_t rows,
                     bool wrap) {
    const std::size_t count = wordsPerRow * rows;
    if (wordsPerRow == 1) {
        ForEachWord(
            0, count, [&](std::size_t i) __attribute__((always_inline)) {
                const Word ring = wrap ? act[i] : 0u;
                target[i] = AlongX(ring, act[i], ring);
            });
        return;
    }
    ForEachWord(
        1, count - 1, [&](std::size_t i) __attribute__((always_inline)) {
            target[i] = AlongX(act[i - 1], act[i], act[i + 1]);
        });
    for (std::size_t first = 0; first < count; first += wordsPerRow) {
        const std::size_t last = first + wordsPerRow - 1;
        target[first] = AlongX(wrap ? act[last] : 0u, act[first], act[first + 1]);
        target[last] = AlongX(act[last - 1], act[last], wrap ? act[first] : 0u);
    }
}

// The update rules outside realtime mode, word by word (rule numbers as in the row update):
//   1. eligible &= ~a, hum &= ~a     2. cld |= a (OrCloud)     3. h = hum
//   4. act = ~a & h & adjacency      7. cld = 0 in the top layer
template <bool OrCloud, bool TopLayer>
void UpdateWordsOf(Word* __restrict eligible, Word* __restrict humidity, Word* __restrict cloud,
                   Word* __restrict activation, const Word* __restrict adjacency, std::size_t count) {
    ForEachWord(
        0, count, [&](std::size_t i) __attribute__((always_inline)) {
            const Word a = activation[i];
            eligible[i] &= ~a;
            const Word h = humidity[i] & ~a;
            humidity[i] = h;
            if constexpr (TopLayer)
                cloud[i] = 0;
            else if constexpr (OrCloud)
                cloud[i] |= a;
            activation[i] = ~a & h & adjacency[i];
        });
}

// Rows of a whole step outside realtime mode, adjacency and update in one pass. The old activation
// comes from copies taken before the step touched it, laid out with `stride` words per row: `self`
// is the rows themselves, each with a guard word on either side (the ring neighbours of its first
// and last word, or zeros without Wrap), `rowMinus1` … `rowPlus2` the rows y ∓ 1, y ∓ 2, `below1` …
// `below3` the same rows of the three layers below; `above`, with `aboveStride` words per row, the
// layer above (absent terms read a layer of zeros). The planes advance by `wordsPerRow` per row.
// Built twice, for the x86-64 baseline and for AVX2 (twice the words per operation), chosen when the
// program starts by what the processor offers; both give the same bits. Clang (the fuzzing build)
// cannot clone templates yet and builds the baseline alone.
#if defined(__clang__)
#define VELK_STEP_ROWS_CLONES
#else
#define VELK_STEP_ROWS_CLONES __attribute__((target_clones("avx2", "default")))
#endif
template <bool OrCloud, bool TopLayer>
VELK_STEP_ROWS_CLONES void
StepRows(Word* __restrict eligible, Word* __restrict humidity, Word* __restrict cloud, Word* __restrict activation,
         Word* __restrict adjacencyOut, const Word* __restrict self, const Word* __restrict rowMinus1,
         const Word* __restrict rowMinus2, const Word* __restrict rowPlus1, const Word* __restrict rowPlus2,
         const Word* __restrict below1, const Word* __restrict below2, const Word* __restrict below3,
         const Word* __restrict above, std::size_t rows, std::size_t wordsPerRow, std::size_t stride,
         std::size_t aboveStride) {
    for (std::size_t row = 0; row < rows; ++row) {
        const std::size_t p = row * wordsPerRow, c = row * stride, u = row * aboveStride;
        ForEachWord(
            0, wordsPerRow, [&](std::size_t i) __attribute__((always_inline)) {
                // The words either side of this one: the first word of a row has the padding word
                // before it (an index c + i - 1 would wrap around when c + i is 0).
                const Word* at = self + c + i;
                const Word a = at[0];
                const Word adjacency = AlongX(at[-1], a, at[1]) | rowMinus1[c + i] | rowMinus2[c + i] |
                                       rowPlus1[c + i] | rowPlus2[c + i] | below1[c + i] | below2[c + i] |
                                       below3[c + i] | above[u + i];
                adjacencyOut[p + i] = adjacency;
                eligible[p + i] &= ~a;
                const Word h = humidity[p + i] & ~a;
                humidity[p + i] = h;
                if constexpr (TopLayer)
                    cloud[p + i] = 0;
                else if constexpr (OrCloud)
                    cloud[p + i] |= a;
                activation[p + i] = ~a & h & adjacency;
            });
    }
}

// P: the width rounded up to whole words, at least one. For every width the grid is built with
// (a power of two) this is max(width, 32).
unsigned PaddedWidthFor(unsigned width) { return std::max(32u, (width + 31u) / 32u * 32u); }

constexpr Word kLastThreeCells = 7u << 29; // cells P−3 … P−1 in the last word of a row

const char* NameOf(CellularCloudGrid::Plane plane) {
    switch (plane) {
    case CellularCloudGrid::Plane::Eligible:
        return "eligible";
    case CellularCloudGrid::Plane::Humidity:
        return "humidity";
    case CellularCloudGrid::Plane::Cloud:
        return "cloud";
    case CellularCloudGrid::Plane::Activation:
        return "activation";
    case CellularCloudGrid::Plane::Adjacency:
        return "adjacency";
    }
    return "";
}

bool Refuse(std::string* reason, std::string text) {
    if (reason)
        *reason = std::move(text);
    return false;
}

} // namespace

unsigned pow2floor(unsigned n) { return std::bit_floor(std::max(n, 1u)); }

CellularCloudGrid::CellularCloudGrid() = default;
CellularCloudGrid::~CellularCloudGrid() = default;

unsigned CellularCloudGrid::GetMemoryUsage() const {
    return static_cast<unsigned>(sizeof(CellularCloudGrid)) + (HasPlanes() ? 20u * m_WordCount : 0u);
}

// ---------------------------------------------------------------------------------------------
// Hooks

void CellularCloudGrid::NeedRecalculate() {
    m_NoiseStep = 1.0f / static_cast<float>(std::max(m_NoiseScale, 1u));
    m_GridLength = pow2floor(m_GridLength);
    m_GridWidth = pow2floor(m_GridWidth);
    m_GridHeight = pow2floor(m_GridHeight);
    m_NeedsRecalculation = true;
    Recalc();
}

// One noise tile spans NoiseScale cells, so the tile may not be wider or longer than the grid, and
// one lattice cell of the noise (NoiseScale/NoiseResolution cells) not smaller than a grid cell.
// A dimension still 0 counts as the 1 it becomes when the grid is built.
void CellularCloudGrid::ChangedNoise() {
    m_NoiseScale = pow2floor(m_NoiseScale);
    m_NoiseResolution = pow2floor(m_NoiseResolution);
    m_NoiseScale = std::min({m_NoiseScale, std::max(m_GridWidth, 1u), std::max(m_GridLength, 1u)});
    m_NoiseResolution = std::min(m_NoiseResolution, m_NoiseScale);
    m_NoiseStep = 1.0f / static_cast<float>(m_NoiseScale);
    ChangedGrid();
}

// ---------------------------------------------------------------------------------------------
// Building the grid

void CellularCloudGrid::AllocatePlanes(unsigned wordCount, graph::meta::MemoryInterface* memory) {
    m_WordCount = wordCount;
    for (MemoryBlock* plane : {&m_EligibleBits, &m_HumidityBits, &m_CloudBits, &m_ActivationBits, &m_AdjacencyBits})
        plane->Free();
    for (MemoryBlock* plane : {&m_EligibleBits, &m_HumidityBits, &m_CloudBits, &m_ActivationBits, &m_AdjacencyBits})
        plane->Allocate(std::size_t{wordCount} * sizeof(Word), memory);
}

void CellularCloudGrid::Init(graph::standardnodes::ShowProgressInterface* progress,
                             graph::meta::MemoryInterface* memory, graph::meta::Node* node, NoiseInterface* noise,
                             unsigned length, unsigned width, unsigned height) {
    if (noise)
        m_Noise = noise;
    m_Random.Seed(static_cast<int>(m_RandomSeed));

    if (length)
        m_GridLength = length;
    if (width && width % 8 == 0)
        m_GridWidth = width;
    if (height)
        m_GridHeight = height;
    m_GridLength = std::clamp(m_GridLength, 1u, GetMaximumOfGridLength());
    m_GridWidth = std::clamp(m_GridWidth, 1u, GetMaximumOfGridWidth());
    m_GridHeight = std::clamp(m_GridHeight, 1u, GetMaximumOfGridHeight());
    // The noise step follows the current NoiseScale: a scale changed since the last
    // recalculation request must not leave the field sampled at the old one.
    m_NoiseStep = 1.0f / static_cast<float>(std::max(m_NoiseScale, 1u));

    const unsigned padded = PaddedWidthFor(m_GridWidth);
    const unsigned wordsPerRow = padded / 32;
    const unsigned wordCount = m_GridLength * wordsPerRow * m_GridHeight;
    if (wordCount != m_WordCount || !HasPlanes())
        AllocatePlanes(wordCount, memory);
    m_PaddedWidth = padded;
    m_PlaneLength = m_GridLength;
    m_PlaneWidth = m_GridWidth;
    m_PlaneHeight = m_GridHeight;

    const std::size_t bytes = std::size_t{wordCount} * sizeof(Word);
    std::memset(m_EligibleBits.As<Word>(), 0xFF, bytes);
    for (MemoryBlock* plane : {&m_HumidityBits, &m_CloudBits, &m_ActivationBits, &m_AdjacencyBits})
        std::memset(plane->As<Word>(), 0, bytes);

    // Humidity: one noise sample per cell, 32 cells to a word, in plane order.
    Word* humidity = m_HumidityBits.As<Word>();
    for (unsigned z = 0; z < m_GridHeight; ++z) {
        if (progress) {
            progress->SetProgress(node, static_cast<float>(z) / static_cast<float>(m_GridHeight));
            if (progress->IsCancelled(node))
                break;
        }
        for (unsigned y = 0; y < m_GridLength; ++y) {
            for (unsigned w = 0; w < wordsPerRow; ++w) {
                MakeNoiseCache(z, y, w);
                *humidity++ = GetNoiseMask();
            }
        }
    }

    // Seeds: random activation in the bottom layer, inside the reported width only.
    bool seeded = false;
    for (unsigned x = 0; x < m_GridWidth; ++x) {
        if (progress) {
            progress->SetProgress(node, static_cast<float>(x) / static_cast<float>(m_GridWidth));
            if (progress->IsCancelled(node))
                break;
        }
        for (unsigned y = 0; y < m_GridLength; ++y) {
            if (m_Random.FRand(0.0f, 1.0f) < m_Activation) {
                SetAct(x, y, 0);
                seeded = true;
            }
        }
    }

    // Without any seed the automaton would stay empty: one humid, activated cell at a random place.
    if (!seeded) {
        const float u = m_Random.FRand(0.0f, 1.0f);
        const float v = m_Random.FRand(0.0f, 1.0f);
        unsigned word = 0, bit = 0;
        GetIndexAndBit(static_cast<unsigned>(u * static_cast<float>(m_GridWidth)),
                       static_cast<unsigned>(v * static_cast<float>(m_GridLength)), 0, word, bit);
        if (word < m_WordCount) {
            m_HumidityBits.As<Word>()[word] |= 1u << bit;
            m_ActivationBits.As<Word>()[word] |= 1u << bit;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Noise

void CellularCloudGrid::MakeNoiseCache(unsigned z, unsigned y, unsigned w) {
    for (unsigned k = 0; k < 32; ++k)
        m_NoiseCache[k] = GetNoiseAtGrid(z, y, 32 * w + k);
}

float CellularCloudGrid::GetNoiseAtGrid(unsigned z, unsigned y, unsigned x) const {
    if (!m_Noise)
        return 1.0f;
    const float s = m_NoiseStep;
    return m_Noise->PerlinNoise3D(static_cast<float>(x) * s, static_cast<float>(y) * s, static_cast<float>(z) * s);
}

unsigned CellularCloudGrid::GetNoiseMask() const {
    unsigned mask = 0;
    for (unsigned k = 0; k < 32; ++k)
        if (m_NoiseCache[k] < m_Humidity)
            mask |= 1u << k;
    return mask;
}

unsigned CellularCloudGrid::GetExtinctionMask() const { return GetNoiseMask(); }

unsigned CellularCloudGrid::GetNewActivation() {
    unsigned mask = 0;
    for (unsigned k = 0; k < 32; ++k)
        if (m_Random.FRand(0.0f, 1.0f) < m_Activation)
            mask |= 1u << k;
    return mask;
}

// ---------------------------------------------------------------------------------------------
// Cells

void CellularCloudGrid::GetIndexAndBit(unsigned x, unsigned y, unsigned z, unsigned& word, unsigned& bit) const {
    const unsigned index = x + m_PaddedWidth * (y + m_PlaneLength * z);
    word = index >> 5;
    bit = index & 31;
}

int CellularCloudGrid::GetCloud(unsigned x, unsigned y, unsigned z) const {
    if (!HasPlanes() || x >= m_PlaneWidth || y >= m_PlaneLength || z >= m_PlaneHeight)
        return 0;
    unsigned word = 0, bit = 0;
    GetIndexAndBit(x, y, z, word, bit);
    return static_cast<int>((m_CloudBits.As<Word>()[word] >> bit) & 1u);
}

int CellularCloudGrid::GetCloud(int x, int y, int z) const {
    if (m_Wrap) {
        if (!HasPlanes() || z < 0 || z >= static_cast<int>(m_PlaneHeight))
            return 0;
        const int width = static_cast<int>(m_PlaneWidth);
        const int length = static_cast<int>(m_PlaneLength);
        x %= width;
        if (x < 0)
            x += width;
        y %= length;
        if (y < 0)
            y += length;
    }
    return GetCloud(static_cast<unsigned>(x), static_cast<unsigned>(y), static_cast<unsigned>(z));
}

void CellularCloudGrid::SetCloud(unsigned x, unsigned y, unsigned z) {
    if (!HasPlanes() || x >= m_PaddedWidth || y >= m_PlaneLength || z >= m_PlaneHeight)
        return;
    unsigned word = 0, bit = 0;
    GetIndexAndBit(x, y, z, word, bit);
    m_CloudBits.As<Word>()[word] |= 1u << bit;
}

void CellularCloudGrid::SetAct(unsigned x, unsigned y, unsigned z) {
    if (!HasPlanes() || x >= m_PaddedWidth || y >= m_PlaneLength || z >= m_PlaneHeight)
        return;
    unsigned word = 0, bit = 0;
    GetIndexAndBit(x, y, z, word, bit);
    m_ActivationBits.As<Word>()[word] |= 1u << bit;
}

std::span<std::uint32_t> CellularCloudGrid::GetPlaneWords(Plane plane) {
    const MemoryBlock* blocks[] = {&m_EligibleBits, &m_HumidityBits, &m_CloudBits, &m_ActivationBits, &m_AdjacencyBits};
    const MemoryBlock& block = *blocks[static_cast<int>(plane)];
    return {Words(block), block.IsAllocated() ? m_WordCount : 0u};
}

std::span<const std::uint32_t> CellularCloudGrid::GetPlaneWords(Plane plane) const {
    return const_cast<CellularCloudGrid*>(this)->GetPlaneWords(plane);
}

void CellularCloudGrid::DeallocateMemory(graph::meta::MemoryInterface*) {
    for (MemoryBlock* plane : {&m_EligibleBits, &m_HumidityBits, &m_CloudBits, &m_ActivationBits, &m_AdjacencyBits})
        plane->Free();
}

// ---------------------------------------------------------------------------------------------
// The automaton step

// Adjacency of every cell of layer z: the OR of the activation bits at x ± 1, x ± 2 (around the row
// with Wrap), y ± 1, y ± 2 (around the length with Wrap), z − 1, z − 2, z − 3 where those layers
// exist, and z + 1 only for 2 ≤ z < GridHeight − 1.
bool CellularCloudGrid::PartialMarchAdjacentFunction(int z, unsigned& word) {
    if (!HasPlanes() || z < 0 || static_cast<unsigned>(z) >= m_PlaneHeight)
        return false;
    const std::size_t wordsPerRow = m_PaddedWidth / 32;
    const std::size_t rows = m_PlaneLength;
    const std::size_t count = wordsPerRow * rows;
    const Word* act = m_ActivationBits.As<Word>() + static_cast<std::size_t>(z) * count;
    Word* adjacency = m_AdjacencyBits.As<Word>() + static_cast<std::size_t>(z) * count;

    AdjacencyAlongX(adjacency, act, wordsPerRow, rows, m_Wrap);
    for (std::size_t d = 1; d <= 2; ++d) {
        if (m_Wrap) {
            OrTurned(adjacency, act, count, (d % rows) * wordsPerRow);                 // row y + d
            OrTurned(adjacency, act, count, ((rows - d % rows) % rows) * wordsPerRow); // row y − d
        } else if (d < rows) {
            OrWords(adjacency, act + d * wordsPerRow, count - d * wordsPerRow);
            OrWords(adjacency + d * wordsPerRow, act, count - d * wordsPerRow);
        }
    }
    for (int d = 1; d <= 3; ++d)
        if (z >= d)
            OrWords(adjacency, act - static_cast<std::size_t>(d) * count, count);
    if (z >= 2 && static_cast<unsigned>(z) + 1 < m_PlaneHeight)
        OrWords(adjacency, act + count, count);

    word += static_cast<unsigned>(count);
    return true;
}

template <bool OrCloud, bool TopLayer> void CellularCloudGrid::UpdateWords(std::size_t begin, std::size_t count) {
    UpdateWordsOf<OrCloud, TopLayer>(m_EligibleBits.As<Word>() + begin, m_HumidityBits.As<Word>() + begin,
                                     m_CloudBits.As<Word>() + begin, m_ActivationBits.As<Word>() + begin,
                                     m_AdjacencyBits.As<Word>() + begin, count);
}

void CellularCloudGrid::ClearUnwrappedRowEnds(std::size_t rowBegin) {
    Word* cloud = m_CloudBits.As<Word>();
    cloud[rowBegin] &= ~1u;
    cloud[rowBegin + m_PaddedWidth / 32 - 1] &= ~kLastThreeCells;
}

// The row update in realtime mode, where humidity follows the current noise, cloud outside the humid
// region vanishes and the bottom layer is re-seeded every step.
void CellularCloudGrid::UpdateRowRealtime(unsigned z, unsigned y) {
    const unsigned wordsPerRow = m_PaddedWidth / 32;
    const std::size_t begin = std::size_t{wordsPerRow} * (y + std::size_t{m_PlaneLength} * z);
    const bool orCloud = m_Wrap || (y != 0 && y != m_PlaneLength - 1);
    const bool topLayer = z == m_PlaneHeight - 1;
    Word* eligible = m_EligibleBits.As<Word>() + begin;
    Word* humidity = m_HumidityBits.As<Word>() + begin;
    Word* cloud = m_CloudBits.As<Word>() + begin;
    Word* activation = m_ActivationBits.As<Word>() + begin;
    const Word* adjacency = m_AdjacencyBits.As<Word>() + begin;
    for (unsigned w = 0; w < wordsPerRow; ++w) {
        const Word a = activation[w];
        eligible[w] &= ~a;
        humidity[w] &= ~a;
        if (orCloud)
            cloud[w] |= a;
        MakeNoiseCache(z, y, w);
        const Word h = eligible[w] & GetNoiseMask();
        activation[w] = ~a & h & adjacency[w];
        const Word survives = GetExtinctionMask() | h;
        cloud[w] &= survives;
        eligible[w] |= ~survives;
        if (z == 0)
            activation[w] |= GetNewActivation();
        if (w == 0 && !m_Wrap)
            cloud[w] &= ~1u;
        if (topLayer)
            cloud[w] = 0;
    }
    if (!m_Wrap)
        cloud[wordsPerRow - 1] &= ~kLastThreeCells;
}

bool CellularCloudGrid::PartialMarch(int row, unsigned& word) {
    if (!HasPlanes() || row < 0 || static_cast<unsigned>(row) >= m_PlaneLength * m_PlaneHeight)
        return false;
    const unsigned z = static_cast<unsigned>(row) / m_PlaneLength;
    const unsigned y = static_cast<unsigned>(row) % m_PlaneLength;
    const unsigned wordsPerRow = m_PaddedWidth / 32;
    if (m_Realtime) {
        UpdateRowRealtime(z, y);
    } else {
        const std::size_t begin = std::size_t{wordsPerRow} * static_cast<unsigned>(row);
        if (z == m_PlaneHeight - 1)
            UpdateWords<false, true>(begin, wordsPerRow);
        else if (m_Wrap || (y != 0 && y != m_PlaneLength - 1))
            UpdateWords<true, false>(begin, wordsPerRow);
        else
            UpdateWords<false, false>(begin, wordsPerRow);
        if (!m_Wrap)
            ClearUnwrappedRowEnds(begin);
    }
    word += wordsPerRow;
    return true;
}

// The same step as the sliced sequence (every layer's adjacency, then every row). In realtime mode
// it is that sequence. Otherwise each layer is done in one pass: its old activation is first copied
// aside (rows with their ring guards) into one of four slots, so that the layer's own rows and the
// three layers below are read from their old copies while the layer is updated in place, and the
// layer above is read before its own update. The rows 2 … GridLength − 3 of a layer share their
// rules and go through as one run; the two rows at each end, whose neighbours wrap or are missing,
// go one by one.
bool CellularCloudGrid::March() {
    if (!HasPlanes())
        return false;
    if (m_Realtime) {
        unsigned word = 0;
        for (unsigned z = 0; z < m_PlaneHeight; ++z)
            PartialMarchAdjacentFunction(static_cast<int>(z), word);
        word = 0;
        for (unsigned row = 0; row < m_PlaneLength * m_PlaneHeight; ++row)
            PartialMarch(static_cast<int>(row), word);
        return true;
    }

    const std::size_t wordsPerRow = m_PaddedWidth / 32;
    const std::size_t rows = m_PlaneLength;
    const std::size_t layers = m_PlaneHeight;
    const std::size_t stride = wordsPerRow + 2;
    const std::size_t copyWords = rows * stride;
    const std::size_t layerWords = rows * wordsPerRow;
    // Four slots of old layers, then one layer of zeros for the terms that do not exist.
    m_StepScratch.resize(5 * copyWords);
    std::fill(m_StepScratch.begin() + static_cast<std::ptrdiff_t>(4 * copyWords), m_StepScratch.end(), 0u);
    const Word* zeros = m_StepScratch.data() + 4 * copyWords + 1;
    Word* const planes[] = {m_EligibleBits.As<Word>(), m_HumidityBits.As<Word>(), m_CloudBits.As<Word>(),
                            m_ActivationBits.As<Word>(), m_AdjacencyBits.As<Word>()};
    Word* activation = planes[3];

    for (std::size_t z = 0; z < layers; ++z) {
        Word* copy = m_StepScratch.data() + (z % 4) * copyWords;
        const Word* layer = activation + z * layerWords;
        for (std::size_t y = 0; y < rows; ++y) {
            Word* row = copy + y * stride;
            const Word* source = layer + y * wordsPerRow;
            std::memcpy(row + 1, source, wordsPerRow * sizeof(Word));
            row[0] = m_Wrap ? source[wordsPerRow - 1] : 0u;
            row[stride - 1] = m_Wrap ? source[0] : 0u;
        }
        const auto oldLayer = [&](std::size_t d) -> const Word* {
            return z >= d ? m_StepScratch.data() + ((z - d) % 4) * copyWords + 1 : zeros;
        };
        const Word* below[3] = {oldLayer(1), oldLayer(2), oldLayer(3)};
        const bool hasAbove = z >= 2 && z + 1 < layers;
        const Word* above = hasAbove ? activation + (z + 1) * layerWords : zeros;
        const std::size_t aboveStride = hasAbove ? wordsPerRow : stride;
        const bool topLayer = z == layers - 1;

        // Rows first … first + count − 1, whose neighbours d rows away are those rows shifted by d.
        const auto run = [&](std::size_t first, std::size_t count, const Word* const(&neighbours)[4], bool orCloud) {
            const std::size_t c = first * stride;
            Word* p[5];
            for (int k = 0; k < 5; ++k)
                p[k] = planes[k] + z * layerWords + first * wordsPerRow;
            const Word* self = copy + c + 1;
            const Word* up = above + first * aboveStride;
            if (topLayer)
                StepRows<false, true>(p[0], p[1], p[2], p[3], p[4], self, neighbours[0], neighbours[1], neighbours[2],
                                      neighbours[3], below[0] + c, below[1] + c, below[2] + c, up, count, wordsPerRow,
                                      stride, aboveStride);
            else if (orCloud)
                StepRows<true, false>(p[0], p[1], p[2], p[3], p[4], self, neighbours[0], neighbours[1], neighbours[2],
                                      neighbours[3], below[0] + c, below[1] + c, below[2] + c, up, count, wordsPerRow,
                                      stride, aboveStride);
            else
                StepRows<false, false>(p[0], p[1], p[2], p[3], p[4], self, neighbours[0], neighbours[1], neighbours[2],
                                       neighbours[3], below[0] + c, below[1] + c, below[2] + c, up, count, wordsPerRow,
                                       stride, aboveStride);
        };
        // Row y + d of the old copy: around the length with Wrap, zeros beyond the edges without.
        const auto neighbour = [&](std::size_t y, long d) -> const Word* {
            long other = static_cast<long>(y) + d;
            const long length = static_cast<long>(rows);
            if (other < 0 || other >= length) {
                if (!m_Wrap)
                    return zeros;
                other = ((other % length) + length) % length;
            }
            return copy + static_cast<std::size_t>(other) * stride + 1;
        };
        for (std::size_t y = 0; y < rows; ++y) {
            if (y == 2 && rows > 4) {
                const std::size_t c = 2 * stride + 1;
                const Word* const shifted[4] = {copy + c - stride, copy + c - 2 * stride, copy + c + stride,
                                                copy + c + 2 * stride};
                run(2, rows - 4, shifted, true);
                y = rows - 3;
                continue;
            }
            const Word* const edges[4] = {neighbour(y, -1), neighbour(y, -2), neighbour(y, 1), neighbour(y, 2)};
            run(y, 1, edges, m_Wrap || (y != 0 && y != rows - 1));
        }
        if (!m_Wrap)
            for (std::size_t y = 0; y < rows; ++y)
                ClearUnwrappedRowEnds(z * layerWords + y * wordsPerRow);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The grid part of a ".cloudgrid" file

void CellularCloudGrid::SaveGrid(std::ostream& stream) const {
    if (!HasPlanes()) {
        for (int k = 0; k < 3; ++k)
            graph::meta::WriteRaw(stream, std::uint32_t{0});
        return;
    }
    graph::meta::WriteRaw(stream, std::uint32_t{m_PlaneLength});
    graph::meta::WriteRaw(stream, std::uint32_t{m_PlaneWidth});
    graph::meta::WriteRaw(stream, std::uint32_t{m_PlaneHeight});
    const std::streamsize bytes = static_cast<std::streamsize>(std::size_t{m_WordCount} * sizeof(Word));
    for (const MemoryBlock* plane : {&m_HumidityBits, &m_ActivationBits, &m_CloudBits, &m_EligibleBits})
        stream.write(reinterpret_cast<const char*>(plane->As<Word>()), bytes);
}

bool CellularCloudGrid::ReadGridPart(std::istream& stream, GridPart& part, graph::meta::MemoryInterface* memory,
                                     std::string* reason) const {
    std::uint32_t dimensions[3] = {};
    for (std::uint32_t& dimension : dimensions)
        if (!graph::meta::ReadRaw(stream, dimension))
            return Refuse(reason, "the file ends before the grid dimensions");
    part.length = dimensions[0];
    part.width = dimensions[1];
    part.height = dimensions[2];
    if (part.length == 0 && part.width == 0 && part.height == 0)
        return true; // a grid never built

    // A grid is built down to one cell along an axis (a dimension still 0 becomes 1, as in a
    // default cloud), so the stored dimensions may lie below the properties' minimums.
    struct Check {
        const char* name;
        unsigned value, minimum, maximum;
    };
    const Check checks[] = {
        {"GridLength", part.length, 1u, GetMaximumOfGridLength()},
        {"GridWidth", part.width, 1u, GetMaximumOfGridWidth()},
        {"GridHeight", part.height, 1u, GetMaximumOfGridHeight()},
    };
    for (const Check& check : checks) {
        if (check.value < check.minimum || check.value > check.maximum)
            return Refuse(reason, "stored " + std::string(check.name) + " " + std::to_string(check.value) +
                                      " is outside " + std::to_string(check.minimum) + " to " +
                                      std::to_string(check.maximum));
        if (!std::has_single_bit(check.value))
            return Refuse(reason, "stored " + std::string(check.name) + " " + std::to_string(check.value) +
                                      " is not a power of two");
    }

    part.paddedWidth = PaddedWidthFor(part.width);
    part.wordCount = part.length * (part.paddedWidth / 32) * part.height;
    const std::size_t bytes = std::size_t{part.wordCount} * sizeof(Word);
    for (MemoryBlock* plane : {&part.eligible, &part.humidity, &part.cloud, &part.activation, &part.adjacency})
        plane->Allocate(bytes, memory);
    std::memset(part.adjacency.As<Word>(), 0, bytes);

    const std::pair<MemoryBlock*, Plane> stored[] = {{&part.humidity, Plane::Humidity},
                                                     {&part.activation, Plane::Activation},
                                                     {&part.cloud, Plane::Cloud},
                                                     {&part.eligible, Plane::Eligible}};
    for (const auto& [block, plane] : stored) {
        stream.read(block->As<char>(), static_cast<std::streamsize>(bytes));
        if (static_cast<std::size_t>(stream.gcount()) != bytes)
            return Refuse(reason, "the file ends inside the " + std::string(NameOf(plane)) + " plane (" +
                                      std::to_string(stream.gcount()) + " of " + std::to_string(bytes) + " bytes)");
    }
    return true;
}

void CellularCloudGrid::InstallGridPart(GridPart& part) {
    if (part.wordCount == 0) {
        DeallocateMemory(nullptr);
        m_WordCount = 0;
        m_PlaneLength = m_PlaneWidth = m_PlaneHeight = 0;
        return;
    }
    m_GridLength = part.length;
    m_GridWidth = part.width;
    m_GridHeight = part.height;
    m_PaddedWidth = part.paddedWidth;
    m_WordCount = part.wordCount;
    m_PlaneLength = part.length;
    m_PlaneWidth = part.width;
    m_PlaneHeight = part.height;
    m_EligibleBits.swap(part.eligible);
    m_HumidityBits.swap(part.humidity);
    m_CloudBits.swap(part.cloud);
    m_ActivationBits.swap(part.activation);
    m_AdjacencyBits.swap(part.adjacency);
}

bool CellularCloudGrid::LoadGrid(std::istream& stream, std::string* reason) {
    GridPart part;
    if (!ReadGridPart(stream, part, nullptr, reason))
        return false;
    InstallGridPart(part);
    return true;
}

} // namespace velk::clouds

#include "graph/exporttable/Publication.h"

// Besides the properties, the getters of values without setter, which panels show read-only.
// GetNewActivation is left out: it draws from the grid's generator, so reading it would change
// the cloud.
VELK_PUBLISH_CLASS(velk::clouds::CellularCloudGrid) {
    using velk::clouds::CellularCloudGrid;
    publish.Base<velk::graph::standardnodes::MemoryUsageInterface>();
    publish.Destructor();
    VELK_PUBLISH_PROPERTIES(velk::clouds::CellularCloudGrid, VELK_CLOUDS_CELLULAR_CLOUD_GRID_PROPERTIES)
    publish.Function("GetMemoryUsage", &CellularCloudGrid::GetMemoryUsage);
    publish.Function("GetNoiseMask", &CellularCloudGrid::GetNoiseMask);
    publish.Function("GetExtinctionMask", &CellularCloudGrid::GetExtinctionMask);
    publish.Function("GetWordCount", &CellularCloudGrid::GetWordCount);
    publish.Function("GetPaddedWidth", &CellularCloudGrid::GetPaddedWidth);
    publish.Function("GetPlaneWidth", &CellularCloudGrid::GetPlaneWidth);
    publish.Function("GetPlaneLength", &CellularCloudGrid::GetPlaneLength);
    publish.Function("GetPlaneHeight", &CellularCloudGrid::GetPlaneHeight);
}
