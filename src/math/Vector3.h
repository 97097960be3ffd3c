#pragma once

// Single-precision 3-vector, the currency of the whole model: world positions in
// metres with x east, y north, z up, directions, colours.
//
// Layout (16 bytes, relied on by code that hands vectors to the GPU or views a
// matrix row as a vector):
//
//   offset  0   4   8   12
//          +---+---+---+---+
//          | x | y | z | w |
//          +---+---+---+---+
//
// `w` only pads the record to 16 bytes; no operation reads it to compute a result.
// It carries a marker value so that a vector nobody defined is easy to spot in a
// debugger: the default constructor and the results of unary minus and of the
// cross product carry 1e15 there, the component constructors carry 0.

#include <cstddef>
#include <type_traits>

#include "math/ScalarFunctions.h"

namespace velk::math {

class Vector3 {
public:
    // Marker left in `w` by the default constructor: x, y, z are not set.
    static constexpr float kUndefinedW = 1e15f;

    // Leaves x, y, z unset on purpose: vectors are mostly declared just before an
    // out-parameter call fills them, and this is the hot path of the lighting.
    Vector3() : w(kUndefinedW) {}
    Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_), w(0.0f) {}
    explicit Vector3(const float* values) : x(values[0]), y(values[1]), z(values[2]), w(0.0f) {}

    void Define(float x_, float y_, float z_) {
        x = x_;
        y = y_;
        z = z_;
    }
    void DefineValues(const float* values) { Define(values[0], values[1], values[2]); }
    void Zero() { Define(0.0f, 0.0f, 0.0f); }

    // Element access for i = 0, 1, 2 (3 reaches `w`).
    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }
    float& operator()(int i) { return (&x)[i]; }
    float operator()(int i) const { return (&x)[i]; }
    // The four contiguous floats x, y, z, w.
    operator float*() { return &x; }
    operator const float*() const { return &x; }

    Vector3& operator+=(const Vector3& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vector3& operator-=(const Vector3& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    Vector3& operator*=(float f) {
        x *= f;
        y *= f;
        z *= f;
        return *this;
    }
    Vector3& operator/=(float f) {
        x /= f;
        y /= f;
        z /= f;
        return *this;
    }
    // Component-wise division.
    Vector3& operator/=(const Vector3& v) {
        x /= v.x;
        y /= v.y;
        z /= v.z;
        return *this;
    }

    Vector3 operator-() const {
        Vector3 result;
        result.Define(-x, -y, -z);
        return result;
    }

    float SquareSize() const { return x * x + y * y + z * z; }
    float Magnitude() const { return Sqrt(SquareSize()); }

    // Scale to unit length. A zero vector has no direction: it is left as it is and
    // the caller is told so.
    bool Unit() {
        const float length = Magnitude();
        if (length == 0.0f)
            return false;
        *this /= length;
        return true;
    }
    bool Normalize() { return Unit(); }

    // True when the vector is not negligibly small (some component beyond 1e-8).
    bool NonZero() const { return x * x > 1e-16f || y * y > 1e-16f || z * z > 1e-16f; }

    // True when the vector is longer than r. The components are tried first: most
    // callers use this as a cheap range rejection and the square root is rarely needed.
    bool operator>(float r) const {
        if (std::fabs(x) > r || std::fabs(y) > r || std::fabs(z) > r)
            return true;
        return Magnitude() > r;
    }

    // Exact equality of x, y, z.
    bool operator==(const Vector3& v) const { return x == v.x && y == v.y && z == v.z; }

    float x, y, z, w;
};

static_assert(sizeof(Vector3) == 16);
static_assert(std::is_standard_layout_v<Vector3>);
static_assert(offsetof(Vector3, x) == 0 && offsetof(Vector3, y) == 4 && offsetof(Vector3, z) == 8 &&
              offsetof(Vector3, w) == 12);

inline Vector3 operator+(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 operator-(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 operator*(float f, const Vector3& v) { return {f * v.x, f * v.y, f * v.z}; }
inline Vector3 operator*(const Vector3& v, float f) { return {v.x * f, v.y * f, v.z * f}; }
inline Vector3 operator/(const Vector3& v, float f) { return {v.x / f, v.y / f, v.z / f}; }
// Component-wise division.
inline Vector3 operator/(const Vector3& a, const Vector3& b) { return {a.x / b.x, a.y / b.y, a.z / b.z}; }

// Dot product.
inline float operator*(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Right-handed cross product: x ^ y = z.
inline void CrossProduct(Vector3& out, const Vector3& a, const Vector3& b) {
    out.Define(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline Vector3 operator^(const Vector3& a, const Vector3& b) {
    Vector3 result;
    CrossProduct(result, a, b);
    return result;
}

inline void Add(Vector3& out, const Vector3& a, const Vector3& b) { out.Define(a.x + b.x, a.y + b.y, a.z + b.z); }
inline void Subtract(Vector3& out, const Vector3& a, const Vector3& b) { out.Define(a.x - b.x, a.y - b.y, a.z - b.z); }
inline void MultiplyElements(Vector3& out, const Vector3& a, const Vector3& b) {
    out.Define(a.x * b.x, a.y * b.y, a.z * b.z);
}
// v += f·w
inline void AddFloatTimesVector(Vector3& v, float f, const Vector3& w) {
    v.x += f * w.x;
    v.y += f * w.y;
    v.z += f * w.z;
}

// True when b lies within distance r of a (no component of b − a, and not the
// distance, exceeds r).
inline bool DistanceCheck(const Vector3& a, const Vector3& b, float r) { return !((b - a) > r); }

// Component-wise minimum and maximum, as used for bounding boxes.
inline Vector3 Min(const Vector3& a, const Vector3& b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
}
inline Vector3 Max(const Vector3& a, const Vector3& b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
}

// Remove from v its component along the unit normal n, projecting it into the plane
// through the origin perpendicular to n.
inline void VectorOntoOriginPlane(Vector3& v, const Vector3& n) { AddFloatTimesVector(v, -(v * n), n); }

// The point where the line l0 + t·d meets the plane through p with normal n.
// A line (nearly) parallel to the plane has no such point: `out` is then left as it was.
void Intercept(Vector3& out, const Vector3& p, const Vector3& n, const Vector3& l0, const Vector3& d);

// Parameters t1, t2 of the closest points p1 + t1·d1 and p2 + t2·d2 of two lines.
// Parallel lines have no single pair: the parameters are sent to ±1e23 instead, so
// that callers treating them as distances along the lines see "far away".
void ClosestApproach(float& t1, float& t2, const Vector3& p1, const Vector3& d1, const Vector3& p2, const Vector3& d2);

} // namespace velk::math
