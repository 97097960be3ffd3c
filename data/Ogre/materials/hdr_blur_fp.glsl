#version 330
// "HDR" passes 700 (vertical) and 701 (horizontal): one direction of the separable bloom blur,
// 15 taps whose offsets (in texture coordinates of the bloom target) and weights the view's
// listener sets.

uniform sampler2D bloom; // unit 0
uniform vec4 sampleOffsets[15];
uniform vec4 sampleWeights[15];

in vec2 uv;

out vec4 fragColour;

void main() {
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 15; ++i)
        sum += sampleWeights[i].rgb * texture(bloom, uv + sampleOffsets[i].xy).rgb;
    fragColour = vec4(sum, 1.0);
}
