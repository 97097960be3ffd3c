#version 330
// Samplers name their texture units (layout binding): with every sampler on unit 0 until OGRE sets
// them, samplers of different types would share a unit when the stages link.
#extension GL_ARB_shading_language_420pack : require
// Raytraced clouds: one shell at the maximum cloud distance; every fragment marches the view ray
// through the cloud volume (which reaches from the ground, or below it, to the cloud top) in
// CLOUD_SLICES steps, front to back, from a start offset per pixel, and stops when the ray is opaque. The light of the cells
// passed is gathered by their visibility and lit once; the air in front of the cloud is applied
// once, at the mean distance of what was seen.

#include "CloudCommon.glsl"

#ifndef CLOUD_SLICES
#define CLOUD_SLICES 15
#endif

layout(binding = 0) uniform sampler3D cloudVolume;
layout(binding = 1) uniform sampler3D cloudNoise;
uniform vec4 boxOrigin;         // custom 0: (volume origin - drift) in km, volume texture layers
uniform vec4 boxScale;          // custom 1: 1 / volume size, per km
uniform vec4 noiseParams;       // custom 2: (1000 / noise repeat length, fractal scale in km, alpha sharpness, 0)
uniform vec4 lightParams;       // custom 3
uniform vec4 raytraceParams;    // custom 4: (optical density per km, layer count, height of the
                                //   cloud's lowest corner above the volume origin in km, 0)
uniform vec4 ambientColour;     // custom 6

in vec3 worldPosition;
in float opticalThickness;

out vec4 fragColour;

void main() {
    vec3 toShell = worldPosition - cameraPosition;
    float shellKm = length(toShell) * 0.001;
    vec3 direction = toShell / max(shellKm * 1000.0, 1e-3);
    // The ray in km from the drifted volume origin: relative(t) = start + direction * t, t in km.
    vec3 start = cameraPosition * 0.001 - boxOrigin.xyz;

    // Where the ray is inside the layer (volume z in [0, 1]) widened by the noise's reach, which
    // moves a lookup by up to the fractal scale (as far as the other techniques draw); x and y
    // follow the texture addressing.
    float enter = 0.0;
    float leave = shellKm;
    float rise = direction.z * boxScale.z;
    float layer = start.z * boxScale.z;
    float reach = noiseParams.y * boxScale.z;
    if (abs(rise) > 1e-9) {
        float t0 = (-reach - layer) / rise;
        float t1 = (1.0 + reach - layer) / rise;
        enter = max(enter, min(t0, t1));
        leave = min(leave, max(t0, t1));
    } else if (layer < -reach || layer > 1.0 + reach) {
        discard;
    }
    if (leave <= enter)
        discard;

    float stepKm = (leave - enter) / float(CLOUD_SLICES);
    // Each pixel starts its march at its own fraction of a step (blue noise over the screen):
    // neighbouring rays sample the volume at different depths, so the steps leave fine grain with
    // no direction, which the eye averages, instead of bands or lines.
    float jitter = PixelJitter();
    float stepOpticalDepth = raytraceParams.x * stepKm;
    vec4 gathered = vec4(0.0);  // direct, secondary, ambient, distance, weighted by visibility
    float transmittance = 1.0;
    for (int i = 0; i < CLOUD_SLICES; ++i) {
        float t = enter + (float(i) + jitter) * stepKm;
        vec3 relative = start + direction * t;
        // The noise is anchored at the cloud's lowest corner, as in the other techniques: the same
        // world point reads the same noise texel in each.
        vec3 noise = texture(cloudNoise, (relative - vec3(0.0, 0.0, raytraceParams.z)) * noiseParams.x).xyz * 2.0 - 1.0;
        vec3 volume = (relative + noise * noiseParams.y) * boxScale.xyz;
        if (volume.z < 0.0 || volume.z > 1.0)
            continue;
        CloudCell cell = UnpackCell(texture(cloudVolume, VolumeTexel(volume, boxOrigin.w)));
        float opacity = 1.0 - exp(-SharpenDensity(cell.density, noiseParams.z) * stepOpticalDepth);
        float seen = transmittance * opacity;
        gathered += seen * vec4(cell.direct, cell.secondary, cell.ambient, t);
        transmittance -= seen;
        if (transmittance < 0.01)
            break;
    }
    float opacity = 1.0 - transmittance;
    if (opacity < 1.0 / 255.0)
        discard;

    gathered /= opacity;
    float towardsSun = TowardsSun(direction);
    CloudCell mean = CloudCell(1.0, gathered.x, gathered.y, gathered.z);
    vec3 colour = CloudRadiance(mean, towardsSun, skyRadiance.rgb, lightParams, ambientColour.rgb);
    float distanceMetres = gathered.w * 1000.0;
    float seenHeight = cameraPosition.z + direction.z * distanceMetres;
    fragColour = vec4(AerialPerspective(colour, distanceMetres, seenHeight, towardsSun), opacity);
}
