#version 330
// Samplers name their texture units (layout binding): with every sampler on unit 0 until OGRE sets
// them, samplers of different types would share a unit when the stages link.
#extension GL_ARB_shading_language_420pack : require
// Slice clouds: each shell around the camera shows the cloud where it crosses the cloud volume;
// drawn outermost first and blended, the shells add up to the volume. CLOUD_SLICES is the number
// of shells. A shell stands for the slab around it: each pixel reads the volume at its own depth in
// the slab (blue-noise jitter), so that where a shell crosses a cloud edge the edge is fine grain,
// not a sheet's outline. A tileable noise of random directions moves each lookup by up to the fractal scale,
// so that cloud edges break up below the grid's resolution.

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
uniform vec4 ambientColour;     // custom 6

in vec3 worldPosition;
in float opticalThickness;
in vec3 slabSpan;
in vec3 colourLoss;   // the air between the eye and the shell, per vertex
in vec3 inscatter;
in float towardsSunCosine;

out vec4 fragColour;

void main() {
    vec3 slabPosition = worldPosition + slabSpan * (PixelJitter() - 0.5);
    vec3 relative = slabPosition * 0.001 - boxOrigin.xyz;  // km, moving with the cloud
    // The noise moves a lookup by at most the fractal scale: beyond that from the layer, nothing
    // can show and no texture need be read.
    float layer = relative.z * boxScale.z;
    float reach = noiseParams.y * boxScale.z;
    if (layer < -reach || layer > 1.0 + reach)
        discard;
    vec3 noise = texture(cloudNoise, relative * noiseParams.x).xyz * 2.0 - 1.0;
    vec3 volume = (relative + noise * noiseParams.y) * boxScale.xyz;
    // Across the layer the volume ends; across the ground its edges follow the texture's
    // addressing (wrapped for a tiling cloud).
    if (volume.z < 0.0 || volume.z > 1.0)
        discard;
    CloudCell cell = UnpackCell(texture(cloudVolume, VolumeTexel(volume, boxOrigin.w)));
    float opacity = 1.0 - exp(-SharpenDensity(cell.density, noiseParams.z) * opticalThickness);
    if (opacity < 1.0 / 255.0)
        discard;

    vec3 colour = CloudRadiance(cell, towardsSunCosine, skyRadiance.rgb, lightParams, ambientColour.rgb);
    fragColour = vec4(colour * colourLoss + inscatter, opacity);
}
