#pragma once

#include "CubeMap.h"

#include <cstdint>
#include <optional>
#include <string>

// The texel formats of the files the assembler writes, by their Direct3D names (channels listed
// from the most significant bits, so A8B8G8R8 holds the bytes R, G, B, A in memory).
namespace nephora::cubemap {

enum class PixelFormat {
    DXT1,         // BC1: 4 bits per texel, RGB with at most a 1-bit alpha (opaque here)
    DXT5,         // BC3: 8 bits per texel, RGB and an interpolated alpha
    A8B8G8R8,     // 8 bits per channel, unsigned normalised
    A16B16G16R16F // 16-bit floats per channel, rounded to nearest
};

// The format named on the command line ("DXT1", ...), ignoring case; none for an unknown name.
std::optional<PixelFormat> ParsePixelFormat(const std::string& name);
const char* PixelFormatName(PixelFormat format);

// 8-bit channels: clamped to [0, 1] and rounded to the nearest of 255 steps.
std::uint8_t ToUnorm8(float value);
// IEEE half float, rounded to nearest even; beyond the largest half, infinity.
std::uint16_t ToHalf(float value);
float FromHalf(std::uint16_t half);

// The colour as the format stores it, read back as floats (the block formats as their 8-bit
// end points would hold it before compression).
Colour Quantise(const Colour& colour, PixelFormat format);

} // namespace nephora::cubemap
