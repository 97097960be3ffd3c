#version 330
// Vertex stage of the "HDR" compositor's full-screen quads: the quad's corners and its texture
// coordinates (0, 0 at the top left of the source image).

uniform mat4 worldViewProj;

in vec4 vertex;
in vec2 uv0;

out vec2 uv;

void main() {
    gl_Position = worldViewProj * vertex;
    uv = uv0;
}
