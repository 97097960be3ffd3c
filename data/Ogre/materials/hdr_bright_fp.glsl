#version 330
// "HDR" pass 600: the bright pass. What the exposure lifts above display white (1) feeds the
// bloom; everything the display can show stays out of it.

uniform sampler2D scene; // unit 0: the shrunk scene (pass 88)
uniform float exposure;

in vec2 uv;

out vec4 fragColour;

void main() {
    vec3 exposed = exposure * texture(scene, uv).rgb;
    fragColour = vec4(max(exposed - vec3(1.0), vec3(0.0)), 1.0);
}
