#version 330
// "Velk/SuperFastSkyDome": the sky colour by elevation alone, from the 1D in-scatter table
// "superFastSkyTexture" (zenith first, nadir last), times the sun's radiance. The view recompiles
// this program at each sky update.

uniform sampler1D superFastSky;  // unit 0: isotropic in-scatter factor x exposure
uniform vec4 sunRadiance;        // light_specular_colour 4

in vec3 skyDirection;

out vec4 fragColour;

void main() {
    vec3 d = normalize(skyDirection);
    vec3 inscatter = texture(superFastSky, 0.5 - 0.5 * d.z).rgb;
    fragColour = vec4(inscatter * sunRadiance.rgb, 1.0);
}
