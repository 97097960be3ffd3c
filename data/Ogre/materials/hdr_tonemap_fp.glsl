#version 330
// "HDR" pass 994: the tone map onto the window. The scene times the exposure is compressed by
// 1 - exp(-x): linear for dark parts (so the exposure still scales them as in a plain view) and
// approaching white smoothly where a plain view would clip a bright horizon or sun to a flat band.
// The bloom adds a share of the light above white as a glow around the brightest parts (the sun,
// lit cloud tops); the full amount would wash the detail of a bright cloud out.

uniform sampler2D scene; // unit 0: the scene in sky units
uniform sampler2D bloom; // unit 1: the blurred bright parts, already exposed
uniform float exposure;

const float BloomShare = 0.25;

in vec2 uv;

out vec4 fragColour;

void main() {
    vec3 exposed = exposure * texture(scene, uv).rgb + BloomShare * texture(bloom, uv).rgb;
    fragColour = vec4(vec3(1.0) - exp(-exposed), 1.0);
}
