#pragma once

#include "base/Result.h"
#include "sky/Sky.h"

#include <string>

// The sun file written beside an exported cube map or panorama, "<base>_sun.json": where the sun
// stands (in the engine frame of the cube and panorama files, x east, y up, z north, and in the
// world frame, x east, y north, z up), its colour and illuminance at the ground after the
// atmosphere, and the sky's irradiance on a horizontal surface, in lux and in the units of the
// HDR cube exports (the model's radiance units: one is velk::sky::LuxPerUnit lux, or cd/m² for a
// radiance).
namespace nephora::scene {

// "<base>_sun.json" for an export written at `path`: its extension (if any) gives way to
// "_sun.json".
std::string SunLightFilePath(const std::string& path);

// Writes the sun file of the sky as it stands (time-stepped), whole or not at all.
velk::base::Result WriteSunLightFile(const std::string& path, velk::sky::Sky& sky);

} // namespace nephora::scene
