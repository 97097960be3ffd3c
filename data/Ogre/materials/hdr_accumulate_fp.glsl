#version 330
// "HDR" pass 850: the frame just drawn, blended into the running mean of the still view's frames
// with the weight 1 / (frames so far): 1 replaces the mean (a view that moves), 0 keeps it (a view
// that has refined itself to its number of frames).

uniform sampler2D scene; // unit 0: the scene in sky units (not yet exposed)
uniform float weight;

in vec2 uv;

out vec4 fragColour;

void main() { fragColour = vec4(texture(scene, uv).rgb, weight); }
