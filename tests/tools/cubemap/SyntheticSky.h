#pragma once

#include "CubeMap.h"

#include <array>
#include <cmath>
#include <functional>

// Skies for the assembler's tests, built from the export's face contract as written down here (not
// from the assembler's own tables): world x east, y north, z up; each face a 90° picture from the
// origin with image right = look × up.
namespace nephora::cubemap::test {

struct ExportedFace {
    const char* name;
    CubeFace importFace; // the face its import name gives
    Vector3 look, up;    // world
};
inline constexpr std::array<ExportedFace, 6> ExportedFaces = {{
    {"bottom", NegativeZ, {0, 0, -1}, {0, 1, 0}},
    {"top", PositiveZ, {0, 0, 1}, {0, 1, 0}},
    {"left", PositiveX, {-1, 0, 0}, {0, 1, 0}},
    {"right", NegativeX, {1, 0, 0}, {0, 1, 0}},
    {"front", PositiveY, {0, 1, 0}, {0, 0, -1}},
    {"back", NegativeY, {0, -1, 0}, {0, 0, 1}},
}};

inline Vector3 Normalised(const Vector3& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / length, v.y / length, v.z / length};
}

// The world direction through the centre of texel (column, row) of an exported face.
inline Vector3 ExportedTexelDirection(const ExportedFace& face, int column, int row, int size) {
    const Vector3 l = face.look, u = face.up;
    const Vector3 r{l.y * u.z - l.z * u.y, l.z * u.x - l.x * u.z, l.x * u.y - l.y * u.x};
    const float s = (2.0f * column + 1.0f) / size - 1.0f, t = (2.0f * row + 1.0f) / size - 1.0f;
    return {l.x + s * r.x - t * u.x, l.y + s * r.y - t * u.y, l.z + s * r.z - t * u.z};
}

// A colour that encodes a world direction: (d / |d| + 1) / 2, opaque.
inline Colour DirectionCode(const Vector3& world) {
    const Vector3 d = Normalised(world);
    return {(d.x + 1) / 2, (d.y + 1) / 2, (d.z + 1) / 2, 1.0f};
}

// The six faces as the export would write them for a sky whose radiance is sky(world direction),
// placed under their import names: the cube in the import frame.
inline Cube ExportedCube(int size, const std::function<Colour(const Vector3&)>& sky) {
    Cube cube;
    for (const ExportedFace& face : ExportedFaces) {
        Face& f = cube.faces[face.importFace];
        f.size = size;
        f.texels.resize(static_cast<std::size_t>(size) * size);
        for (int row = 0; row < size; ++row)
            for (int column = 0; column < size; ++column)
                f.At(column, row) = sky(ExportedTexelDirection(face, column, row, size));
    }
    return cube;
}

// A cube in its own frame whose radiance is sky(direction).
inline Cube CubeOf(int size, const std::function<Colour(const Vector3&)>& sky) {
    Cube cube;
    for (std::size_t f = 0; f < FaceCount; ++f) {
        cube.faces[f].size = size;
        cube.faces[f].texels.resize(static_cast<std::size_t>(size) * size);
        for (int row = 0; row < size; ++row)
            for (int column = 0; column < size; ++column)
                cube.faces[f].At(column, row) = sky(TexelDirection(static_cast<CubeFace>(f), column, row, size));
    }
    return cube;
}

} // namespace nephora::cubemap::test
