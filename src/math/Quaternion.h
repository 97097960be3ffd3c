#pragma once

// Single-precision quaternion stored vector part first: x, y, z, then the scalar s.
// A unit quaternion q turns a vector v to q·v·q̄ (right-handed, angles in radians), so
// Define(π/2, (0, 0, 1)) turns the x axis (east) onto the y axis (north).

#include "math/Matrix4x4.h"
#include "math/Vector3.h"

namespace velk::math {

class Quaternion {
public:
    // The identity rotation.
    Quaternion() : x(0.0f), y(0.0f), z(0.0f), s(1.0f) {}
    // Note the argument order: scalar part first.
    Quaternion(float s_, float x_, float y_, float z_) : x(x_), y(y_), z(z_), s(s_) {}

    void Reset() { Define(1.0f, 0.0f, 0.0f, 0.0f); }
    // Scalar part first, as the constructor.
    void Define(float s_, float x_, float y_, float z_) {
        x = x_;
        y = y_;
        z = z_;
        s = s_;
    }
    // Rotation by `angle` (radians) about the unit vector `axis`.
    void Define(float angle, const Vector3& axis);
    // The first-order form of Define for small angles, (axis·angle/2, 1) normalised:
    // cheaper, and exact in the limit of small steps.
    void DefineSmall(float angle, const Vector3& axis);
    // Divide by the norm; a zero quaternion is left as it is.
    void MakeUnit();

    // The conjugate (−x, −y, −z, s): the inverse rotation of a unit quaternion.
    Quaternion operator!() const { return {s, -x, -y, -z}; }
    // Hamilton product this·q: rotating by the result means rotating by q first.
    Quaternion operator*(const Quaternion& q) const;
    // this ← q·this: compose a further rotation q after this one.
    Quaternion& operator/=(const Quaternion& q);
    // q·v·q̄ and q̄·v·q.
    Vector3 operator*(const Vector3& v) const;
    Vector3 operator/(const Vector3& v) const;

    float x, y, z, s;
};

static_assert(sizeof(Quaternion) == 16);

// out = q·v·q̄ (rotate v by q) and out = q̄·v·q (rotate v back). `out` may be `v`.
void Multiply(Vector3& out, const Quaternion& q, const Vector3& v);
void Divide(Vector3& out, const Quaternion& q, const Vector3& v);

// Writes the upper 3×3 of M (nothing else) with rows equal to the images of the unit
// x, y and z axes under q: the axes of the frame that q turns the world axes into.
void QuaternionToMatrix(Matrix4x4& m, const Quaternion& q);
// The inverse of QuaternionToMatrix for rotation matrices (upper 3×3 of M).
void MatrixToQuaternion(Quaternion& q, const Matrix4x4& m);

} // namespace velk::math
