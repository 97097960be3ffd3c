#version 330
// "SkyBox/Generated": the stashed cube of sky (and clouds) in the world direction of the fragment.
// The cube's layers +X, -X, +Y, -Y, +Z, -Z hold the pictures looking east, west, up, down, north
// and south (sides upright, the top with the south up, the bottom with the north up): with the
// world's y and z exchanged, a world direction (x east, y north, z up) finds them as cube maps are
// addressed.

uniform samplerCube stash;

in vec3 skyDirection;

out vec4 fragColour;

void main() {
    vec3 d = normalize(skyDirection);
    fragColour = vec4(texture(stash, vec3(d.x, d.z, d.y)).rgb, 1.0);
}
