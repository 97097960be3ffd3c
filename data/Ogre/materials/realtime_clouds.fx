#version 330
// Samplers name their texture units (layout binding): with every sampler on unit 0 until OGRE sets
// them, samplers of different types would share a unit when the stages link.
#extension GL_ARB_shading_language_420pack : require
// Realtime clouds: view-dependent slices around the camera, rebuilt every frame. One source holds
// both stages; OGRE defines OGRE_VERTEX_SHADER or OGRE_FRAGMENT_SHADER for the stage it compiles.
//
// Vertex layout (made per frame by the cloud renderer):
//   vertex  world position (metres, with the earth's curvature)
//   uv0     colour-loss factor of the air between the camera and the slice (per channel)
//   uv1     sunlight the air in between scatters, lit, before the phase function
//   uv2     3D cloud volume coordinate
//   uv3     (optical thickness of the slice, fade of the slice, thickness of the slab the slice
//           stands for in metres)
//   uv4     2D noise coordinate (with NOISE_2D only)

#ifndef CLOUD_SLICES
#define CLOUD_SLICES 15
#endif

#ifdef OGRE_VERTEX_SHADER

uniform mat4 worldViewProj;
uniform vec4 sunDirection;      // light_direction 0, world frame
uniform vec4 mieShare;          // light_diffuse_colour 1
uniform vec4 rayleighShare;     // light_specular_colour 1
uniform float mieEccentricity;  // light_power 1
uniform vec3 cameraPosition;
uniform vec4 flatOrigin;        // custom 0: (volume origin - drift), metres
uniform vec4 flatSize;          // custom 4: the volume's size, metres

in vec4 vertex;
in vec4 uv0;
in vec4 uv1;
in vec4 uv2;
in vec4 uv3;
#ifdef NOISE_2D
in vec4 uv4;
#endif

out vec3 worldPosition;
out vec3 colourLoss;
out vec3 inscatter;
out vec3 volumeCoordinate;
out vec2 slice;
out vec3 slabSpan;  // the slab the slice stands for along the ray, in volume coordinates
out vec2 noiseCoordinate;

void main() {
    gl_Position = worldViewProj * vertex;
    worldPosition = vertex.xyz;
    colourLoss = uv0.xyz;
    // The air's phase functions vary slowly over a slice: weighted here, per vertex.
    float towardsSun = dot(normalize(vertex.xyz - cameraPosition), -sunDirection.xyz);
    float g = mieEccentricity;
    float rayleigh = 0.0596831 * (1.0 + towardsSun * towardsSun);
    float mie = (1.0 - g) * (1.0 - g) / (12.566371 * pow(max(1.0 + g * g - 2.0 * g * towardsSun, 1e-4), 1.5));
    inscatter = uv1.xyz * (rayleigh * rayleighShare.rgb + mie * mieShare.rgb);
    volumeCoordinate = uv2.xyz;
    slice = uv3.xy;
    // Along the ray from the camera through the flat position, where the volume is read.
    vec3 flatPosition = uv2.xyz * flatSize.xyz + flatOrigin.xyz;
    vec3 perMetre = vec3(greaterThan(flatSize.xyz, vec3(0.0))) / max(flatSize.xyz, vec3(1e-3));
    slabSpan = normalize(flatPosition - cameraPosition) * uv3.z * perMetre;
#ifdef NOISE_2D
    noiseCoordinate = uv4.xy;
#else
    noiseCoordinate = vec2(0.0);
#endif
}

#else

#include "CloudCommon.glsl"

layout(binding = 0) uniform sampler3D cloudState;      // the current cloud state
#ifdef NOISE_2D
layout(binding = 1) uniform sampler2D cloudNoise;      // random directions, 2D
#else
layout(binding = 1) uniform sampler3D cloudNoise;      // random directions, 3D
#endif
layout(binding = 2) uniform sampler3D nextCloudState;  // the state the clouds are changing into
uniform vec4 boxOrigin;            // custom 0: (volume origin - drift in metres, volume texture layers)
uniform vec4 sunlight;             // custom 1: sunlight arriving at the cloud's mid-height
uniform vec4 noiseParams;          // custom 2: (fractal scale / volume size, 1 / noise repeat length)
uniform vec4 lightParams;          // custom 3
uniform vec4 volumeSize;           // custom 4: the volume's size, metres
uniform vec4 ambientColour;        // custom 6

in vec3 worldPosition;
in vec3 colourLoss;
in vec3 inscatter;
in vec3 volumeCoordinate;
in vec2 slice;
in vec3 slabSpan;
in vec2 noiseCoordinate;

out vec4 fragColour;

void main() {
    // A slice stands for the slab around it: each pixel reads the volume at its own depth in the
    // slab along its ray (blue-noise jitter), so that cloud edges are fine grain, not sheets.
    vec3 slabCoordinate = volumeCoordinate + slabSpan * (PixelJitter() - 0.5);
    // Noise moves the lookup by up to the fractal scale, so the cloud edges break up below the
    // grid's resolution; it moves with the cloud. It is read where the volume is read: at the
    // flat position (a curved earth only lowers where the layer shows), metres from the cloud's
    // lowest corner, as the other techniques read it.
#ifdef NOISE_2D
    vec3 noise = texture(cloudNoise, noiseCoordinate).xyz * 2.0 - 1.0;
#else
    vec3 noise = texture(cloudNoise, slabCoordinate * volumeSize.xyz * noiseParams.w).xyz * 2.0 - 1.0;
#endif
    vec3 lookup = slabCoordinate + noise * noiseParams.xyz;
    if (lookup.z < 0.0 || lookup.z > 1.0)
        discard;
    vec3 texelCoordinate = VolumeTexel(lookup, boxOrigin.w);
    vec4 texel = mix(texture(cloudState, texelCoordinate), texture(nextCloudState, texelCoordinate), clamp(stateBlend.x, 0.0, 1.0));
    CloudCell cell = UnpackCell(texel);
    float opacity = 1.0 - exp(-cell.density * slice.x);
    if (opacity < 1.0 / 255.0)
        discard;
    float towardsSun = TowardsSun(normalize(worldPosition - cameraPosition));
    vec3 colour = CloudRadiance(cell, towardsSun, sunlight.rgb, lightParams, ambientColour.rgb);
    fragColour = vec4(colour * colourLoss + inscatter, opacity);
}

#endif
