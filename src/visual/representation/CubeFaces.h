#pragma once

#include <array>

namespace velk::visual::representation {

// The six faces of a cube map in the order used everywhere: the export writes them as
// <base>_<face>.<extension>, the sky box's stash keeps them, the cube-map assembler imports them.
// World axes x east, y north, z up: "bottom" looks down (-z), "left" west, "front" north.
inline constexpr std::array<const char*, 6> CubeFaceNames = {"bottom", "top", "left", "right", "front", "back"};

} // namespace velk::visual::representation
