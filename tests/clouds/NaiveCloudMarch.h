#pragma once

#include "clouds/CellularCloudGrid.h"
#include "math/RandomNumberGenerator.h"

#include <cstdint>
#include <functional>
#include <vector>

// The automaton step written cell by cell, straight from the rules, as the reference the
// bit-parallel CellularCloudGrid::March is checked against (in the tests and in the benchmark).
// It knows nothing of words, windows or rows as runs: every cell reads its neighbours one by one.
namespace velk::clouds::reference {

struct Planes {
    std::vector<std::uint32_t> eligible, humidity, cloud, activation, adjacency;
};

struct Rules {
    unsigned paddedWidth = 32, length = 1, height = 1; // cells along x (the whole padded row), y, z
    bool wrap = true, realtime = false;
    float humidity = 0.4f, activation = 0.001f;
    // The noise at cell (z, y, x), used in realtime mode only.
    std::function<float(unsigned, unsigned, unsigned)> noise;
};

inline Planes CopyPlanes(const CellularCloudGrid& grid) {
    using P = CellularCloudGrid::Plane;
    const auto copy = [&](P plane) {
        const auto words = grid.GetPlaneWords(plane);
        return std::vector<std::uint32_t>(words.begin(), words.end());
    };
    return {copy(P::Eligible), copy(P::Humidity), copy(P::Cloud), copy(P::Activation), copy(P::Adjacency)};
}

inline Rules RulesOf(const CellularCloudGrid& grid) {
    Rules rules;
    rules.paddedWidth = grid.GetPaddedWidth();
    rules.length = grid.GetPlaneLength();
    rules.height = grid.GetPlaneHeight();
    rules.wrap = grid.GetWrap();
    rules.realtime = grid.GetRealtime();
    rules.humidity = grid.GetHumidity();
    rules.activation = grid.GetActivation();
    rules.noise = [&grid](unsigned z, unsigned y, unsigned x) { return grid.GetNoiseAtGrid(z, y, x); };
    return rules;
}

class NaiveMarch {
public:
    NaiveMarch(Planes& planes, const Rules& rules) : m_Planes(planes), m_Rules(rules) {}

    // One step. `random` is drawn from exactly as the grid draws: 32 draws per word of the bottom
    // layer in realtime mode, which per cell is one draw per cell in plane order.
    void Step(math::RandomNumberGenerator& random) {
        const Rules& r = m_Rules;
        std::vector<std::uint32_t> oldActivation = m_Planes.activation;
        for (unsigned z = 0; z < r.height; ++z)
            for (unsigned y = 0; y < r.length; ++y)
                for (unsigned x = 0; x < r.paddedWidth; ++x)
                    Put(m_Planes.adjacency, x, y, z, Adjacent(oldActivation, x, y, z));

        for (unsigned z = 0; z < r.height; ++z) {
            for (unsigned y = 0; y < r.length; ++y) {
                for (unsigned x = 0; x < r.paddedWidth; ++x) {
                    const bool a = Get(oldActivation, x, y, z);
                    bool eligible = Get(m_Planes.eligible, x, y, z) && !a;
                    const bool humid = Get(m_Planes.humidity, x, y, z) && !a;
                    bool cloud = Get(m_Planes.cloud, x, y, z);
                    if (r.wrap || (y != 0 && y != r.length - 1))
                        cloud = cloud || a;
                    bool noiseHumid = false;
                    if (r.realtime)
                        noiseHumid = r.noise(z, y, x) < r.humidity;
                    const bool h = r.realtime ? eligible && noiseHumid : humid;
                    bool active = !a && h && Get(m_Planes.adjacency, x, y, z);
                    if (r.realtime) {
                        const bool survives = noiseHumid || h;
                        cloud = cloud && survives;
                        eligible = eligible || !survives;
                        if (z == 0 && random.FRand(0.0f, 1.0f) < r.activation)
                            active = true;
                    }
                    if (!r.wrap && (x == 0 || x >= r.paddedWidth - 3))
                        cloud = false;
                    if (z == r.height - 1)
                        cloud = false;
                    Put(m_Planes.eligible, x, y, z, eligible);
                    Put(m_Planes.humidity, x, y, z, humid);
                    Put(m_Planes.cloud, x, y, z, cloud);
                    Put(m_Planes.activation, x, y, z, active);
                }
            }
        }
    }

private:
    std::size_t Index(unsigned x, unsigned y, unsigned z) const {
        return x + std::size_t{m_Rules.paddedWidth} * (y + std::size_t{m_Rules.length} * z);
    }
    bool Get(const std::vector<std::uint32_t>& plane, unsigned x, unsigned y, unsigned z) const {
        const std::size_t i = Index(x, y, z);
        return (plane[i / 32] >> (i % 32)) & 1u;
    }
    void Put(std::vector<std::uint32_t>& plane, unsigned x, unsigned y, unsigned z, bool value) const {
        const std::size_t i = Index(x, y, z);
        if (value)
            plane[i / 32] |= 1u << (i % 32);
        else
            plane[i / 32] &= ~(1u << (i % 32));
    }

    // Activation at x ± 1, ± 2 (around the padded row with wrap), y ± 1, ± 2 (around the length
    // with wrap), z − 1 … z − 3 where they exist, and z + 1 for 2 ≤ z < height − 1.
    bool Adjacent(const std::vector<std::uint32_t>& act, unsigned x, unsigned y, unsigned z) const {
        const Rules& r = m_Rules;
        const int P = static_cast<int>(r.paddedWidth), L = static_cast<int>(r.length);
        for (int d : {-2, -1, 1, 2}) {
            int nx = static_cast<int>(x) + d;
            if (nx < 0 || nx >= P) {
                if (!r.wrap)
                    continue;
                nx = (nx + P) % P;
            }
            if (Get(act, static_cast<unsigned>(nx), y, z))
                return true;
        }
        for (int d : {-2, -1, 1, 2}) {
            int ny = static_cast<int>(y) + d;
            if (ny < 0 || ny >= L) {
                if (!r.wrap)
                    continue;
                ny = ((ny % L) + L) % L;
            }
            if (Get(act, x, static_cast<unsigned>(ny), z))
                return true;
        }
        for (unsigned d = 1; d <= 3; ++d)
            if (z >= d && Get(act, x, y, z - d))
                return true;
        return z >= 2 && z + 1 < r.height && Get(act, x, y, z + 1);
    }

    Planes& m_Planes;
    Rules m_Rules;
};

} // namespace velk::clouds::reference
