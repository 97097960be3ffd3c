#version 330
// Vertex stage of the slice and raytrace clouds: the spherical shells around the cloud's node.
// uv0.x is the optical thickness of the shell (optical density x thickness in metres).

uniform mat4 worldViewProj;
uniform mat4 world;

in vec4 vertex;
in vec4 uv0;

out vec3 worldPosition;
out float opticalThickness;

void main() {
    gl_Position = worldViewProj * vertex;
    worldPosition = (world * vertex).xyz;
    opticalThickness = uv0.x;
}
