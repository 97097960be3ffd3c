#pragma once

#include "CubeMap.h"

// The frames the assembler works between.
//
// World: x east, y north, z up (right-handed), as everywhere in Nephora. The exported faces are
// 90° pictures from the origin, their image right = look × up:
//
//   face     looks          image up    import name
//   bottom   -z (down)      +y north    ZNeg
//   top      +z (up)        +y north    ZPos
//   left     -x (west)      +y north    XPos
//   right    +x (east)      +y north    XNeg
//   front    +y (north)     -z down     YPos
//   back     -y (south)     +z up       YNeg
//
// Import frame: the six imported faces are a cube (CubeMap.h's table) in the frame X' = west,
// Y' = north, Z' = up, so each face file goes in unchanged under its import name.
//
// Engine frame: every file the assembler writes is in the y-up frame X = east, Y = up, Z = north
// (left-handed, Direct3D's and Unity's): a Direct3D, OpenGL or Vulkan cube sampled with the vector
// (east, up, north) gives that direction's colour. A right-handed y-up world with +Z south (OpenGL
// custom, glTF) samples with (x, y, -z).
namespace nephora::cubemap {

// Engine direction (X east, Y up, Z north) → import direction (X' west, Y' north, Z' up).
inline constexpr AxisMap ImportFromEngine{{0, 2, 1}, {-1, 1, 1}};

// World (x east, y north, z up) → engine frame.
inline Vector3 EngineFromWorld(const Vector3& world) { return {world.x, world.z, world.y}; }

} // namespace nephora::cubemap
