#version 330
// Samplers name their texture units (layout binding): with every sampler on unit 0 until OGRE sets
// them, the table and the ground light would be two sampler types on one unit, which GLSL refuses.
#extension GL_ARB_shading_language_420pack : require
// "Velk/FastSkyDome": the sky from the 2D in-scatter table "fastSkyTexture" (rows: elevation,
// columns: azimuth; see sky_dome_common.glsl). The view recompiles this program at each sky
// update.

#include "sky_dome_common.glsl"

layout(binding = 0) uniform sampler2D fastSky; // unit 0: in-scatter factor x exposure, half float

in vec3 skyDirection;

out vec4 fragColour;

const float TwoPi = 6.28318531;

void main() {
    vec3 d = normalize(skyDirection);
    vec2 size = vec2(textureSize(fastSky, 0));
    // Column j lies at azimuth 2pij/M; the texture wraps round in azimuth.
    float azimuth = atan(-d.x, -d.y);
    vec2 table = vec2(azimuth / TwoPi + 0.5 / size.x, ElevationCoordinate(d, size.y));
    vec3 inscatter = texture(fastSky, table).rgb;
    fragColour = vec4(inscatter * PhaseWeightedRatio(d) + GroundLight(d), 1.0);
}
