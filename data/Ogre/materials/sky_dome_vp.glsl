#version 330
// Vertex stage of the sky domes: passes on the direction from the camera to the dome in the world
// frame (x east, y north, z up). The dome travels with the camera, so that direction depends only
// on where the dome point lies.

uniform mat4 worldViewProj;
uniform mat4 world;
uniform vec3 cameraPosition;

in vec4 vertex;

out vec3 skyDirection;

void main() {
    gl_Position = worldViewProj * vertex;
    skyDirection = (world * vertex).xyz - cameraPosition;
}
