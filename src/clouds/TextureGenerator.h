#pragma once

#include "clouds/CloudInterface.h"
#include "math/Vector3.h"

namespace velk::graph::meta {
class Node;
}
namespace velk::graph::standardnodes {
class ShowProgressInterface;
}

// Baking a cloud and tileable noise into texel arrays for the renderer. The texel layout is
// declared first with SetBits: which bits of a texel hold red, green, blue and alpha, and how many
// bytes (1–4) a texel has. A texel is assembled as a 32-bit value
//     (red << red shift) | (green << green shift) | (blue << blue shift) | (alpha << alpha shift)
// and written as its lowest `bytes` bytes, least significant first. The layout is shared by all
// callers of this thread: declare it before each group of fills.
//
// Cloud texels: red = density (0 in the first and last z-layer), green = direct light, blue =
// secondary light, alpha = ambient light, each value × channel maximum, truncated and clamped.
// Order: z-layers outermost, then y-rows, then x; with swapYZ layers run along y and rows along z.
// Texel (x, y, z) samples the low corner min + (x/W, y/L, z/H) ⊙ (max − min) of its cell.
//
// Noise texels: red, green, blue = a random direction mapped from [−1, 1] to [0, maximum],
// alpha 0. Both noise textures tile across their width.
//
// The caller owns and sizes every texel array (texel count × bytes per texel).
namespace velk::clouds::TextureGenerator {

// A channel's shift is the position of its mask's lowest set bit and its maximum mask >> shift
// (both 0 for a mask of 0). bytesPerTexel is held to 1 … 4. Until the first call the layout is
// 32-bit A8R8G8B8 (0xFF0000, 0xFF00, 0xFF, 0xFF000000, 4).
void SetBits(unsigned redMask, unsigned greenMask, unsigned blueMask, unsigned alphaMask, unsigned bytesPerTexel);

// One texel in the current layout from four fractions (each held to [0, 1], × channel maximum,
// truncated): what the cloud fills write for density, direct, secondary and ambient light.
unsigned PackTexel(float red, float green, float blue, float alpha);
// One noise texel in the current layout: each component of `direction` mapped from [−1, 1] to
// [0, channel maximum], alpha 0.
unsigned PackDirection(const math::Vector3& direction);

// The whole cloud at its own grid resolution and box. False, writing nothing, while the cloud
// needs recalculation. progress may be null; node is the owner named to it.
bool Make3DCloudTexture(CloudInterface* cloud, unsigned char* texels,
                        graph::standardnodes::ShowProgressInterface* progress, graph::meta::Node* node, bool swapYZ);
// The same at nx × ny × nz texels over the box min … max.
bool Make3DCloudTexture(CloudInterface* cloud, unsigned nx, unsigned ny, unsigned nz, const math::Vector3& min,
                        const math::Vector3& max, unsigned char* texels,
                        graph::standardnodes::ShowProgressInterface* progress, graph::meta::Node* node, bool swapYZ);

// Texels first … first + count − 1 of the cloud's own texture (counted over the whole texture),
// written from texels + first·bytesPerTexel on; a range past the end is cut there. With flat the
// texture is one layer sampled at 5 % of the box height. Always true.
bool PartialCloudTextureFill(CloudInterface* cloud, unsigned first, unsigned count, unsigned char* texels, bool swapYZ,
                             bool flat);
bool PartialCloudTextureFill(CloudInterface* cloud, unsigned first, unsigned count, unsigned char* texels, bool swapYZ);
// The same for a texture of nx × ny × nz texels over the box min … max.
bool PartialCloudTextureFill(CloudInterface* cloud, unsigned nx, unsigned ny, unsigned nz, const math::Vector3& min,
                             const math::Vector3& max, unsigned first, unsigned count, unsigned char* texels);
// The flat layer: PartialCloudTextureFill(cloud, first, count, texels, false, true).
bool Partial2DCloudTextureFill(CloudInterface* cloud, unsigned first, unsigned count, unsigned char* texels);

// The box of a texture of layers + 2 z-layers whose inner layers sample the layers of min … max:
// widened by one layer below and above, so that the closing layers, left without density, lie
// outside the cells and every cell layer shows.
void WidenByOneLayer(math::Vector3& min, math::Vector3& max, unsigned layers);

// size³ texels, i outermost, k innermost.
void Make3DNoiseTexture(unsigned char* texels, unsigned size, unsigned octaves);
// size² texels, i outer, j inner; the noise has `frequency` cells across the texture.
void Make2DNoiseTexture(unsigned char* texels, unsigned size, unsigned frequency, unsigned octaves);

} // namespace velk::clouds::TextureGenerator
