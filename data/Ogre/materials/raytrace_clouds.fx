#version 330
// Samplers name their texture units (layout binding): with every sampler on unit 0 until OGRE sets
// them, samplers of different types would share a unit when the stages link.
#extension GL_ARB_shading_language_420pack : require
// Raytraced clouds: one shell at the maximum cloud distance; every fragment marches the view ray
// through the cloud volume (which reaches from the ground, or below it, to the cloud top) in
// CLOUD_SLICES steps, front to back, and stops when the ray is opaque.

#include "CloudCommon.glsl"

#ifndef CLOUD_SLICES
#define CLOUD_SLICES 15
#endif

layout(binding = 0) uniform sampler3D cloudVolume;
uniform vec4 boxOrigin;         // custom 0: (volume origin - drift) in km
uniform vec4 boxScale;          // custom 1: 1 / volume size, per km
uniform vec4 lightParams;       // custom 3
uniform vec4 raytraceParams;    // custom 4: (optical density per km, layer count, 0, 0)
uniform vec4 ambientColour;     // custom 6

in vec3 worldPosition;
in float opticalThickness;

out vec4 fragColour;

void main() {
    // The ray in volume coordinates ([0, 1] across the volume on each axis), from the camera.
    vec3 start = (cameraPosition * 0.001 - boxOrigin.xyz) * boxScale.xyz;
    vec3 worldDirection = normalize(worldPosition - cameraPosition);
    vec3 direction = worldDirection * 0.001 * boxScale.xyz;  // volume units per metre

    // Where the ray is inside the layer (z in [0, 1]); x and y follow the texture addressing.
    float enter = 0.0;
    float leave = 1e9;
    if (abs(direction.z) > 1e-12) {
        float t0 = (0.0 - start.z) / direction.z;
        float t1 = (1.0 - start.z) / direction.z;
        enter = max(0.0, min(t0, t1));
        leave = max(t0, t1);
    } else if (start.z < 0.0 || start.z > 1.0) {
        discard;
    }
    float shellDistance = length(worldPosition - cameraPosition);
    leave = min(leave, shellDistance);
    if (leave <= enter)
        discard;

    float stepMetres = (leave - enter) / float(CLOUD_SLICES);
    float stepOpticalDepth = raytraceParams.x * stepMetres * 0.001;
    vec3 colour = vec3(0.0);
    float transmittance = 1.0;
    for (int i = 0; i < CLOUD_SLICES && transmittance > 0.01; ++i) {
        float t = enter + (float(i) + 0.5) * stepMetres;
        CloudCell cell = UnpackCell(texture(cloudVolume, start + direction * t));
        float opacity = 1.0 - exp(-cell.density * stepOpticalDepth);
        vec3 light = AerialPerspective(CloudRadiance(cell, worldDirection, lightParams, ambientColour.rgb), t);
        colour += transmittance * opacity * light;
        transmittance *= 1.0 - opacity;
    }
    float opacity = 1.0 - transmittance;
    if (opacity <= 0.0)
        discard;
    fragColour = vec4(colour / opacity, opacity);
}
