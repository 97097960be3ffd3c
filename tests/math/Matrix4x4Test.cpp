#include <gtest/gtest.h>

#include "math/Matrix4x4.h"
#include "math/VectorMatchers.h"

namespace velk::math {
namespace {

using velk::testing::VectorNear;

// 1 … 16 row by row, so element (r, c) holds 4r + c + 1.
Matrix4x4 Counting() {
    float values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = static_cast<float>(i + 1);
    return Matrix4x4(values);
}

TEST(Matrix4x4Test, ConstructionFromValuesIsRowMajorWithHomogeneousCorner) {
    const Matrix4x4 m = Counting();
    EXPECT_EQ(m(1, 2), 7.0f);
    EXPECT_EQ(m[6], 7.0f);
    EXPECT_EQ(m.RowPointer(2)[1], 10.0f);
    // The last value (16) is overridden.
    EXPECT_EQ(m(3, 3), 1.0f);

    const Vector3 row = m.GetRowVector(1);
    EXPECT_EQ(row, Vector3(5, 6, 7));
    EXPECT_EQ(row.w, 8.0f);
}

TEST(Matrix4x4Test, ProductMatchesTheDefinitionEvenInPlace) {
    const Matrix4x4 a = Counting();
    Matrix4x4 b;
    a.Transpose(b);
    b(0, 3) = -2;
    Matrix4x4 expected;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a(i, k) * b(k, j);
            expected(i, j) = sum;
        }
    Matrix4x4 r = a;
    Multiply4x4(r, r, b);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(r[i], expected[i]) << "element " << i;
}

TEST(Matrix4x4Test, TransposeInPlace) {
    Matrix4x4 m = Counting();
    m.Transpose(m);
    EXPECT_EQ(m(2, 1), 7.0f);
    EXPECT_EQ(m(1, 2), 10.0f);
    EXPECT_EQ(m(0, 0), 1.0f);
}

TEST(Matrix4x4Test, TransformMatrixTakesFrameCoordinatesToTheWorld) {
    // A frame turned a quarter turn about z (x axis north, y axis west) at (10, 20, 30).
    Matrix4x4 m;
    m.Identity();
    m.InsertRow(0, Vector3(0, 1, 0));
    m.InsertRow(1, Vector3(-1, 0, 0));
    m.InsertRow(3, Vector3(10, 20, 30));
    const Vector3 local(1, 2, 3);

    Vector3 world;
    TransposeMultiply4(world, m, local);
    EXPECT_EQ(world, Vector3(8, 21, 33));
    TransposeMultiply3(world, m, local);
    EXPECT_EQ(world, Vector3(-2, 1, 3));

    // Multiply3/4 are the same with the matrix transposed (row 3 becoming column 3).
    Matrix4x4 t;
    m.Transpose(t);
    Vector3 same = local;
    Multiply4(same, t, same);
    EXPECT_EQ(same, Vector3(8, 21, 33));
    Multiply3(same, t, local);
    EXPECT_EQ(same, Vector3(-2, 1, 3));
}

} // namespace
} // namespace velk::math
