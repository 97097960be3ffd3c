#pragma once

// Row-major 4×4 single-precision matrix. Element (row r, column c) is at index 4r + c.
//
// As a transform of a frame (see geometry/VelkOrientation.h) the rows are:
//
//          col 0    col 1    col 2    col 3
//   row 0 | x axis (world)            |  0 |
//   row 1 | y axis (world)            |  0 |
//   row 2 | z axis (world)            |  0 |
//   row 3 | origin (world, metres)    |  1 |
//
// so a point is taken from frame to world coordinates by TransposeMultiply4.

#include "math/Vector3.h"

namespace velk::math {

class Matrix4x4 {
public:
    // Leaves the elements unset; every user defines them right after.
    Matrix4x4() = default;
    // Copies 16 values row by row, then forces element (3, 3) to 1 so the result is
    // always a homogeneous transform.
    explicit Matrix4x4(const float* values);

    float& operator()(int row, int column) { return m_Values[4 * row + column]; }
    float operator()(int row, int column) const { return m_Values[4 * row + column]; }
    // Flat index 4r + c.
    float& operator[](int index) { return m_Values[index]; }
    float operator[](int index) const { return m_Values[index]; }

    float* GetValues() { return m_Values; }
    const float* GetValues() const { return m_Values; }
    float* RowPointer(int row) { return m_Values + 4 * row; }
    const float* RowPointer(int row) const { return m_Values + 4 * row; }
    // Row r as a vector; its fourth float is element (r, 3). A copy: use InsertRow to
    // change a row.
    Vector3 GetRowVector(int row) const;

    void Zero();
    void Identity();
    void Unit() { Identity(); }
    // out = this transposed; `out` may be this matrix.
    void Transpose(Matrix4x4& out) const;
    // Sets elements (r, 0..2); element (r, 3) is kept.
    void InsertRow(int row, const Vector3& v);

private:
    float m_Values[16];
};

static_assert(sizeof(Matrix4x4) == 64);

// R = A·B. R may be A or B.
void Multiply4x4(Matrix4x4& r, const Matrix4x4& a, const Matrix4x4& b);

// out_i = Σ_j M(i, j)·v_j (plus M(i, 3) for Multiply4). `out` may be `v`.
void Multiply3(Vector3& out, const Matrix4x4& m, const Vector3& v);
void Multiply4(Vector3& out, const Matrix4x4& m, const Vector3& v);

// out_i = Σ_j M(j, i)·v_j (plus M(3, i) for TransposeMultiply4). With a transform
// matrix this takes a direction (3) or a point (4) from frame to world coordinates.
// `out` may be `v`.
void TransposeMultiply3(Vector3& out, const Matrix4x4& m, const Vector3& v);
void TransposeMultiply4(Vector3& out, const Matrix4x4& m, const Vector3& v);

// v = row r of M, all four floats.
void RowToVector(const Matrix4x4& m, Vector3& v, int row);

} // namespace velk::math
