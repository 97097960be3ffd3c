#include "CubeMap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace nephora::cubemap {

namespace {

// The face geometry of the table in CubeMap.h with integer or float components: the direction
// through (sc, tc) of a face whose major axis is ±major.
template <typename T> std::array<T, 3> Direction(CubeFace face, T sc, T tc, T major) {
    switch (face) {
    case PositiveX:
        return {major, -tc, -sc};
    case NegativeX:
        return {-major, -tc, sc};
    case PositiveY:
        return {sc, major, tc};
    case NegativeY:
        return {sc, -major, -tc};
    case PositiveZ:
        return {sc, -tc, major};
    case NegativeZ:
        return {-sc, -tc, -major};
    }
    return {};
}

// The face a direction meets and its (sc, tc) scaled by the major component's size |m|.
template <typename T> CubeFace Project(const std::array<T, 3>& d, T& sc, T& tc, T& major) {
    const T ax = std::abs(d[0]), ay = std::abs(d[1]), az = std::abs(d[2]);
    if (ax >= ay && ax >= az) {
        major = ax;
        tc = -d[1];
        sc = d[0] > 0 ? -d[2] : d[2];
        return d[0] > 0 ? PositiveX : NegativeX;
    }
    if (ay >= az) {
        major = ay;
        sc = d[0];
        tc = d[1] > 0 ? d[2] : -d[2];
        return d[1] > 0 ? PositiveY : NegativeY;
    }
    major = az;
    tc = -d[1];
    sc = d[2] > 0 ? d[0] : -d[0];
    return d[2] > 0 ? PositiveZ : NegativeZ;
}

// The texel at (column, row) of a face, where column or row may lie one texel beyond the face: such
// a texel is the one of the neighbouring face that the direction through its centre meets.
const Colour& TexelAcrossEdges(const Cube& cube, CubeFace face, int column, int row) {
    const int size = cube.Size();
    if (column >= 0 && column < size && row >= 0 && row < size)
        return cube.faces[face].At(column, row);
    const Vector3 d = TexelDirection(face, column, row, size);
    const FacePoint point = ProjectToFace(d);
    const auto index = [size](float c) {
        return std::clamp(static_cast<int>(std::floor((c + 1.0f) * 0.5f * static_cast<float>(size))), 0, size - 1);
    };
    return cube.faces[point.face].At(index(point.sc), index(point.tc));
}

} // namespace

FacePoint ProjectToFace(const Vector3& direction) {
    float sc = 0.0f, tc = 0.0f, major = 0.0f;
    const CubeFace face = Project<float>({direction.x, direction.y, direction.z}, sc, tc, major);
    if (major <= 0.0f)
        return {PositiveZ, 0.0f, 0.0f};
    return {face, sc / major, tc / major};
}

Vector3 FaceDirection(CubeFace face, float sc, float tc) {
    const std::array<float, 3> d = Direction<float>(face, sc, tc, 1.0f);
    return {d[0], d[1], d[2]};
}

Vector3 TexelDirection(CubeFace face, int column, int row, int size) {
    const float n = static_cast<float>(size);
    return FaceDirection(face, (2.0f * static_cast<float>(column) + 1.0f) / n - 1.0f,
                         (2.0f * static_cast<float>(row) + 1.0f) / n - 1.0f);
}

Cube Reorient(const Cube& source, const AxisMap& map) {
    // Texel centres in units of half a texel: sc = 2 column + 1 - size on a face whose major
    // component is ±size. The axis map keeps these integers, so every texel lands exactly.
    const int size = source.Size();
    Cube result;
    for (std::size_t f = 0; f < FaceCount; ++f) {
        Face& face = result.faces[f];
        face.size = size;
        face.texels.resize(static_cast<std::size_t>(size) * size);
        for (int row = 0; row < size; ++row)
            for (int column = 0; column < size; ++column) {
                const std::array<int, 3> d =
                    Direction<int>(static_cast<CubeFace>(f), 2 * column + 1 - size, 2 * row + 1 - size, size);
                const std::array<int, 3> mapped = {map.sign[0] * d[map.axis[0]], map.sign[1] * d[map.axis[1]],
                                                   map.sign[2] * d[map.axis[2]]};
                int sc = 0, tc = 0, major = 0;
                const CubeFace from = Project<int>(mapped, sc, tc, major);
                face.At(column, row) = source.faces[from].At((sc + size - 1) / 2, (tc + size - 1) / 2);
            }
    }
    return result;
}

Colour SampleBilinear(const Cube& cube, const Vector3& direction) {
    const FacePoint point = ProjectToFace(direction);
    const float n = static_cast<float>(cube.Size());
    // Texel coordinates whose integer points are texel centres.
    const float u = (point.sc + 1.0f) * 0.5f * n - 0.5f;
    const float v = (point.tc + 1.0f) * 0.5f * n - 0.5f;
    const int c0 = static_cast<int>(std::floor(u)), r0 = static_cast<int>(std::floor(v));
    const float fu = u - static_cast<float>(c0), fv = v - static_cast<float>(r0);
    const Colour& a = TexelAcrossEdges(cube, point.face, c0, r0);
    const Colour& b = TexelAcrossEdges(cube, point.face, c0 + 1, r0);
    const Colour& c = TexelAcrossEdges(cube, point.face, c0, r0 + 1);
    const Colour& d = TexelAcrossEdges(cube, point.face, c0 + 1, r0 + 1);
    const float wa = (1 - fu) * (1 - fv), wb = fu * (1 - fv), wc = (1 - fu) * fv, wd = fu * fv;
    return {wa * a.r + wb * b.r + wc * c.r + wd * d.r, wa * a.g + wb * b.g + wc * c.g + wd * d.g,
            wa * a.b + wb * b.b + wc * c.b + wd * d.b, wa * a.a + wb * b.a + wc * c.a + wd * d.a};
}

Colour SampleNearest(const Cube& cube, const Vector3& direction) {
    const FacePoint point = ProjectToFace(direction);
    const int size = cube.Size();
    const auto index = [size](float c) {
        return std::clamp(static_cast<int>(std::floor((c + 1.0f) * 0.5f * static_cast<float>(size))), 0, size - 1);
    };
    return cube.faces[point.face].At(index(point.sc), index(point.tc));
}

float TexelSolidAngle(int column, int row, int size) {
    // The solid angle of the face rectangle from (0, 0) to (s, t) is atan(s t / sqrt(s² + t² + 1));
    // a texel's is the difference over its four corners.
    const auto area = [](float s, float t) { return std::atan2(s * t, std::sqrt(s * s + t * t + 1.0f)); };
    const float n = static_cast<float>(size);
    const float s0 = 2.0f * static_cast<float>(column) / n - 1.0f, s1 = s0 + 2.0f / n;
    const float t0 = 2.0f * static_cast<float>(row) / n - 1.0f, t1 = t0 + 2.0f / n;
    return area(s1, t1) - area(s0, t1) - area(s1, t0) + area(s0, t0);
}

} // namespace nephora::cubemap
