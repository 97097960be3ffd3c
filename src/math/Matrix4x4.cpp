/*
 * Implements the 4×4 matrix operations and the free functions that apply a matrix, or its
 * transpose, to a vector. Transpose and Multiply4x4 build the result in a temporary before storing
 * it, so their output may be one of their inputs.
 */
#include "math/Matrix4x4.h"

#include <algorithm>

namespace velk::math {

Matrix4x4::Matrix4x4(const float* values) {
    std::copy(values, values + 16, m_Values);
    // Entry 15 is set to 1 whatever the input held there.
    m_Values[15] = 1.0f;
}

Vector3 Matrix4x4::GetRowVector(int row) const {
    Vector3 v;
    RowToVector(*this, v, row);
    return v;
}

void Matrix4x4::Zero() { std::fill(m_Values, m_Values + 16, 0.0f); }

void Matrix4x4::Identity() {
    Zero();
    m_Values[0] = m_Values[5] = m_Values[10] = m_Values[15] = 1.0f;
}

void Matrix4x4::Transpose(Matrix4x4& out) const {
    Matrix4x4 result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result(c, r) = (*this)(r, c);
    // The result is built in a temporary, so out may be *this.
    out = result;
}

// Writes only the row's first three entries; the fourth keeps its value.
void Matrix4x4::InsertRow(int row, const Vector3& v) {
    float* p = RowPointer(row);
    p[0] = v.x;
    p[1] = v.y;
    p[2] = v.z;
}

void Multiply4x4(Matrix4x4& r, const Matrix4x4& a, const Matrix4x4& b) {
    Matrix4x4 result;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            result(i, j) = a(i, 0) * b(0, j) + a(i, 1) * b(1, j) + a(i, 2) * b(2, j) + a(i, 3) * b(3, j);
    // The result is built in a temporary, so r may be a or b.
    r = result;
}

// Uses the upper 3×3 only, so no translation is applied.
void Multiply3(Vector3& out, const Matrix4x4& m, const Vector3& v) {
    out.Define(m(0, 0) * v.x + m(0, 1) * v.y + m(0, 2) * v.z, m(1, 0) * v.x + m(1, 1) * v.y + m(1, 2) * v.z,
               m(2, 0) * v.x + m(2, 1) * v.y + m(2, 2) * v.z);
}

// Adds column 3 as a translation; for example, the identity with (0,3) = 5 maps (1,2,3) to
// (6,2,3).
void Multiply4(Vector3& out, const Matrix4x4& m, const Vector3& v) {
    out.Define(m(0, 0) * v.x + m(0, 1) * v.y + m(0, 2) * v.z + m(0, 3),
               m(1, 0) * v.x + m(1, 1) * v.y + m(1, 2) * v.z + m(1, 3),
               m(2, 0) * v.x + m(2, 1) * v.y + m(2, 2) * v.z + m(2, 3));
}

void TransposeMultiply3(Vector3& out, const Matrix4x4& m, const Vector3& v) {
    out.Define(m(0, 0) * v.x + m(1, 0) * v.y + m(2, 0) * v.z, m(0, 1) * v.x + m(1, 1) * v.y + m(2, 1) * v.z,
               m(0, 2) * v.x + m(1, 2) * v.y + m(2, 2) * v.z);
}

// Product with the transpose, which adds row 3 instead of column 3.
void TransposeMultiply4(Vector3& out, const Matrix4x4& m, const Vector3& v) {
    out.Define(m(0, 0) * v.x + m(1, 0) * v.y + m(2, 0) * v.z + m(3, 0),
               m(0, 1) * v.x + m(1, 1) * v.y + m(2, 1) * v.z + m(3, 1),
               m(0, 2) * v.x + m(1, 2) * v.y + m(2, 2) * v.z + m(3, 2));
}

void RowToVector(const Matrix4x4& m, Vector3& v, int row) {
    const float* p = m.RowPointer(row);
    v.x = p[0];
    v.y = p[1];
    v.z = p[2];
    // The fourth entry of the row is copied into w as well.
    v.w = p[3];
}

} // namespace velk::math
