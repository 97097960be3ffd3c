#include "geometry/VelkOrientation.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <numbers>
#include <source_location>

#include "math/ScalarFunctions.h"

namespace velk::geometry {

using math::Matrix4x4;
using math::Quaternion;
using math::Vector3;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The checks guard against programming errors of callers: axes that are not unit and
// perpendicular, rotations that went non-finite, transforms on a stale matrix. A
// failed check is reported with its condition and line, and the frame carries on: a
// slightly skewed frame draws a slightly skewed picture, which is better than losing
// the user's session.
void Check(bool ok, const char* condition, std::source_location where = std::source_location::current()) {
    if (!ok) std::cerr << "Orientation(" << where.line() << "): assertion failed: " << condition << std::endl;
}

// atan2, or 0 where both arguments are within `tolerance` of 0 and the angle means
// nothing.
float AngleOf(float y, float x, float tolerance) {
    return std::fabs(y) <= tolerance && std::fabs(x) <= tolerance ? 0.0f : math::InverseTangent(y, x);
}

Matrix4x4 IdentityMatrix() {
    Matrix4x4 m;
    m.Identity();
    return m;
}

float RowLength(const Matrix4x4& m, int row) {
    return math::Sqrt(m(row, 0) * m(row, 0) + m(row, 1) * m(row, 1) + m(row, 2) * m(row, 2));
}

float LargestRowLength(const Matrix4x4& m) { return std::max({RowLength(m, 0), RowLength(m, 1), RowLength(m, 2)}); }

}  // namespace

VelkOrientation::VelkOrientation() { Clear(); }

void VelkOrientation::Clear() {
    matrix_.Identity();
    inverse_.Identity();
    quaternion_.Reset();
    matrixValid_ = true;
    scaled_ = false;
    maxScale_ = maxInverseScale_ = 1.0f;
}

void VelkOrientation::Define(const Vector3& x, const Vector3& y, const Vector3& z) {
    const float test_x = 1.0f - x.SquareSize();
    const float test_y = 1.0f - y.SquareSize();
    const float test_z = 1.0f - z.SquareSize();
    const float text_xy = x * y;
    const float text_yz = y * z;
    const float text_zx = z * x;
    Check(test_x * test_x < .1f, "test_x*test_x<.1f");
    Check(test_y * test_y < .1f, "test_y*test_y<.1f");
    Check(test_z * test_z < .1f, "test_z*test_z<.1f");
    Check(text_xy * text_xy < .1f, "text_xy*text_xy<.1f");
    Check(text_yz * text_yz < .1f, "text_yz*text_yz<.1f");
    Check(text_zx * text_zx < .1f, "text_zx*text_zx<.1f");
    matrix_.Zero();
    matrix_.InsertRow(0, x);
    matrix_.InsertRow(1, y);
    matrix_.InsertRow(2, z);
    matrix_(3, 3) = 1.0f;
    matrixValid_ = true;
    math::MatrixToQuaternion(quaternion_, matrix_);
    scaled_ = false;
    ComputeInverse();
}

void VelkOrientation::Define(const Vector3& x, const Vector3& y, const Vector3& z, const Vector3& origin) {
    Define(x, y, z);
    SetPosition(origin);
}

void VelkOrientation::Define(const Quaternion& q) {
    quaternion_ = q;
    quaternion_.MakeUnit();
    matrixValid_ = false;
}

void VelkOrientation::Define(const Matrix4x4& m) {
    matrix_ = m;
    matrixValid_ = true;
    math::MatrixToQuaternion(quaternion_, matrix_);
}

VelkOrientation& VelkOrientation::operator=(const Matrix4x4& m) {
    Define(m);
    return *this;
}

void VelkOrientation::Define(float s, float x, float y, float z) {
    quaternion_.Define(s, x, y, z);
    quaternion_.MakeUnit();
    Refresh();
}

void VelkOrientation::DefineFromYZ(const Vector3& y, const Vector3& z) {
    matrix_.Zero();
    matrix_.InsertRow(0, y ^ z);
    matrix_.InsertRow(1, y);
    matrix_.InsertRow(2, z);
    matrix_(3, 3) = 1.0f;
    matrixValid_ = true;
    math::MatrixToQuaternion(quaternion_, matrix_);
    scaled_ = false;
    ComputeInverse();
}

void VelkOrientation::SetOrientation(const Quaternion& q) {
    quaternion_ = q;
    Refresh();
}

void VelkOrientation::SetPosition(const Vector3& origin) {
    matrix_.InsertRow(3, origin);
    matrix_(3, 3) = 1.0f;
    if (matrixValid_)
        ComputeInverse();
    else
        Refresh();
}

void VelkOrientation::RescaleStatic(float sx, float sy, float sz) {
    Refresh();
    const float scales[3] = {sx, sy, sz};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) matrix_(row, column) *= scales[row];
    scaled_ = true;
    ComputeInverse();
}

void VelkOrientation::Refresh() {
    scaled_ = false;
    math::QuaternionToMatrix(matrix_, quaternion_);
    matrix_(3, 3) = 1.0f;
    ComputeInverse();
    matrixValid_ = true;
}

void VelkOrientation::ComputeInverse() {
    // World to frame: coordinate i = (p − origin)·axis_i / |axis_i|². As a transform
    // matrix (rows are axes, see Matrix4x4.h) that is the transpose of the axes, each
    // column i divided by |axis_i|², with row 3 = −origin·axis_i / |axis_i|².
    const Vector3 origin = GetPosition();
    for (int i = 0; i < 3; ++i) {
        const Vector3 axis(matrix_.RowPointer(i));
        const float squareLength = scaled_ ? axis.SquareSize() : 1.0f;
        for (int j = 0; j < 3; ++j) inverse_(j, i) = axis[j] / squareLength;
        inverse_(i, 3) = 0.0f;
        inverse_(3, i) = -(origin * axis) / squareLength;
    }
    inverse_(3, 3) = 1.0f;
    maxScale_ = scaled_ ? LargestRowLength(matrix_) : 1.0f;
    maxInverseScale_ = scaled_ ? LargestRowLength(inverse_) : 1.0f;
}

void VelkOrientation::CheckMatrixValid() const { Check(matrixValid_, "MatrixValid"); }

void VelkOrientation::Rotate(float angle, const Vector3& axis) {
    Quaternion turn;
    turn.Define(angle, axis);
    quaternion_ = turn * quaternion_;
    Refresh();
}

void VelkOrientation::LocalRotate(float angle, const Vector3& axis) {
    Vector3 worldAxis;
    LocalUnitToGlobalUnit(worldAxis, axis);
    Quaternion turn;
    turn.Define(angle, worldAxis);
    quaternion_ = turn * quaternion_;
    quaternion_.MakeUnit();
    const Quaternion& q = quaternion_;
    Check(std::isfinite(q.x), "_finite(q.x)");
    Check(std::isfinite(q.y), "_finite(q.y)");
    Check(std::isfinite(q.z), "_finite(q.z)");
    Check(std::isfinite(q.s), "_finite(q.s)");
    Check(!std::isnan(q.x), "!_isnan(q.x)");
    Check(!std::isnan(q.y), "!_isnan(q.y)");
    Check(!std::isnan(q.z), "!_isnan(q.z)");
    Check(!std::isnan(q.s), "!_isnan(q.s)");
    Refresh();
}

void VelkOrientation::RotateLinear(float angle, const Vector3& axis) {
    Quaternion turn;
    turn.DefineSmall(angle, axis);
    quaternion_ = turn * quaternion_;
    matrixValid_ = false;
}

namespace {

// Row `row` of the matrix, or the unit axis the quaternion gives when the matrix is stale.
Vector3 Axis(const Matrix4x4& matrix, bool matrixValid, const Quaternion& q, int row) {
    if (matrixValid) return Vector3(matrix.RowPointer(row));
    Matrix4x4 rotation;
    math::QuaternionToMatrix(rotation, q);
    return Vector3(rotation.RowPointer(row));
}

}  // namespace

Vector3 VelkOrientation::Tx() const { return Axis(matrix_, matrixValid_, quaternion_, 0); }
Vector3 VelkOrientation::Ty() const { return Axis(matrix_, matrixValid_, quaternion_, 1); }
Vector3 VelkOrientation::Tz() const { return Axis(matrix_, matrixValid_, quaternion_, 2); }

Vector3 VelkOrientation::GetPosition() const { return Vector3(matrix_.RowPointer(3)); }

const Matrix4x4& VelkOrientation::GetMatrix() const {
    CheckMatrixValid();
    return matrix_;
}

const Matrix4x4& VelkOrientation::GetInverseMatrix() const {
    CheckMatrixValid();
    return inverse_;
}

void VelkOrientation::LocalToGlobalPosition(Vector3& out, const Vector3& p) const {
    CheckMatrixValid();
    math::TransposeMultiply4(out, matrix_, p);
}

void VelkOrientation::LocalToGlobalDirection(Vector3& out, const Vector3& d) const {
    CheckMatrixValid();
    math::TransposeMultiply3(out, matrix_, d);
}

void VelkOrientation::GlobalToLocalDirection(Vector3& out, const Vector3& d) const {
    CheckMatrixValid();
    float local[3];
    for (int i = 0; i < 3; ++i) {
        const Vector3 axis(matrix_.RowPointer(i));
        local[i] = d * axis;
        if (scaled_) local[i] /= axis.SquareSize();
    }
    out.DefineValues(local);
}

void VelkOrientation::GlobalToLocalPosition(Vector3& out, const Vector3& p) const {
    GlobalToLocalDirection(out, p - GetPosition());
}

void VelkOrientation::LocalUnitToGlobalUnit(Vector3& out, const Vector3& d) const {
    LocalToGlobalDirection(out, d);
    if (scaled_) out.Unit();
}

void VelkOrientation::GlobalUnitToLocalUnit(Vector3& out, const Vector3& d) const {
    GlobalToLocalDirection(out, d);
    if (scaled_) out.Unit();
}

bool VelkOrientation::operator==(const VelkOrientation& other) const {
    const Quaternion& a = quaternion_;
    const Quaternion& b = other.quaternion_;
    return a.x == b.x && a.y == b.y && a.z == b.z && a.s == b.s;
}

namespace {

Quaternion Turn(float angle, const Vector3& axis) {
    Quaternion q;
    q.Define(angle, axis);
    return q;
}

}  // namespace

Quaternion VelkOrientation::QuaternionFromAircraft(float heading, float pitch, float roll) {
    // Each turn about an axis already carried by the turns before it.
    const Quaternion h = Turn(heading, Vector3(0.0f, 0.0f, 1.0f));
    const Quaternion p = Turn(pitch, h * Vector3(1.0f, 0.0f, 0.0f));
    const Quaternion r = Turn(roll, p * (h * Vector3(0.0f, 1.0f, 0.0f)));
    return r * p * h;
}

void VelkOrientation::DefineFromAircraftEuler(float heading, float pitch, float roll) {
    quaternion_ = QuaternionFromAircraft(heading, pitch, roll);
    quaternion_.MakeUnit();
    Refresh();
}

void VelkOrientation::DefineFromCameraEuler(float heading, float pitch, float roll) {
    Quaternion q = QuaternionFromAircraft(heading, pitch, roll);
    q = Turn(0.5f * kPi, q * Vector3(1.0f, 0.0f, 0.0f)) * q;
    q.MakeUnit();
    quaternion_ = q;
    Refresh();
}

Quaternion VelkOrientation::QuaternionFromClassical(float a, float b, float c) {
    const Quaternion q1 = Turn(a, Vector3(0.0f, 0.0f, 1.0f));
    const Quaternion q2 = Turn(b, q1 * Vector3(1.0f, 0.0f, 0.0f));
    const Quaternion q3 = Turn(c, q2 * (q1 * Vector3(0.0f, 0.0f, 1.0f)));
    return q3 * q2 * q1;
}

void VelkOrientation::DefineFromClassicalEuler(float a, float b, float c) {
    quaternion_ = QuaternionFromClassical(a, b, c);
    quaternion_.MakeUnit();
    Refresh();
}

void VelkOrientation::GetAircraft(Vector3& hpr) {
    if (!matrixValid_) Refresh();
    // With the axes of QuaternionFromAircraft (cos/sin of heading h, pitch p, roll r):
    //   y axis (row 1) = (−sh·cp, ch·cp, sp)
    //   M(0,2) = −cp·sr, M(2,2) = cp·cr
    // and with the nose straight up or down (cp = 0) heading and roll turn about the
    // same axis, so all of the turn goes into roll.
    const Matrix4x4& m = matrix_;
    constexpr float kTiny = 1e-6f;
    float heading, pitch, roll;
    if (std::fabs(m(1, 0)) <= kTiny && std::fabs(m(1, 1)) <= kTiny) {
        heading = 0.0f;
        pitch = m(1, 2) > 0.0f ? 0.5f * kPi : -0.5f * kPi;
        roll = math::InverseTangent(m(2, 0), m(0, 0));
    } else {
        heading = math::InverseTangent(-m(1, 0), m(1, 1));
        roll = AngleOf(-m(0, 2), m(2, 2), kTiny);
        // cos p, from whichever of the two heading terms is better conditioned.
        const float c = math::Cosine(heading);
        const float t = std::fabs(c) > 0.1f ? m(1, 1) / c : -m(1, 0) / math::Sine(heading);
        pitch = AngleOf(m(1, 2), t, kTiny);
        if (pitch > 0.5f * kPi) {
            pitch = kPi - pitch;
            heading -= kPi;
        } else if (pitch < -0.5f * kPi) {
            pitch = -kPi - pitch;
            heading -= kPi;
        }
        while (heading > kPi) heading -= 2.0f * kPi;
        while (heading < -kPi) heading += 2.0f * kPi;
    }
    hpr.Define(heading, pitch, roll);
}

Vector3 VelkOrientation::GetClassicalFromMatrix() const {
    // With the axes of QuaternionFromClassical (cos/sin of a, b, c):
    //   M(2,0) = sa·sb, M(2,1) = −ca·sb, M(0,2) = sb·sc, M(1,2) = sb·cc, M(2,2) = cb.
    // When sb = 0 the first and last turns are about the same axis and only their sum
    // (b = 0) or difference (b = π) shows, in row 0 = (cos, sin, 0) of it: a takes it.
    const Matrix4x4& m = matrix_;
    constexpr float kTiny = 1e-6f;
    if (std::fabs(m(0, 2)) <= kTiny && std::fabs(m(1, 2)) <= kTiny)
        return {math::InverseTangent(m(0, 1), m(0, 0)), math::InverseTangent(0.0f, m(2, 2)), 0.0f};
    const float a = math::InverseTangent(m(2, 0), -m(2, 1));
    const float c = math::InverseTangent(m(0, 2), m(1, 2));
    // sb, signed to match the a and c chosen above.
    const float sineB = m(0, 2) * math::Sine(c) + m(1, 2) * math::Cosine(c);
    return {a, math::InverseTangent(sineB, m(2, 2)), c};
}

void RelativeOrientationFrom1To2(VelkOrientation& out, VelkOrientation* a, VelkOrientation* b) {
    if (a && !a->matrixValid_) a->Refresh();
    if (b && !b->matrixValid_) b->Refresh();
    static const Matrix4x4 identity = IdentityMatrix();
    // Points go frame a → world (a's matrix) → frame b (b's inverse), and back.
    VelkOrientation result;
    Multiply4x4(result.matrix_, a ? a->matrix_ : identity, b ? b->inverse_ : identity);
    Multiply4x4(result.inverse_, b ? b->matrix_ : identity, a ? a->inverse_ : identity);
    result.matrixValid_ = true;
    // The rotation that the matrix holds: b's undone after a's.
    const Quaternion qa = a ? a->quaternion_ : Quaternion();
    const Quaternion qb = b ? b->quaternion_ : Quaternion();
    result.quaternion_ = !qb * qa;
    result.quaternion_.MakeUnit();
    result.scaled_ = (a && a->scaled_) || (b && b->scaled_);
    result.maxScale_ = result.scaled_ ? LargestRowLength(result.matrix_) : 1.0f;
    result.maxInverseScale_ = result.scaled_ ? LargestRowLength(result.inverse_) : 1.0f;
    out = result;
}

namespace {

void WriteFloat(std::ostream& stream, float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const char bytes[4] = {static_cast<char>(bits), static_cast<char>(bits >> 8), static_cast<char>(bits >> 16),
                           static_cast<char>(bits >> 24)};
    stream.write(bytes, 4);
}

void WriteMatrix(std::ostream& stream, const Matrix4x4& m) {
    for (int i = 0; i < 16; ++i) WriteFloat(stream, m[i]);
}

void WriteFlag(std::ostream& stream, bool flag) { stream.put(flag ? 1 : 0); }

// Each reader stores into `value` only when the whole field could be read.
bool ReadFloat(std::istream& stream, float& value) {
    unsigned char bytes[4];
    if (!stream.read(reinterpret_cast<char*>(bytes), 4)) return false;
    const std::uint32_t bits = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::uint32_t{bytes[3]} << 24;
    value = std::bit_cast<float>(bits);
    return true;
}

bool ReadMatrix(std::istream& stream, Matrix4x4& m) {
    std::array<float, 16> values;
    for (float& value : values)
        if (!ReadFloat(stream, value)) return false;
    std::copy(values.begin(), values.end(), m.GetValues());
    return true;
}

bool ReadFlag(std::istream& stream, bool& flag) {
    char byte;
    if (!stream.get(byte)) return false;
    flag = byte != 0;
    return true;
}

bool ReadQuaternion(std::istream& stream, Quaternion& q) {
    float x, y, z, s;
    if (!ReadFloat(stream, x) || !ReadFloat(stream, y) || !ReadFloat(stream, z) || !ReadFloat(stream, s)) return false;
    q.Define(s, x, y, z);
    return true;
}

}  // namespace

std::ostream& operator<<(std::ostream& stream, const VelkOrientation& frame) {
    WriteMatrix(stream, frame.matrix_);
    WriteFlag(stream, frame.matrixValid_);
    const Quaternion& q = frame.quaternion_;
    for (float value : {q.x, q.y, q.z, q.s}) WriteFloat(stream, value);
    WriteMatrix(stream, frame.inverse_);
    WriteFloat(stream, frame.maxScale_);
    WriteFloat(stream, frame.maxInverseScale_);
    WriteFlag(stream, frame.scaled_);
    return stream;
}

std::istream& operator>>(std::istream& stream, VelkOrientation& frame) {
    // Field by field, stopping at the first one that cannot be read whole.
    ReadMatrix(stream, frame.matrix_) && ReadFlag(stream, frame.matrixValid_) &&
        ReadQuaternion(stream, frame.quaternion_) && ReadMatrix(stream, frame.inverse_) &&
        ReadFloat(stream, frame.maxScale_) && ReadFloat(stream, frame.maxInverseScale_) &&
        ReadFlag(stream, frame.scaled_);
    return stream;
}

}  // namespace velk::geometry
