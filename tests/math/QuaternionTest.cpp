#include <gtest/gtest.h>

#include "math/Angles.h"
#include "math/Quaternion.h"
#include "math/VectorMatchers.h"

namespace velk::math {
namespace {

using velk::testing::SameRotation;
using velk::testing::VectorNear;

Quaternion Turn(float angle, Vector3 axis) {
    axis.Unit();
    Quaternion q;
    q.Define(angle, axis);
    return q;
}

TEST(QuaternionTest, IdentityAndArgumentOrder) {
    const Quaternion identity;
    EXPECT_EQ(identity.s, 1.0f);
    EXPECT_EQ(identity.x, 0.0f);
    // Scalar first in the constructor, stored last.
    const Quaternion q(1, 2, 3, 4);
    EXPECT_EQ(q.x, 2.0f);
    EXPECT_EQ(q.s, 1.0f);
    const Quaternion conjugate = !q;
    EXPECT_EQ(conjugate.x, -2.0f);
    EXPECT_EQ(conjugate.s, 1.0f);
}

TEST(QuaternionTest, QuarterTurnAboutUpTurnsEastToNorth) {
    const Quaternion q = Turn(Pi / 2, Vector3(0, 0, 1));
    EXPECT_THAT(q * Vector3(1, 0, 0), VectorNear(Vector3(0, 1, 0), 1e-6f));
    EXPECT_THAT(q / Vector3(0, 1, 0), VectorNear(Vector3(1, 0, 0), 1e-6f));

    Matrix4x4 m;
    m.Identity();
    QuaternionToMatrix(m, q);
    EXPECT_THAT(m.GetRowVector(0), VectorNear(Vector3(0, 1, 0), 1e-6f));
    EXPECT_THAT(m.GetRowVector(1), VectorNear(Vector3(-1, 0, 0), 1e-6f));
}

TEST(QuaternionTest, MatrixOfIdentityIsIdentityAndOnlyTheUpper3x3IsWritten) {
    Matrix4x4 m;
    for (int i = 0; i < 16; ++i)
        m[i] = 7.0f;
    QuaternionToMatrix(m, Quaternion());
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m(r, c), r < 3 && c < 3 ? (r == c ? 1.0f : 0.0f) : 7.0f);
}

TEST(QuaternionTest, HamiltonProductComposesRotations) {
    // i·j = k, and j·i = −k.
    const Quaternion i(0, 1, 0, 0), j(0, 0, 1, 0);
    EXPECT_THAT(i * j, SameRotation(Quaternion(0, 0, 0, 1), 0.0f));
    EXPECT_EQ((j * i).z, -1.0f);

    // Rotating by a·b is rotating by b, then by a; c /= b makes c ← b·c, b applied after c.
    const Quaternion a = Turn(0.7f, Vector3(1, 2, 3)), b = Turn(-1.9f, Vector3(-2, 0.5f, 1));
    const Vector3 v(0.3f, -1.2f, 2.0f);
    EXPECT_THAT((a * b) * v, VectorNear(a * (b * v), 1e-5f));
    Quaternion c = a;
    c /= b;
    EXPECT_THAT(c, SameRotation(b * a, 0.0f));
}

TEST(QuaternionTest, VectorRotationAgreesWithTheMatrixRows) {
    // Rows are the images of the axes, so the image of v is Σ v_i·row_i.
    const Quaternion q = Turn(2.3f, Vector3(0.2f, -0.9f, 0.4f));
    Matrix4x4 m;
    m.Identity();
    QuaternionToMatrix(m, q);
    const Vector3 v(1.5f, -0.25f, 4);
    Vector3 byMatrix;
    TransposeMultiply3(byMatrix, m, v);
    Vector3 byQuaternion = v;
    Multiply(byQuaternion, q, byQuaternion);
    EXPECT_THAT(byQuaternion, VectorNear(byMatrix, 1e-5f));
    Divide(byQuaternion, q, byQuaternion);
    EXPECT_THAT(byQuaternion, VectorNear(v, 1e-5f));
}

TEST(QuaternionTest, MatrixRoundTripThroughEveryBranch) {
    struct Case {
        float angle;
        Vector3 axis;
    };
    // Small turns take the trace branch; half turns, and turns just short of them where
    // 1 + trace is lost in rounding, take the branch of their largest axis component.
    const Case cases[] = {
        {0.0f, {0, 0, 1}},
        {0.4f, {1, 2, 3}},
        {2.0f, {-1, 0.2f, 0.1f}},
        {Pi, {1, 0, 0}},
        {Pi, {0, 1, 0}},
        {Pi, {0, 0, 1}},
        {3.1415f, {0.6f, 0, 0.8f}},
        {3.14159f, {0.1f, 0.9f, -0.3f}},
        {-3.1410f, {0.3f, -0.2f, 0.9f}},
    };
    for (const Case& c : cases) {
        const Quaternion q = Turn(c.angle, c.axis);
        Matrix4x4 m;
        m.Identity();
        QuaternionToMatrix(m, q);
        Quaternion back;
        MatrixToQuaternion(back, m);
        EXPECT_THAT(back, SameRotation(q, 2e-6f)) << "angle " << c.angle;
    }
}

TEST(QuaternionTest, SmallAngleFormIsUnitAndFirstOrderAccurate) {
    const Vector3 axis(0, 0.6f, 0.8f);
    Quaternion small;
    small.DefineSmall(0.01f, axis);
    EXPECT_NEAR(small.x * small.x + small.y * small.y + small.z * small.z + small.s * small.s, 1.0f, 1e-6f);
    EXPECT_THAT(small, SameRotation(Turn(0.01f, axis), 1e-6f));
}

TEST(QuaternionTest, MakeUnitLeavesZeroAlone) {
    Quaternion zero(0, 0, 0, 0);
    zero.MakeUnit();
    EXPECT_THAT(zero, SameRotation(Quaternion(0, 0, 0, 0), 0.0f));
    Quaternion q(2, 0, 0, 0);
    q.MakeUnit();
    EXPECT_THAT(q, SameRotation(Quaternion(), 0.0f));
}

} // namespace
} // namespace velk::math
