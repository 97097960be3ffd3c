/*
 * Gathers the sun's direction, angles and light, at the ground point below the viewer, from a sky.
 */
#include "sky/SunLight.h"

#include <cmath>

namespace velk::sky {

SunLight GetSunLight(Sky& sky) {
    SunLight light;
    light.directionToSun = sky.GetDirectionToSun();
    light.azimuth = sky.GetSunAzimuth();
    light.elevation = sky.GetSunElevation();
    light.normal = sky.GetSunlightColour(float4{0.0f, 0.0f, 0.0f, 0.0f});
    // The w channel is cleared so only colour remains.
    light.normal.w = 0.0f;
    const GroundIrradiance irradiance = sky.GetGroundIrradiance();
    light.horizontal = irradiance.sun;
    light.sky = irradiance.sky;
    return light;
}

} // namespace velk::sky
