#pragma once

#include "sky/SkyInterface.h"
#include "sky/float4.h"

#include <cstdint>

// Baking the atmospheric model into textures for the renderer: an optical-depth lookup table,
// sky-colour images, in-scatter tables for the fast sky shaders, an elevation gradient with the
// average sky colour, and an ozone profile. Every generator fills caller-provided memory, four
// components per texel, row-major (rows first in memory):
//     float  four 32-bit floats      16 bytes per texel
//     half   four IEEE binary16      8 bytes per texel (rounded to nearest)
//     byte   four unsigned bytes     4 bytes per texel, trunc(255·c) limited to 255
// With BGRA the first and third components of every texel are exchanged after all arithmetic.
//
// Angles: row or 1D index k of N has y = clamp(2k/(N − 1) − 1, −1, 1) and elevation asin(−y), so
// index 0 is the zenith and N − 1 the nadir; column j of M has azimuth 2π·j/M. The view direction
// for azimuth a and elevation e is (−sin a·cos e, −cos a·cos e, sin e) in the sky's local frame
// (DirectionFromSunAngles: a counts from the south towards the west).
// Altitudes and distances in km. Each generator returns false for a null sky.
namespace velk::sky::TextureGenerator {

enum ColourFormat { RGBA = 0, BGRA = 1 };

// IEEE binary16 from single precision, the mantissa rounded to nearest; too small gives a signed
// zero, too large infinity. Tables built once per process on first use.
std::uint16_t FloatToHalf(float value);

// rows altitudes 0 … maximumAltitude × columns elevations −π/2 … π/2: (optical length, sun
// visibility, density, ozone length). Bytes unless floatOutput; then half when halfOutput, else
// float. normalise halves the lengths of the non-float forms and divides the density by 1.225
// kg/m³. Density is 0 on the last row.
bool Make2DSkyLookupTexture(SkyInterface* sky, int rows, int columns, void* target, ColourFormat format,
                            bool floatOutput, bool normalise, float maximumAltitude, bool halfOutput);

// The sky gradient: rows elevations (zenith first) × columns azimuths of sky colour × exposure
// seen from an altitude; the fourth component is the exposure. Float or byte.
bool Make2DSkyImage(SkyInterface* sky, int rows, int columns, void* target, ColourFormat format, float exposure,
                    bool floatOutput, float altitude);

// The in-scatter factor × exposure from (0, 0, altitude) moved startDistance along each direction
// to 1000 km along it, for texelCount texels from firstTexel (0: all rows × columns). The target
// is the whole texture: texel t is written at byte t × bytesPerTexel. Half when halfOutput and
// bytesPerTexel is 8, else float.
bool Make2DFastSky(SkyInterface* sky, int rows, int columns, void* target, ColourFormat format, float exposure,
                   float altitude, int firstTexel, int texelCount, bool halfOutput, int bytesPerTexel,
                   float startDistance);

// The isotropic in-scatter factor × exposure of one column of N elevations, from altitude +
// startDistance·sin e, over 100000 km; texelCount texels from firstTexel (0: all N), which the
// caller keeps within N.
bool Make1DSuperFastSky(SkyInterface* sky, int texels, void* target, ColourFormat format, float exposure,
                        float altitude, int firstTexel, int texelCount, bool halfOutput, int bytesPerTexel,
                        float startDistance);

// The light of the ground seen from an altitude (GetGroundLight) × exposure, by elevation alone (the
// ground is flat and lit alike everywhere): N texels, zero above the horizon, on rays that miss
// the ground and while the ground is off. Half (8 bytes a texel) when halfOutput, else float.
bool Make1DGroundLight(SkyInterface* sky, int texels, void* target, ColourFormat format, float exposure, float altitude,
                       bool halfOutput);

// The elevation gradient of the line of sky at right angles to the sun: N texels with
// y = 1 − 2i/N, colour desaturated towards its luminance (0.27 r + 0.67 g + 0.06 b) by
// `desaturation` (0 … 1) and × exposure, fourth component 1; smoothed smoothingPasses times with
// weights cos e; `average` receives the cos e-weighted mean colour. Float or byte.
bool Make1DSkyImage(SkyInterface* sky, int texels, void* target, float4& average, float exposure, float desaturation,
                    int smoothingPasses, ColourFormat format, bool floatOutput, float altitude);

// The ozone density profile: texel i < N − 1 holds GetOzoneAtAltitude(64·i/N) km in the first
// component; the last texel is 0. Float or byte.
bool Make1DOzoneImage(SkyInterface* sky, int texels, void* target, ColourFormat format, bool floatOutput);

} // namespace velk::sky::TextureGenerator
