#pragma once

// The quicklight march of one light grid written out plainly, cell by cell, with the automaton read
// through GetCloud and both exponentials taken at every step: the reference the node's quicklight
// (which reads the cloud plane directly and only takes exponentials after cloudy cells) must match
// byte for byte.

#include "clouds/CellularCloudGrid.h"
#include "geometry/VelkOrientation.h"
#include "math/Vector3.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace velk::clouds::reference {

struct QuicklightSetup {
    geometry::VelkOrientation frame; // the light frame, Z toward the light, axes spanning the light box
    unsigned dims[3] = {0, 0, 0};    // cells along the frame's X, Y, Z
    math::Vector3 boxMinimum;        // the cloud box the cells span, metres
    math::Vector3 boxMaximum;
    float extinction = 0.0f; // per metre of cloud
    bool wrap = true;
    bool separate = false; // transmittance and thinned transmittance in two grids, else mixed in one
    float mix = 0.5f;
};

// Fills `grid` (and `second` when separate) with nx·ny·nz bytes indexed k + nz·(j + ny·i).
inline void Quicklight(const CellularCloudGrid& cloud, const QuicklightSetup& setup, std::vector<unsigned char>& grid,
                       std::vector<unsigned char>& second) {
    const unsigned nx = setup.dims[0], ny = setup.dims[1], nz = setup.dims[2];
    grid.assign(std::size_t{nx} * ny * nz, 0);
    second.assign(setup.separate ? grid.size() : 0, 0);
    const math::Vector3 size = setup.boxMaximum - setup.boxMinimum;
    const float cells[3] = {static_cast<float>(cloud.GetPlaneWidth()), static_cast<float>(cloud.GetPlaneLength()),
                            static_cast<float>(cloud.GetPlaneHeight())};
    for (unsigned i = 0; i < nx; ++i)
        for (unsigned j = 0; j < ny; ++j) {
            const math::Vector3 o = -setup.frame.Tz() / static_cast<float>(nz);
            const float s = o.Magnitude();
            math::Vector3 m = setup.frame.GetPosition() +
                              (static_cast<float>(i) / static_cast<float>(nx)) * setup.frame.Tx() +
                              (static_cast<float>(j) / static_cast<float>(ny)) * setup.frame.Ty() + setup.frame.Tz();
            int f = 0;
            float tau = 0.0f;
            if (setup.wrap)
                for (unsigned n = 0; n < nz && m.z < setup.boxMaximum.z; ++n) {
                    m -= o;
                    --f;
                }
            m -= setup.boxMinimum;
            for (; f < static_cast<int>(nz); ++f) {
                const int x = static_cast<int>(m.x / size.x * cells[0]);
                const int y = static_cast<int>(m.y / size.y * cells[1]);
                const int z = static_cast<int>(m.z / size.z * cells[2]);
                tau += static_cast<float>(cloud.GetCloud(x, y, z)) * s;
                const float t1 = std::exp(-setup.extinction * tau);
                const float t2 = std::exp(-(setup.extinction / 12.566371f) * tau);
                if (f >= 0) {
                    const std::size_t index = (nz - 1 - f) + std::size_t{nz} * (j + std::size_t{ny} * i);
                    if (setup.separate) {
                        grid[index] = static_cast<unsigned char>(255.0f * t1);
                        second[index] = static_cast<unsigned char>(255.0f * t2);
                    } else {
                        grid[index] = static_cast<unsigned char>(
                            255.0f * std::min(setup.mix * t1 + (1.0f - setup.mix) * t2, 1.0f));
                    }
                }
                m += o;
            }
        }
}

} // namespace velk::clouds::reference
