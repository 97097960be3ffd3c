#version 330
// Vertex stage of the sky domes: passes on the direction from the camera to the dome point in the
// world frame (x east, y north, z up). OGRE keeps the dome's node at the camera, so that direction
// is the dome point turned by the node's rotation, whatever the camera's position.

uniform mat4 worldViewProj;
uniform mat4 world;

in vec4 vertex;

out vec3 skyDirection;

void main() {
    gl_Position = worldViewProj * vertex;
    skyDirection = mat3(world) * vertex.xyz;
}
