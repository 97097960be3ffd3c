// Shared by the cloud fragment programs: how a cloud volume texel is packed, how the cloud scatters
// sunlight and sky light towards the eye, and the air between the cloud and the eye.
//
// A volume texel is 16-bit A4R4G4B4: the texture generator packs density into bits 8-11, direct
// light into bits 0-3, secondary light into bits 4-7 and ambient light into bits 12-15, which OGRE
// hands to the shader as
//   r  cloud density (0 or 1 per cell)     b  direct sunlight reaching the cell
//   g  secondary (scattered) sunlight      a  ambient sky light
//
// The sky reaches every program through OGRE's light and fog settings, filled by the view at each
// sky update (β: scattering per km at sea-level density, R Rayleigh, M Mie):
//   light 0 direction   the way sunlight travels (from the sun)
//   light 1 diffuse     βM / (βR + βM), per channel; specular βR / (βR + βM); power: Mie eccentricity
//   light 4 diffuse     sunlight arriving at the camera's altitude, times the sunlight multiplier
//   fog colour          (βR + βM) per metre

uniform vec4 sunDirection;      // light_direction 0, world frame
uniform vec4 mieShare;          // light_diffuse_colour 1
uniform vec4 rayleighShare;     // light_specular_colour 1
uniform float mieEccentricity;  // light_power 1
uniform vec4 skyRadiance;       // light_diffuse_colour 4
uniform vec4 fogColour;         // fog_colour
uniform vec3 cameraPosition;    // camera_position, metres
// The vertex stage (which works out the air per vertex) takes no samplers: a sampler declared there
// leaves the engine's programs unlinked.
#ifndef OGRE_VERTEX_SHADER
// Brightness of scattered sunlight over the angle to the sun: texel 0 facing away from the sun,
// texel 63 looking into it. Light response x texel / floor gives the plain response away from the
// sun, rising towards it by the anisotropic light (the light-response ratio in lightParams.z).
layout(binding = 3) uniform sampler1D lightResponse;
// A tileable 64 x 64 blue-noise threshold map: each pixel's jitter, with no direction and no
// clumps, so that what the jitter leaves is fine grain the eye (or an average of frames) smooths.
layout(binding = 4) uniform sampler2D blueNoise;
uniform vec4 stateBlend;        // custom 5: (state blend, 1 - blend, jitter offset, 0)

// This pixel's jitter in [0, 1): its blue-noise threshold moved by the frame's offset (a golden-
// ratio sequence over the frames that are averaged). Built with NO_JITTER, every pixel takes the
// middle (the pictures before the jitter, for comparison).
float PixelJitter() {
#ifdef NO_JITTER
    return 0.5;
#else
    return fract(texelFetch(blueNoise, ivec2(gl_FragCoord.xy) & 63, 0).r + stateBlend.z);
#endif
}
#endif

// The volume textures carry one layer of clear air below and above the cloud's cells (the texture
// is `textureLayers` deep): a volume coordinate (0 … 1 over the cells) is moved onto the cells'
// texels, so that every cell layer shows and the volume still closes at its top and bottom.
vec3 VolumeTexel(vec3 volume, float textureLayers) {
    return vec3(volume.xy, (volume.z * (textureLayers - 2.0) + 1.0) / textureLayers);
}

struct CloudCell {
    float density;
    float direct;
    float secondary;
    float ambient;
};

CloudCell UnpackCell(vec4 texel) { return CloudCell(texel.r, texel.b, texel.g, texel.a); }

// Alpha sharpness 0 keeps the density as filtered; towards 0.8 the edges between cloud and clear
// air steepen.
float SharpenDensity(float density, float sharpness) {
    return clamp((density - 0.5 * sharpness) / (1.0 - sharpness), 0.0, 1.0);
}

// The cosine of the angle between the view direction and the direction to the sun.
float TowardsSun(vec3 viewDirection) { return dot(viewDirection, -sunDirection.xyz); }

#ifndef OGRE_VERTEX_SHADER
// What a cell sends towards the eye. lightParams: (light response, anisotropic light,
// light-response ratio, secondary response) x 0.05, the 0.05 bringing the sunlight (tens of units)
// to display brightness; ambientColour: the sky above, lit, times the cloud's ambient light.
vec3 CloudRadiance(CloudCell cell, float towardsSun, vec3 sunlight, vec4 lightParams, vec3 ambientColour) {
    float response = texture(lightResponse, 0.5 + 0.5 * towardsSun).r;
    float sun = cell.direct * lightParams.z * response + cell.secondary * lightParams.w;
    return sunlight * sun + ambientColour * cell.ambient;
}
#endif

// Single scattering by the air: Rayleigh and Mie (Henyey-Greenstein-like, numerator (1 - g)^2)
// phase functions weighted by each one's share of the scattering.
vec3 AirPhase(float towardsSun) {
    float g = mieEccentricity;
    float rayleigh = 0.0596831 * (1.0 + towardsSun * towardsSun);
    float mie = (1.0 - g) * (1.0 - g) / (12.566371 * pow(max(1.0 + g * g - 2.0 * g * towardsSun, 1e-4), 1.5));
    return rayleigh * rayleighShare.rgb + mie * mieShare.rgb;
}

// The air's density along a path from height h0 to h1 (metres), relative to sea level: its mean
// over the path for an exponential atmosphere of 8 km scale height.
float MeanAirDensity(float h0, float h1) {
    const float ScaleHeight = 8000.0;
    float a = exp(-max(h0, 0.0) / ScaleHeight);
    float b = exp(-max(h1, 0.0) / ScaleHeight);
    float rise = max(h1, 0.0) - max(h0, 0.0);
    return abs(rise) > 1.0 ? (a - b) * ScaleHeight / rise : a;
}

// The air between the eye and something `distanceMetres` away at `height` metres: the share of its
// colour that comes through (colourLoss) and the sunlight the air scatters towards the eye on the
// way (inscatter).
void AirBetween(float distanceMetres, float height, float towardsSun, out vec3 colourLoss, out vec3 inscatter) {
#ifdef USE_AERIAL_PERSPECTIVE
    float opticalDepth = distanceMetres * MeanAirDensity(cameraPosition.z, height);
    colourLoss = exp(-fogColour.rgb * opticalDepth);
    inscatter = skyRadiance.rgb * AirPhase(towardsSun) * (vec3(1.0) - colourLoss);
#else
    colourLoss = vec3(1.0);
    inscatter = vec3(0.0);
#endif
}

// The colour of something `distanceMetres` away at `height` metres, as seen through the air.
vec3 AerialPerspective(vec3 colour, float distanceMetres, float height, float towardsSun) {
    vec3 colourLoss;
    vec3 inscatter;
    AirBetween(distanceMetres, height, towardsSun, colourLoss, inscatter);
    return colour * colourLoss + inscatter;
}
