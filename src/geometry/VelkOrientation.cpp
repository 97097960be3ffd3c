#include "geometry/VelkOrientation.h"

#include "math/Angles.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <source_location>

#include "math/ScalarFunctions.h"

namespace velk::geometry {

using math::Matrix4x4;
using math::Quaternion;
using math::Vector3;

namespace {

using math::Pi;

// The checks guard against programming errors of callers: axes that are not unit and
// perpendicular, rotations that went non-finite, transforms on a stale matrix. A
// failed check is reported with its condition and line, and the frame carries on: a
// slightly skewed frame draws a slightly skewed picture, which is better than losing
// the user's session.
void Check(bool ok, const char* condition, std::source_location where = std::source_location::current()) {
    if (!ok)
        std::cerr << "Orientation(" << where.line() << "): assertion failed: " << condition << std::endl;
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

} // namespace

VelkOrientation::VelkOrientation() { Clear(); }

void VelkOrientation::Clear() {
    m_Matrix.Identity();
    m_Inverse.Identity();
    m_Quaternion.Reset();
    m_MatrixValid = true;
    m_Scaled = false;
    m_MaxScale = m_MaxInverseScale = 1.0f;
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
    m_Matrix.Zero();
    m_Matrix.InsertRow(0, x);
    m_Matrix.InsertRow(1, y);
    m_Matrix.InsertRow(2, z);
    m_Matrix(3, 3) = 1.0f;
    m_MatrixValid = true;
    math::MatrixToQuaternion(m_Quaternion, m_Matrix);
    m_Scaled = false;
    ComputeInverse();
}

void VelkOrientation::Define(const Vector3& x, const Vector3& y, const Vector3& z, const Vector3& origin) {
    Define(x, y, z);
    SetPosition(origin);
}

void VelkOrientation::Define(const Quaternion& q) {
    m_Quaternion = q;
    m_Quaternion.MakeUnit();
    m_MatrixValid = false;
}

void VelkOrientation::Define(const Matrix4x4& m) {
    m_Matrix = m;
    m_MatrixValid = true;
    math::MatrixToQuaternion(m_Quaternion, m_Matrix);
}

VelkOrientation& VelkOrientation::operator=(const Matrix4x4& m) {
    Define(m);
    return *this;
}

void VelkOrientation::Define(float s, float x, float y, float z) {
    m_Quaternion.Define(s, x, y, z);
    m_Quaternion.MakeUnit();
    Refresh();
}

void VelkOrientation::DefineFromYZ(const Vector3& y, const Vector3& z) {
    m_Matrix.Zero();
    m_Matrix.InsertRow(0, y ^ z);
    m_Matrix.InsertRow(1, y);
    m_Matrix.InsertRow(2, z);
    m_Matrix(3, 3) = 1.0f;
    m_MatrixValid = true;
    math::MatrixToQuaternion(m_Quaternion, m_Matrix);
    m_Scaled = false;
    ComputeInverse();
}

void VelkOrientation::SetOrientation(const Quaternion& q) {
    m_Quaternion = q;
    Refresh();
}

void VelkOrientation::SetPosition(const Vector3& origin) {
    m_Matrix.InsertRow(3, origin);
    m_Matrix(3, 3) = 1.0f;
    if (m_MatrixValid)
        ComputeInverse();
    else
        Refresh();
}

void VelkOrientation::RescaleStatic(float sx, float sy, float sz) {
    Refresh();
    const float scales[3] = {sx, sy, sz};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            m_Matrix(row, column) *= scales[row];
    m_Scaled = true;
    ComputeInverse();
}

void VelkOrientation::Refresh() {
    m_Scaled = false;
    math::QuaternionToMatrix(m_Matrix, m_Quaternion);
    m_Matrix(3, 3) = 1.0f;
    ComputeInverse();
    m_MatrixValid = true;
}

void VelkOrientation::ComputeInverse() {
    // World to frame: coordinate i = (p − origin)·axis_i / |axis_i|². As a transform
    // matrix (rows are axes, see Matrix4x4.h) that is the transpose of the axes, each
    // column i divided by |axis_i|², with row 3 = −origin·axis_i / |axis_i|².
    const Vector3 origin = GetPosition();
    for (int i = 0; i < 3; ++i) {
        const Vector3 axis(m_Matrix.RowPointer(i));
        const float squareLength = m_Scaled ? axis.SquareSize() : 1.0f;
        for (int j = 0; j < 3; ++j)
            m_Inverse(j, i) = axis[j] / squareLength;
        m_Inverse(i, 3) = 0.0f;
        m_Inverse(3, i) = -(origin * axis) / squareLength;
    }
    m_Inverse(3, 3) = 1.0f;
    m_MaxScale = m_Scaled ? LargestRowLength(m_Matrix) : 1.0f;
    m_MaxInverseScale = m_Scaled ? LargestRowLength(m_Inverse) : 1.0f;
}

void VelkOrientation::CheckMatrixValid() const { Check(m_MatrixValid, "MatrixValid"); }

void VelkOrientation::Rotate(float angle, const Vector3& axis) {
    Quaternion turn;
    turn.Define(angle, axis);
    m_Quaternion = turn * m_Quaternion;
    Refresh();
}

void VelkOrientation::LocalRotate(float angle, const Vector3& axis) {
    Vector3 worldAxis;
    LocalUnitToGlobalUnit(worldAxis, axis);
    Quaternion turn;
    turn.Define(angle, worldAxis);
    m_Quaternion = turn * m_Quaternion;
    m_Quaternion.MakeUnit();
    const Quaternion& q = m_Quaternion;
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
    m_Quaternion = turn * m_Quaternion;
    m_MatrixValid = false;
}

namespace {

// Row `row` of the matrix, or the unit axis the quaternion gives when the matrix is stale.
Vector3 Axis(const Matrix4x4& matrix, bool matrixValid, const Quaternion& q, int row) {
    if (matrixValid)
        return Vector3(matrix.RowPointer(row));
    Matrix4x4 rotation;
    math::QuaternionToMatrix(rotation, q);
    return Vector3(rotation.RowPointer(row));
}

} // namespace

Vector3 VelkOrientation::Tx() const { return Axis(m_Matrix, m_MatrixValid, m_Quaternion, 0); }
Vector3 VelkOrientation::Ty() const { return Axis(m_Matrix, m_MatrixValid, m_Quaternion, 1); }
Vector3 VelkOrientation::Tz() const { return Axis(m_Matrix, m_MatrixValid, m_Quaternion, 2); }

Vector3 VelkOrientation::GetPosition() const { return Vector3(m_Matrix.RowPointer(3)); }

const Matrix4x4& VelkOrientation::GetMatrix() const {
    CheckMatrixValid();
    return m_Matrix;
}

const Matrix4x4& VelkOrientation::GetInverseMatrix() const {
    CheckMatrixValid();
    return m_Inverse;
}

void VelkOrientation::LocalToGlobalPosition(Vector3& out, const Vector3& p) const {
    CheckMatrixValid();
    math::TransposeMultiply4(out, m_Matrix, p);
}

void VelkOrientation::LocalToGlobalDirection(Vector3& out, const Vector3& d) const {
    CheckMatrixValid();
    math::TransposeMultiply3(out, m_Matrix, d);
}

void VelkOrientation::GlobalToLocalDirection(Vector3& out, const Vector3& d) const {
    CheckMatrixValid();
    float local[3];
    for (int i = 0; i < 3; ++i) {
        const Vector3 axis(m_Matrix.RowPointer(i));
        local[i] = d * axis;
        if (m_Scaled)
            local[i] /= axis.SquareSize();
    }
    out.DefineValues(local);
}

void VelkOrientation::GlobalToLocalPosition(Vector3& out, const Vector3& p) const {
    GlobalToLocalDirection(out, p - GetPosition());
}

void VelkOrientation::LocalUnitToGlobalUnit(Vector3& out, const Vector3& d) const {
    LocalToGlobalDirection(out, d);
    if (m_Scaled)
        out.Unit();
}

void VelkOrientation::GlobalUnitToLocalUnit(Vector3& out, const Vector3& d) const {
    GlobalToLocalDirection(out, d);
    if (m_Scaled)
        out.Unit();
}

bool VelkOrientation::operator==(const VelkOrientation& other) const {
    const Quaternion& a = m_Quaternion;
    const Quaternion& b = other.m_Quaternion;
    return a.x == b.x && a.y == b.y && a.z == b.z && a.s == b.s;
}

namespace {

Quaternion Turn(float angle, const Vector3& axis) {
    Quaternion q;
    q.Define(angle, axis);
    return q;
}

} // namespace

Quaternion VelkOrientation::QuaternionFromAircraft(float heading, float pitch, float roll) {
    // Each turn about an axis already carried by the turns before it.
    const Quaternion h = Turn(heading, Vector3(0.0f, 0.0f, 1.0f));
    const Quaternion p = Turn(pitch, h * Vector3(1.0f, 0.0f, 0.0f));
    const Quaternion r = Turn(roll, p * (h * Vector3(0.0f, 1.0f, 0.0f)));
    return r * p * h;
}

void VelkOrientation::DefineFromAircraftEuler(float heading, float pitch, float roll) {
    m_Quaternion = QuaternionFromAircraft(heading, pitch, roll);
    m_Quaternion.MakeUnit();
    Refresh();
}

void VelkOrientation::DefineFromCameraEuler(float heading, float pitch, float roll) {
    Quaternion q = QuaternionFromAircraft(heading, pitch, roll);
    q = Turn(0.5f * Pi, q * Vector3(1.0f, 0.0f, 0.0f)) * q;
    q.MakeUnit();
    m_Quaternion = q;
    Refresh();
}

Quaternion VelkOrientation::QuaternionFromClassical(float a, float b, float c) {
    const Quaternion q1 = Turn(a, Vector3(0.0f, 0.0f, 1.0f));
    const Quaternion q2 = Turn(b, q1 * Vector3(1.0f, 0.0f, 0.0f));
    const Quaternion q3 = Turn(c, q2 * (q1 * Vector3(0.0f, 0.0f, 1.0f)));
    return q3 * q2 * q1;
}

void VelkOrientation::DefineFromClassicalEuler(float a, float b, float c) {
    m_Quaternion = QuaternionFromClassical(a, b, c);
    m_Quaternion.MakeUnit();
    Refresh();
}

void VelkOrientation::GetAircraft(Vector3& hpr) {
    if (!m_MatrixValid)
        Refresh();
    // With the axes of QuaternionFromAircraft (cos/sin of heading h, pitch p, roll r):
    //   y axis (row 1) = (−sh·cp, ch·cp, sp)
    //   M(0,2) = −cp·sr, M(2,2) = cp·cr
    // and with the nose straight up or down (cp = 0) heading and roll turn about the
    // same axis, so all of the turn goes into roll.
    const Matrix4x4& m = m_Matrix;
    constexpr float kTiny = 1e-6f;
    float heading, pitch, roll;
    if (std::fabs(m(1, 0)) <= kTiny && std::fabs(m(1, 1)) <= kTiny) {
        heading = 0.0f;
        pitch = m(1, 2) > 0.0f ? 0.5f * Pi : -0.5f * Pi;
        roll = math::InverseTangent(m(2, 0), m(0, 0));
    } else {
        heading = math::InverseTangent(-m(1, 0), m(1, 1));
        roll = AngleOf(-m(0, 2), m(2, 2), kTiny);
        // cos p, from whichever of the two heading terms is better conditioned.
        const float c = math::Cosine(heading);
        const float t = std::fabs(c) > 0.1f ? m(1, 1) / c : -m(1, 0) / math::Sine(heading);
        pitch = AngleOf(m(1, 2), t, kTiny);
        if (pitch > 0.5f * Pi) {
            pitch = Pi - pitch;
            heading -= Pi;
        } else if (pitch < -0.5f * Pi) {
            pitch = -Pi - pitch;
            heading -= Pi;
        }
        while (heading > Pi)
            heading -= 2.0f * Pi;
        while (heading < -Pi)
            heading += 2.0f * Pi;
    }
    hpr.Define(heading, pitch, roll);
}

Vector3 VelkOrientation::GetClassicalFromMatrix() const {
    // With the axes of QuaternionFromClassical (cos/sin of a, b, c):
    //   M(2,0) = sa·sb, M(2,1) = −ca·sb, M(0,2) = sb·sc, M(1,2) = sb·cc, M(2,2) = cb.
    // When sb = 0 the first and last turns are about the same axis and only their sum
    // (b = 0) or difference (b = π) shows, in row 0 = (cos, sin, 0) of it: a takes it.
    const Matrix4x4& m = m_Matrix;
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
    if (a && !a->m_MatrixValid)
        a->Refresh();
    if (b && !b->m_MatrixValid)
        b->Refresh();
    static const Matrix4x4 identity = IdentityMatrix();
    // Points go frame a → world (a's matrix) → frame b (b's inverse), and back.
    VelkOrientation result;
    Multiply4x4(result.m_Matrix, a ? a->m_Matrix : identity, b ? b->m_Inverse : identity);
    Multiply4x4(result.m_Inverse, b ? b->m_Matrix : identity, a ? a->m_Inverse : identity);
    result.m_MatrixValid = true;
    // The rotation that the matrix holds: b's undone after a's.
    const Quaternion qa = a ? a->m_Quaternion : Quaternion();
    const Quaternion qb = b ? b->m_Quaternion : Quaternion();
    result.m_Quaternion = !qb * qa;
    result.m_Quaternion.MakeUnit();
    result.m_Scaled = (a && a->m_Scaled) || (b && b->m_Scaled);
    result.m_MaxScale = result.m_Scaled ? LargestRowLength(result.m_Matrix) : 1.0f;
    result.m_MaxInverseScale = result.m_Scaled ? LargestRowLength(result.m_Inverse) : 1.0f;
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
    for (int i = 0; i < 16; ++i)
        WriteFloat(stream, m[i]);
}

void WriteFlag(std::ostream& stream, bool flag) { stream.put(flag ? 1 : 0); }

// Each reader stores into `value` only when the whole field could be read.
bool ReadFloat(std::istream& stream, float& value) {
    unsigned char bytes[4];
    if (!stream.read(reinterpret_cast<char*>(bytes), 4))
        return false;
    const std::uint32_t bits = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::uint32_t{bytes[3]} << 24;
    value = std::bit_cast<float>(bits);
    return true;
}

bool ReadMatrix(std::istream& stream, Matrix4x4& m) {
    std::array<float, 16> values;
    for (float& value : values)
        if (!ReadFloat(stream, value))
            return false;
    std::copy(values.begin(), values.end(), m.GetValues());
    return true;
}

bool ReadFlag(std::istream& stream, bool& flag) {
    char byte;
    if (!stream.get(byte))
        return false;
    flag = byte != 0;
    return true;
}

bool ReadQuaternion(std::istream& stream, Quaternion& q) {
    float x, y, z, s;
    if (!ReadFloat(stream, x) || !ReadFloat(stream, y) || !ReadFloat(stream, z) || !ReadFloat(stream, s))
        return false;
    q.Define(s, x, y, z);
    return true;
}

} // namespace

std::ostream& operator<<(std::ostream& stream, const VelkOrientation& frame) {
    WriteMatrix(stream, frame.m_Matrix);
    WriteFlag(stream, frame.m_MatrixValid);
    const Quaternion& q = frame.m_Quaternion;
    for (float value : {q.x, q.y, q.z, q.s})
        WriteFloat(stream, value);
    WriteMatrix(stream, frame.m_Inverse);
    WriteFloat(stream, frame.m_MaxScale);
    WriteFloat(stream, frame.m_MaxInverseScale);
    WriteFlag(stream, frame.m_Scaled);
    return stream;
}

std::istream& operator>>(std::istream& stream, VelkOrientation& frame) {
    // Field by field, stopping at the first one that cannot be read whole.
    ReadMatrix(stream, frame.m_Matrix) && ReadFlag(stream, frame.m_MatrixValid) &&
        ReadQuaternion(stream, frame.m_Quaternion) && ReadMatrix(stream, frame.m_Inverse) &&
        ReadFloat(stream, frame.m_MaxScale) && ReadFloat(stream, frame.m_MaxInverseScale) &&
        ReadFlag(stream, frame.m_Scaled);
    return stream;
}

} // namespace velk::geometry
