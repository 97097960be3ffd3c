// Shared by the cloud fragment programs: how a cloud volume texel is packed, how sunlight is
// scattered towards the eye, and the aerial perspective between the cloud and the eye.
//
// A volume texel (16-bit A4R4G4B4, packed by the cloud texture generator) holds:
//   r  cloud density (0 or 1)       b  direct sunlight reaching the cell
//   g  secondary (scattered) light  a  ambient sky light
//
// The sky reaches every program through OGRE's light and fog settings, which the view fills at
// each sky update: light 0 is the sun (its direction points away from the sun), light 4 carries
// the sky's local radiance (diffuse) and the sun's radiance (specular), both with the sunlight
// multiplier applied; the fog colour is the extinction per metre (Rayleigh + Mie).

uniform vec4 sunDirection;  // light_direction 0, world frame
uniform vec4 skyRadiance;   // light_diffuse_colour 4
uniform vec4 sunRadiance;   // light_specular_colour 4
uniform vec4 fogColour;     // extinction per metre
uniform vec3 cameraPosition;
// Brightness of scattered sunlight by the angle to the sun.
layout(binding = 3) uniform sampler1D lightResponse;

struct CloudCell {
    float density;
    float direct;
    float secondary;
    float ambient;
};

CloudCell UnpackCell(vec4 texel) { return CloudCell(texel.r, texel.b, texel.g, texel.a); }

// lightParams: (light response, anisotropic light, light-response ratio, secondary response),
// each scaled by 0.05. ambientColour: the sky's colour from above at the camera, lit.
vec3 CloudRadiance(CloudCell cell, vec3 viewDirection, vec4 lightParams, vec3 ambientColour) {
    float towardsSun = dot(viewDirection, -sunDirection.xyz);
    float response = texture(lightResponse, 0.5 + 0.5 * towardsSun).r;
    float sun = cell.direct * (lightParams.x + lightParams.y * response) * 20.0;
    float secondary = cell.secondary * lightParams.w * 20.0;
    return sunRadiance.rgb * (sun + secondary) + ambientColour * cell.ambient;
}

vec3 AerialPerspective(vec3 colour, float distanceMetres) {
#ifdef USE_AERIAL_PERSPECTIVE
    vec3 transmittance = exp(-fogColour.rgb * distanceMetres);
    return colour * transmittance + skyRadiance.rgb * (vec3(1.0) - transmittance);
#else
    return colour;
#endif
}
