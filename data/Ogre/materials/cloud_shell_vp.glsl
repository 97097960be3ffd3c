#version 330
#extension GL_ARB_shading_language_420pack : require
// Vertex stage of the slice and raytrace clouds: the spherical shells around the cloud's node.
// uv0.x is the optical thickness of the shell (optical density x thickness in metres), uv0.y its
// thickness in metres: a slice shell stands for the slab of that thickness around it.
//
// The air between the eye and a shell, and the angle to the sun, vary slowly over the shell: the
// air's colour loss, the sunlight it scatters towards the eye and the cosine of the angle between
// the view and the sun are worked out here, per vertex, for the slice program (the raytrace program
// works them out at the depth its march finds, per pixel).

#include "CloudCommon.glsl"

uniform mat4 worldViewProj;
uniform mat4 world;

in vec4 vertex;
in vec4 uv0;

out vec3 worldPosition;
out float opticalThickness;
out vec3 slabSpan;      // the slab the shell stands for: its thickness along the way through it
out vec3 colourLoss;
out vec3 inscatter;
out float towardsSunCosine;

void main() {
    gl_Position = worldViewProj * vertex;
    worldPosition = (world * vertex).xyz;
    opticalThickness = uv0.x;
    // Outwards from the shells' centre (per vertex: over a finely divided sphere the direction
    // varies too little within a triangle to matter).
    slabSpan = normalize(mat3(world) * vertex.xyz) * uv0.y;
    vec3 toVertex = worldPosition - cameraPosition;
    float distanceMetres = length(toVertex);
    towardsSunCosine = TowardsSun(toVertex / max(distanceMetres, 1e-3));
    AirBetween(distanceMetres, worldPosition.z, towardsSunCosine, colourLoss, inscatter);
}
