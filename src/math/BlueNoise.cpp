#include "math/BlueNoise.h"

#include "math/RandomNumberGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace velk::math {

namespace {

// The pattern and the energy every pixel gets from the set pixels around it (Gaussian falloff,
// distances wrapped around the torus).
class Pattern {
public:
    explicit Pattern(unsigned size) : m_Size(size), m_Set(std::size_t{size} * size, false), m_Energy(m_Set.size()) {
        // The kernel by wrapped offset, so that an update is one pass over the map.
        constexpr double Sigma = 1.5;
        m_Kernel.resize(m_Set.size());
        for (unsigned dy = 0; dy < size; ++dy)
            for (unsigned dx = 0; dx < size; ++dx) {
                const double x = std::min(dx, size - dx), y = std::min(dy, size - dy);
                m_Kernel[std::size_t{dy} * size + dx] = std::exp(-(x * x + y * y) / (2.0 * Sigma * Sigma));
            }
    }

    std::size_t Count() const { return m_Set.size(); }
    bool IsSet(std::size_t i) const { return m_Set[i]; }

    void Flip(std::size_t i) {
        m_Set[i] = !m_Set[i];
        const double sign = m_Set[i] ? 1.0 : -1.0;
        const unsigned x0 = static_cast<unsigned>(i % m_Size), y0 = static_cast<unsigned>(i / m_Size);
        for (unsigned y = 0; y < m_Size; ++y) {
            const unsigned dy = (y + m_Size - y0) % m_Size;
            for (unsigned x = 0; x < m_Size; ++x) {
                const unsigned dx = (x + m_Size - x0) % m_Size;
                m_Energy[std::size_t{y} * m_Size + x] += sign * m_Kernel[std::size_t{dy} * m_Size + dx];
            }
        }
    }

    // The set pixel with the most energy around it (the tightest cluster), or the unset one with the
    // least (the largest void); ties go to the first.
    std::size_t TightestCluster() const { return Extreme(true); }
    std::size_t LargestVoid() const { return Extreme(false); }

private:
    std::size_t Extreme(bool set) const {
        std::size_t best = 0;
        double bestEnergy = set ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < m_Set.size(); ++i)
            if (m_Set[i] == set && (set ? m_Energy[i] > bestEnergy : m_Energy[i] < bestEnergy)) {
                best = i;
                bestEnergy = m_Energy[i];
            }
        return best;
    }

    unsigned m_Size;
    std::vector<bool> m_Set;
    std::vector<double> m_Energy;
    std::vector<double> m_Kernel;
};

} // namespace

std::vector<float> MakeBlueNoise(unsigned size, std::uint32_t seed) {
    Pattern pattern(size);
    const std::size_t n = pattern.Count();
    if (n == 0)
        return {};

    // A tenth of the pixels at random, relaxed until the cluster removed is the void it would fill.
    RandomNumberGenerator random;
    random.Seed(static_cast<int>(seed % 2147483646u) + 1);
    const std::size_t initial = std::max<std::size_t>(1, n / 10);
    for (std::size_t placed = 0; placed < initial;) {
        const auto i = std::min(static_cast<std::size_t>(random.FRand(0.0f, float(n))), n - 1);
        if (!pattern.IsSet(i)) {
            pattern.Flip(i);
            ++placed;
        }
    }
    for (std::size_t round = 0; round < n; ++round) {
        const std::size_t cluster = pattern.TightestCluster();
        pattern.Flip(cluster);
        const std::size_t hole = pattern.LargestVoid();
        pattern.Flip(hole);
        if (hole == cluster)
            break;
    }

    std::vector<std::size_t> rank(n, 0);
    // The initial pattern's pixels ranked from the last: its tightest clusters go first.
    {
        Pattern removing = pattern;
        for (std::size_t r = initial; r-- > 0;) {
            const std::size_t cluster = removing.TightestCluster();
            removing.Flip(cluster);
            rank[cluster] = r;
        }
    }
    // Then every other pixel, each filling the largest void left.
    for (std::size_t r = initial; r < n; ++r) {
        const std::size_t hole = pattern.LargestVoid();
        pattern.Flip(hole);
        rank[hole] = r;
    }

    std::vector<float> values(n);
    for (std::size_t i = 0; i < n; ++i)
        values[i] = static_cast<float>(rank[i]) / static_cast<float>(n);
    return values;
}

} // namespace velk::math
