#pragma once

#include <array>
#include <cstddef>
#include <vector>

// A cube map held in memory: six square faces of float RGBA texels, in the face order and with the
// face orientations that Direct3D, OpenGL and Vulkan share (the cube itself has no handedness; it
// is a function from direction vectors to colours):
//
//   face   looks   image right   image down        sc, tc for a direction (x, y, z)
//   0 +X   +x      -z            -y                -z/|x|, -y/|x|
//   1 -X   -x      +z            -y                +z/|x|, -y/|x|
//   2 +Y   +y      +x            +z                +x/|y|, +z/|y|
//   3 -Y   -y      +x            -z                +x/|y|, -z/|y|
//   4 +Z   +z      +x            -y                +x/|z|, -y/|z|
//   5 -Z   -z      -x            -y                -x/|z|, -y/|z|
//
// A face is stored row by row from its top row, texel (column, row) at sc = (2 column + 1) / size - 1,
// tc = (2 row + 1) / size - 1.
namespace nephora::cubemap {

enum CubeFace { PositiveX, NegativeX, PositiveY, NegativeY, PositiveZ, NegativeZ };
inline constexpr std::size_t FaceCount = 6;

struct Vector3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct Colour {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};

// One square face: size × size texels, RGBA.
struct Face {
    int size = 0;
    std::vector<Colour> texels;

    Colour& At(int column, int row) { return texels[static_cast<std::size_t>(row) * size + column]; }
    const Colour& At(int column, int row) const { return texels[static_cast<std::size_t>(row) * size + column]; }
};

struct Cube {
    std::array<Face, FaceCount> faces;

    int Size() const { return faces[0].size; }
};

// Where a direction meets the cube: its face and the face coordinates sc, tc in [-1, 1].
struct FacePoint {
    CubeFace face;
    float sc, tc;
};
FacePoint ProjectToFace(const Vector3& direction);
// The (unnormalised) direction through face coordinates sc, tc of a face: its major axis is ±1.
Vector3 FaceDirection(CubeFace face, float sc, float tc);
// The direction through the centre of a texel.
Vector3 TexelDirection(CubeFace face, int column, int row, int size);

// A change of frame that maps cube axes onto cube axes (a signed permutation): component i of the
// direction in the target frame is sign[i] × component axis[i] of the direction in the source frame.
// Texel centres map onto texel centres, so a cube moves into another frame by exact copies.
struct AxisMap {
    std::array<int, 3> axis;
    std::array<int, 3> sign;
};
// The cube in another frame: result(d) = source(map(d)) for every direction d of the result's frame.
Cube Reorient(const Cube& source, const AxisMap& map);

// The colour in a direction, bilinear between the four nearest texels; at an edge the texels beyond
// it are taken from the neighbouring face, so seams filter like the inside of a face.
Colour SampleBilinear(const Cube& cube, const Vector3& direction);
// The texel nearest to a direction.
Colour SampleNearest(const Cube& cube, const Vector3& direction);

// The solid angle of a texel (steradians): a face texel of size × size subtends less towards the
// face's corners.
float TexelSolidAngle(int column, int row, int size);

} // namespace nephora::cubemap
