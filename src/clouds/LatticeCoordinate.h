#pragma once

// One coordinate of a noise lookup, in lattice cells, split into the cell it falls in
// and the position across that cell, for the linear interpolation of value noise.

#include <cmath>
#include <cstdint>

namespace velk::clouds {

struct LatticeCoordinate {
    // Index of the lattice point below p, as an unsigned 32-bit value: reducing it
    // modulo a power-of-two N wraps negative indices onto the right cells too.
    std::uint32_t index;
    // p − index, in [0, 1).
    float fraction;

    explicit LatticeCoordinate(float p) {
        // Rounding down (not toward zero) keeps the fraction in [0, 1) on both sides of
        // 0, so the field stays continuous and periodic there too.
        const float below = std::floor(p);
        index = static_cast<std::uint32_t>(static_cast<std::int64_t>(below));
        fraction = p - below;
    }
};

} // namespace velk::clouds
