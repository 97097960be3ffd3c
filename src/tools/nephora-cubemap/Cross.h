#pragma once

#include "CubeMap.h"
#include "ImageFiles.h"

// The vertical cross: the six faces of a cube of size N unfolded into a 3N × 4N picture, folding
// back into the cube along every shared edge. In the engine frame (X east, Y up, Z north) it reads
// as the sky seen facing north: up above, west to the left, east to the right, down below, and the
// south face at the foot, turned by 180°. Texels outside the cross are black and transparent.
//
//          +----+
//          | +Y |            up
//     +----+----+----+
//     | -X | +Z | +X |  west north east
//     +----+----+----+
//          | -Y |            down
//          +----+
//          | -Z |            south, upside down
//          +----+
namespace nephora::cubemap {

Image VerticalCross(const Cube& cube);

} // namespace nephora::cubemap
