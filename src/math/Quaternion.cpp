#include "math/Quaternion.h"

namespace velk::math {

void Quaternion::Define(float angle, const Vector3& axis) {
    const float half = 0.5f * angle;
    const float sine = Sine(half);
    Define(Cosine(half), axis.x * sine, axis.y * sine, axis.z * sine);
}

void Quaternion::DefineSmall(float angle, const Vector3& axis) {
    const float half = 0.5f * angle;
    Define(1.0f, axis.x * half, axis.y * half, axis.z * half);
    MakeUnit();
}

void Quaternion::MakeUnit() {
    const float norm = Sqrt(x * x + y * y + z * z + s * s);
    if (norm == 0.0f)
        return;
    x /= norm;
    y /= norm;
    z /= norm;
    s /= norm;
}

Quaternion Quaternion::operator*(const Quaternion& q) const {
    return {s * q.s - x * q.x - y * q.y - z * q.z, s * q.x + x * q.s + y * q.z - z * q.y,
            s * q.y + y * q.s + z * q.x - x * q.z, s * q.z + z * q.s + x * q.y - y * q.x};
}

Quaternion& Quaternion::operator/=(const Quaternion& q) {
    *this = q * *this;
    return *this;
}

Vector3 Quaternion::operator*(const Vector3& v) const {
    Vector3 out;
    Multiply(out, *this, v);
    return out;
}

Vector3 Quaternion::operator/(const Vector3& v) const {
    Vector3 out;
    Divide(out, *this, v);
    return out;
}

namespace {

// q·v·q̄ expanded with u the vector part: (s² − u·u)·v + 2(u·v)·u + 2s·(u × v).
// `sign` −1 gives q̄·v·q, the same with the cross term negated. The expansion holds
// for any q, so it is the product itself, not a unit-only shortcut.
void Rotate(Vector3& out, const Quaternion& q, const Vector3& v, float sign) {
    const float scalarTerm = q.s * q.s - (q.x * q.x + q.y * q.y + q.z * q.z);
    const float alongAxis = 2.0f * (q.x * v.x + q.y * v.y + q.z * v.z);
    const float crossScale = sign * 2.0f * q.s;
    const float cx = q.y * v.z - q.z * v.y;
    const float cy = q.z * v.x - q.x * v.z;
    const float cz = q.x * v.y - q.y * v.x;
    out.Define(scalarTerm * v.x + alongAxis * q.x + crossScale * cx,
               scalarTerm * v.y + alongAxis * q.y + crossScale * cy,
               scalarTerm * v.z + alongAxis * q.z + crossScale * cz);
}

} // namespace

void Multiply(Vector3& out, const Quaternion& q, const Vector3& v) { Rotate(out, q, v, 1.0f); }

void Divide(Vector3& out, const Quaternion& q, const Vector3& v) { Rotate(out, q, v, -1.0f); }

void QuaternionToMatrix(Matrix4x4& m, const Quaternion& q) {
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z, ss = q.s * q.s;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float xs = q.x * q.s, ys = q.y * q.s, zs = q.z * q.s;
    m(0, 0) = xx - yy - zz + ss;
    m(0, 1) = 2.0f * (xy + zs);
    m(0, 2) = 2.0f * (xz - ys);
    m(1, 0) = 2.0f * (xy - zs);
    m(1, 1) = yy - xx - zz + ss;
    m(1, 2) = 2.0f * (yz + xs);
    m(2, 0) = 2.0f * (xz + ys);
    m(2, 1) = 2.0f * (yz - xs);
    m(2, 2) = zz - xx - yy + ss;
}

void MatrixToQuaternion(Quaternion& q, const Matrix4x4& m) {
    // With the rows of QuaternionToMatrix:
    //   1 + trace               = 4s²     M(1,2) − M(2,1) = 4xs   M(0,1) + M(1,0) = 4xy
    //   1 + M(0,0) − M(1,1) − M(2,2) = 4x²  M(2,0) − M(0,2) = 4ys   M(0,2) + M(2,0) = 4xz
    //                                        M(0,1) − M(1,0) = 4zs   M(1,2) + M(2,1) = 4yz
    // Take the square root of the largest of s², x², y², z² and the rest by division.
    // Dividing by s only once s² ≥ ¼ (trace > 0) keeps turns near half a revolution
    // accurate, where 1 + trace is lost in rounding.
    const float trace = m(0, 0) + m(1, 1) + m(2, 2);
    if (trace > 0.0f) {
        const float root = Sqrt(1.0f + trace); // 2s
        const float f = 0.5f / root;           // 1/(4s)
        q.Define(0.5f * root, (m(1, 2) - m(2, 1)) * f, (m(2, 0) - m(0, 2)) * f, (m(0, 1) - m(1, 0)) * f);
    } else if (m(0, 0) >= m(1, 1) && m(0, 0) >= m(2, 2)) {
        const float root = Sqrt(1.0f + m(0, 0) - m(1, 1) - m(2, 2)); // 2x
        const float f = 0.5f / root;
        q.Define((m(1, 2) - m(2, 1)) * f, 0.5f * root, (m(0, 1) + m(1, 0)) * f, (m(0, 2) + m(2, 0)) * f);
    } else if (m(1, 1) >= m(2, 2)) {
        const float root = Sqrt(1.0f + m(1, 1) - m(0, 0) - m(2, 2)); // 2y
        const float f = 0.5f / root;
        q.Define((m(2, 0) - m(0, 2)) * f, (m(0, 1) + m(1, 0)) * f, 0.5f * root, (m(1, 2) + m(2, 1)) * f);
    } else {
        const float root = Sqrt(1.0f + m(2, 2) - m(0, 0) - m(1, 1)); // 2z
        const float f = 0.5f / root;
        q.Define((m(0, 1) - m(1, 0)) * f, (m(0, 2) + m(2, 0)) * f, (m(1, 2) + m(2, 1)) * f, 0.5f * root);
    }
}

} // namespace velk::math
