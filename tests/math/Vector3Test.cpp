/*
 * Tests for Vector3 and its free functions, each building vectors by hand and checking one
 * behaviour against exact or tolerance-matched values. They pin down the fourth float w, which
 * marks default-built, negated and cross-product vectors as undefined, while compound assignment
 * and copying carry it along. Other tests fix the right-handed cross product, the refusal to
 * normalise a zero vector, the component-wise helpers and length comparisons. The rest cover the
 * plane and line helpers and what they return for parallel inputs.
 */
#include <gtest/gtest.h>

#include "math/Vector3.h"
#include "math/VectorMatchers.h"

namespace velk::math {
namespace {

using velk::testing::VectorNear;

TEST(Vector3Test, FourthFloatMarksVectorsNobodyDefined) {
    EXPECT_EQ(Vector3().w, Vector3::kUndefinedW);
    EXPECT_EQ(Vector3(1, 2, 3).w, 0.0f);
    const float values[] = {1, 2, 3, 4};
    EXPECT_EQ(Vector3(values).w, 0.0f);
    // Negation and the cross product return vectors carrying the undefined mark, not their
    // operands' w.
    EXPECT_EQ((-Vector3(1, 2, 3)).w, Vector3::kUndefinedW);
    EXPECT_EQ((Vector3(1, 0, 0) ^ Vector3(0, 1, 0)).w, Vector3::kUndefinedW);

    Vector3 v(1, 2, 3);
    v.w = 7;
    // Compound arithmetic changes x, y and z only: (1+1−2, 2+1−2, 3+1−2) gives (0, 1, 2), while w
    // stays 7.
    v += Vector3(1, 1, 1);
    v -= Vector3(2, 2, 2);
    EXPECT_EQ(v.w, 7.0f);
    EXPECT_EQ(Vector3(v).w, 7.0f);
    // The array view covers all four floats in order.
    const float* p = v;
    EXPECT_EQ(p[0], 0.0f);
    EXPECT_EQ(p[2], 2.0f);
    EXPECT_EQ(p[3], 7.0f);
}

TEST(Vector3Test, CrossProductIsRightHanded) {
    const Vector3 east(1, 0, 0), north(0, 1, 0), up(0, 0, 1);
    EXPECT_EQ(east ^ north, up);
    EXPECT_EQ(north ^ up, east);
    EXPECT_EQ(up ^ east, north);

    const Vector3 a(1, 2, 3), b(-4, 5, 0.5f);
    Vector3 c;
    CrossProduct(c, a, b);
    EXPECT_EQ(c, a ^ b);
    EXPECT_EQ(b ^ a, -c);
    // Here * is the dot product, so a result perpendicular to both operands gives zero up to float
    // rounding.
    EXPECT_FLOAT_EQ(c * a, 0.0f);
    EXPECT_FLOAT_EQ(c * b, 0.0f);
}

TEST(Vector3Test, UnitOfZeroFailsAndLeavesTheVector) {
    Vector3 zero(0, 0, 0);
    // Unit and Normalize report false on a zero length and leave the components as they were.
    EXPECT_FALSE(zero.Unit());
    EXPECT_EQ(zero, Vector3(0, 0, 0));
    EXPECT_FALSE(zero.Normalize());

    Vector3 v(3, 0, -4);
    EXPECT_TRUE(v.Unit());
    EXPECT_THAT(v, VectorNear(Vector3(0.6f, 0, -0.8f), 1e-7f));
}

TEST(Vector3Test, ComponentWiseArithmetic) {
    const Vector3 a(1, -2, 4), b(2, 4, -8);
    EXPECT_EQ(a / b, Vector3(0.5f, -0.5f, -0.5f));
    Vector3 c = a;
    c /= b;
    EXPECT_EQ(c, a / b);
    MultiplyElements(c, a, b);
    EXPECT_EQ(c, Vector3(2, -8, -32));
    EXPECT_EQ(Min(a, b), Vector3(1, -2, -8));
    EXPECT_EQ(Max(a, b), Vector3(2, 4, 4));
    c = a;
    // Adds 0.5·b to c: (1, −2, 4) + (1, 2, −4) = (2, 0, 0).
    AddFloatTimesVector(c, 0.5f, b);
    EXPECT_EQ(c, Vector3(2, 0, 0));
}

TEST(Vector3Test, SizeComparisons) {
    struct Case {
        Vector3 v;
        float r;
        bool longer;
    };
    // The component tests only short-cut; the length decides.
    const Case cases[] = {
        {{3, 4, 0}, 5.01f, false}, {{3, 4, 0}, 4.99f, true}, {{0, 0, -6}, 5.5f, true},
        {{1, 1, 1}, 1.7f, true},   {{1, 1, 1}, 1.8f, false}, {{0, 0, 0}, 0.0f, false},
    };
    // (1, 1, 1) has length √3 ≈ 1.732, so it is longer than 1.7 but not 1.8, and the zero vector
    // is not longer than 0. DistanceCheck gives the opposite answer for the gap between two
    // points.
    for (const Case& c : cases) {
        EXPECT_EQ(c.v > c.r, c.longer) << c.v.x << "," << c.v.y << "," << c.v.z << " > " << c.r;
        const Vector3 base(10, -20, 30);
        EXPECT_EQ(DistanceCheck(base, base + c.v, c.r), !c.longer);
    }
    // Components of 1e-8 count as zero while 2e-8 does not, so NonZero is not an exact comparison
    // with zero.
    EXPECT_FALSE(Vector3(1e-8f, 0, -1e-8f).NonZero());
    EXPECT_TRUE(Vector3(0, 2e-8f, 0).NonZero());
}

TEST(Vector3Test, ProjectionOntoPlaneRemovesTheNormalPart) {
    Vector3 v(3, -2, 5);
    VectorOntoOriginPlane(v, Vector3(0, 0, 1));
    EXPECT_EQ(v, Vector3(3, -2, 0));
}

TEST(Vector3Test, InterceptFindsWhereALineMeetsAPlane) {
    // Plane z = 2, line from (1, 1, 0) along (1, 0, 1).
    Vector3 out(9, 9, 9);
    // The arguments are plane point, plane normal, line point, line direction. The line reaches z
    // = 2 at parameter 2, at (3, 1, 2).
    Intercept(out, Vector3(5, 5, 2), Vector3(0, 0, 1), Vector3(1, 1, 0), Vector3(1, 0, 1));
    EXPECT_THAT(out, VectorNear(Vector3(3, 1, 2), 1e-6f));

    // A line parallel to the plane has no intercept: the output is left as it was.
    out.Define(9, 9, 9);
    Intercept(out, Vector3(5, 5, 2), Vector3(0, 0, 1), Vector3(1, 1, 0), Vector3(1, 0, 0));
    EXPECT_EQ(out, Vector3(9, 9, 9));
}

TEST(Vector3Test, ClosestApproachOfSkewLines) {
    // The x axis and the line through (2, 5, 3) along y: closest at x = 2 on the first,
    // at y = 0 (t = −5) on the second.
    float t1 = 0, t2 = 0;
    ClosestApproach(t1, t2, Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 5, 3), Vector3(0, 1, 0));
    EXPECT_NEAR(t1, 2.0f, 1e-6f);
    EXPECT_NEAR(t2, -5.0f, 1e-6f);

    // Direction lengths scale the parameters.
    ClosestApproach(t1, t2, Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(2, 5, 3), Vector3(0, -0.5f, 0));
    EXPECT_NEAR(t1, 1.0f, 1e-6f);
    EXPECT_NEAR(t2, 10.0f, 1e-5f);
}

TEST(Vector3Test, ClosestApproachOfParallelLinesIsFarAway) {
    float t1 = 0, t2 = 0;
    ClosestApproach(t1, t2, Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(1, 0, 0), Vector3(0, 0, 1));
    // Parallel lines get ±1e23, with the signs following whether the two directions point the same
    // way.
    EXPECT_EQ(t1, 1e23f);
    EXPECT_EQ(t2, -1e23f);
    ClosestApproach(t1, t2, Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(1, 0, 0), Vector3(0, 0, -1));
    EXPECT_EQ(t1, -1e23f);
    EXPECT_EQ(t2, 1e23f);
}

} // namespace
} // namespace velk::math
