#version 330
// Samplers name their texture units (layout binding): with every sampler on unit 0 until OGRE sets
// them, the table and the ground light would be two sampler types on one unit, which GLSL refuses.
#extension GL_ARB_shading_language_420pack : require
// "Velk/SuperFastSkyDome": the sky from the 1D in-scatter table "superFastSkyTexture", which
// holds the in-scatter by elevation alone (sunlight taken straight above the viewer, see
// sky_dome_common.glsl); the phase function still brings in the sun's side of the sky. The view
// recompiles this program at each sky update.

#include "sky_dome_common.glsl"

layout(binding = 0) uniform sampler1D superFastSky; // unit 0: isotropic in-scatter factor x exposure, half float

in vec3 skyDirection;

out vec4 fragColour;

void main() {
    vec3 d = normalize(skyDirection);
    float texels = float(textureSize(superFastSky, 0));
    vec3 inscatter = texture(superFastSky, ElevationCoordinate(d, texels)).rgb;
    fragColour = vec4(inscatter * PhaseWeightedRatio(d) + GroundLight(d), 1.0);
}
