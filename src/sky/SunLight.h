#pragma once

#include "sky/Sky.h"

// The sun as a directional light, and the sky's light beside it: what a renderer needs to light a
// scene as the sky is lit. Irradiances are in the model's units (those of SunRadiance: one unit is
// LuxPerUnit lux) per colour channel, at the ground below the viewer.
namespace velk::sky {

struct SunLight {
    float4 directionToSun;  // unit, world frame x east, y north, z up
    float azimuth = 0.0f;   // radians from the south towards the west, as the sky holds it
    float elevation = 0.0f; // radians above the horizon
    float4 normal;          // the sun's light on a surface facing it, after the atmosphere
    float4 horizontal;      // the same on a horizontal surface
    float4 sky;             // the sky's light on a horizontal surface (upper hemisphere)
};

// The sky must be time-stepped (the sun placed) before.
SunLight GetSunLight(Sky& sky);

} // namespace velk::sky
