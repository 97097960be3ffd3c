#version 330
// "HDR" pass 88: the float scene shrunk to the bloom size. Four bilinear taps a quarter of a bloom
// texel around the centre average a block of scene pixels, so that small bright spots (the sun, a
// lit cloud edge) survive the shrinking instead of flickering in and out of the bloom.

uniform sampler2D scene; // unit 0: the scene in sky units (not yet exposed)

in vec2 uv;

out vec4 fragColour;

void main() {
    vec2 quarter = 0.25 * abs(vec2(dFdx(uv.x), dFdy(uv.y)));
    vec3 sum = texture(scene, uv + vec2(-quarter.x, -quarter.y)).rgb + texture(scene, uv + vec2(quarter.x, -quarter.y)).rgb +
               texture(scene, uv + vec2(-quarter.x, quarter.y)).rgb + texture(scene, uv + vec2(quarter.x, quarter.y)).rgb;
    fragColour = vec4(0.25 * sum, 1.0);
}
