#pragma once

#include "CubeMap.h"
#include "ImageFiles.h"

// The equirectangular panorama: a width × width/2 picture of the whole sphere in the engine frame
// (X east, Y up, Z north). Column x is the longitude φ = 2π (x + 0.5) / width − π measured from
// north towards east (north in the middle, east at three quarters, south at both edges), row y the
// latitude θ = π/2 − π (y + 0.5) / height (zenith at the top). The direction is
// (cos θ sin φ, sin θ, cos θ cos φ); its colour is bilinear on the cube, across face seams.
namespace nephora::cubemap {

Image Equirectangular(const Cube& cube, int width);

} // namespace nephora::cubemap
