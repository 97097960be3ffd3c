/*
 * Checks VelkOrientation frames against worked positions and directions. A frame carries axes, a
 * position, optional per-axis scales, a quaternion and an inverse matrix. Frames are built from
 * axes, a quaternion, a matrix and three Euler conventions, then the transforms each way, the
 * inverse matrix and the quaternion are checked against each other. One test shows that
 * quaternion-only operations leave the matrix stale until SetPosition or GetAircraft refreshes it,
 * and that using it stale is reported on stderr. Others cover bad-axis reports, relative frames
 * and the binary stream form, including a truncated read.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>

#include "geometry/VelkOrientation.h"
#include "math/VectorMatchers.h"

namespace velk::geometry {
namespace {

using math::Matrix4x4;
using math::Quaternion;
using math::Vector3;
using ::testing::HasSubstr;
using velk::testing::SameRotation;
using velk::testing::VectorNear;

constexpr float kPi = std::numbers::pi_v<float>;

// A frame turned about a slanted axis and moved away from the origin.
VelkOrientation Slanted() {
    VelkOrientation frame;
    // Heading, pitch and roll are all non-zero, so no axis lines up with a world axis, and the
    // non-zero position makes the translation part of every transform count.
    frame.DefineFromAircraftEuler(0.6f, -0.3f, 1.1f);
    frame.SetPosition(Vector3(100, -50, 20));
    return frame;
}

TEST(VelkOrientationTest, DefaultFrameIsTheWorld) {
    const VelkOrientation frame;
    // The points include the origin and one of large magnitude, and EXPECT_EQ demands exact
    // equality, so the default frame must pass values through untouched.
    for (const Vector3& p : {Vector3(0, 0, 0), Vector3(1, -2, 3), Vector3(-1e4f, 5e3f, 0.5f)}) {
        Vector3 out;
        frame.LocalToGlobalPosition(out, p);
        EXPECT_EQ(out, p);
        frame.GlobalToLocalPosition(out, p);
        EXPECT_EQ(out, p);
        frame.GlobalToLocalDirection(out, p);
        EXPECT_EQ(out, p);
    }
    // An unscaled frame reports a largest scale of exactly 1.
    EXPECT_EQ(frame.GetMaxIsotropicScale(), 1.0f);
}

TEST(VelkOrientationTest, ScaledFrameMapsItsBoxOntoTheUnitCube) {
    const Vector3 origin(10, 20, 30);
    VelkOrientation box;
    box.Define(Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1), origin);
    // Scales of 2, 4 and 8 on a unit frame at origin: the corner origin+(2,4,8) maps to local
    // (1,1,1), the z axis grows to length 8, the largest scale is 8, and the largest inverse scale
    // is 1/2, the reciprocal of the smallest scale.
    box.RescaleStatic(2, 4, 8);

    Vector3 local;
    box.GlobalToLocalPosition(local, origin + Vector3(2, 4, 8));
    EXPECT_EQ(local, Vector3(1, 1, 1));
    EXPECT_EQ(box.Tz(), Vector3(0, 0, 8));
    EXPECT_EQ(box.GetMaxIsotropicScale(), 8.0f);
    EXPECT_EQ(box.GetMaxInverseIsotropicScale(), 0.5f);
    Vector3 unit;
    // (0, 0.6, 0.8) has length 1, but dividing by the scales 4 and 8 gives (0, 0.15, 0.1), about
    // 0.18 long, so the call must return a unit vector regardless.
    box.GlobalUnitToLocalUnit(unit, Vector3(0, 0.6f, 0.8f));
    EXPECT_NEAR(unit.Magnitude(), 1.0f, 1e-6f);
}

TEST(VelkOrientationTest, TransformsAndInverseMatrixAgreeBothWays) {
    VelkOrientation frame = Slanted();
    VelkOrientation scaled = Slanted();
    // Uneven scales 3, 0.5 and 7 make the inverse differ from a plain rotation, so a rigid frame
    // and a scaled frame both go through the same checks.
    scaled.RescaleStatic(3, 0.5f, 7);
    for (const VelkOrientation* f : {&frame, &scaled}) {
        const Vector3 p(3, -4, 12);
        Vector3 world, back, byInverse;
        f->LocalToGlobalPosition(world, p);
        f->GlobalToLocalPosition(back, world);
        EXPECT_THAT(back, VectorNear(p, 1e-4f));
        // Applying GetInverseMatrix through TransposeMultiply4 must undo the forward transform
        // just as GlobalToLocalPosition does.
        math::TransposeMultiply4(byInverse, f->GetInverseMatrix(), world);
        EXPECT_THAT(byInverse, VectorNear(p, 1e-4f));

        // Directions skip the translation, yet the round trip must still return p with the scales
        // applied and removed.
        f->LocalToGlobalDirection(world, p);
        f->GlobalToLocalDirection(back, world);
        EXPECT_THAT(back, VectorNear(p, 1e-4f));
    }
}

TEST(VelkOrientationTest, RotationsTurnAboutWorldOrLocalAxes) {
    VelkOrientation frame;
    // A quarter turn about world z carries the x axis from (1,0,0) to (0,1,0) and the y axis to
    // (-1,0,0).
    frame.Rotate(kPi / 2, Vector3(0, 0, 1));
    EXPECT_THAT(frame.Tx(), VectorNear(Vector3(0, 1, 0), 1e-6f));

    // The frame's own x axis now points north: turning about it lifts the y axis
    // (pointing west) up.
    frame.LocalRotate(kPi / 2, Vector3(1, 0, 0));
    EXPECT_THAT(frame.Tx(), VectorNear(Vector3(0, 1, 0), 1e-6f));
    EXPECT_THAT(frame.Ty(), VectorNear(Vector3(0, 0, 1), 1e-6f));
    // A quarter turn about world y carries +z onto +x, so the y axis, which pointed up, now points
    // along world x.
    frame.Rotate(kPi / 2, Vector3(0, 1, 0));
    EXPECT_THAT(frame.Ty(), VectorNear(Vector3(1, 0, 0), 1e-6f));
}

TEST(VelkOrientationTest, QuaternionOnlyOperationsLeaveTheMatrixStale) {
    VelkOrientation frame;
    frame.SetPosition(Vector3(1, 2, 3));
    // 0.01 rad about z moves the x axis to (cos 0.01, sin 0.01, 0) ≈ (0.99995, 0.0099998, 0),
    // which is within 1e-4 of (1, 0.01, 0).
    frame.RotateLinear(0.01f, Vector3(0, 0, 1));
    EXPECT_FALSE(frame.IsMatrixValid());
    // The axes still come right, from the quaternion.
    EXPECT_THAT(frame.Tx(), VectorNear(Vector3(1, 0.01f, 0), 1e-4f));

    // Transforms on the stale matrix are reported.
    ::testing::internal::CaptureStderr();
    Vector3 out;
    // The stale matrix is used anyway, and the captured report names the failed MatrixValid
    // condition.
    frame.LocalToGlobalPosition(out, Vector3(0, 0, 0));
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("MatrixValid"));

    // Setting the position refreshes a stale frame and keeps the position.
    frame.SetPosition(Vector3(4, 5, 6));
    EXPECT_TRUE(frame.IsMatrixValid());
    EXPECT_EQ(frame.GetPosition(), Vector3(4, 5, 6));
    EXPECT_THAT(frame.Tx(), VectorNear(Vector3(1, 0.01f, 0), 1e-4f));

    // GetAircraft refreshes too.
    frame.Define(Quaternion());
    EXPECT_FALSE(frame.IsMatrixValid());
    Vector3 hpr;
    // GetAircraft revalidates the matrix before it reads the angles from it.
    frame.GetAircraft(hpr);
    EXPECT_TRUE(frame.IsMatrixValid());
}

TEST(VelkOrientationTest, DefiningBadAxesIsReportedWithTheCondition) {
    struct Case {
        Vector3 x, y, z;
        const char* condition;
    };
    // Each case breaks one check: x of length 2, y of length 0.2, x and y with dot product 0.6,
    // and y and z with dot product 0.6. The report must quote that condition text exactly as
    // written.
    const Case cases[] = {
        {{2, 0, 0}, {0, 1, 0}, {0, 0, 1}, "test_x*test_x<.1f"},
        {{1, 0, 0}, {0, 0.2f, 0}, {0, 0, 1}, "test_y*test_y<.1f"},
        {{1, 0, 0}, {0.6f, 0.8f, 0}, {0, 0, 1}, "text_xy*text_xy<.1f"},
        {{1, 0, 0}, {0, 1, 0}, {0, 0.6f, 0.8f}, "text_yz*text_yz<.1f"},
    };
    for (const Case& c : cases) {
        VelkOrientation frame;
        ::testing::internal::CaptureStderr();
        frame.Define(c.x, c.y, c.z);
        const std::string report = ::testing::internal::GetCapturedStderr();
        EXPECT_THAT(report, HasSubstr(c.condition));
        EXPECT_THAT(report, HasSubstr("Orientation"));
    }
    ::testing::internal::CaptureStderr();
    VelkOrientation good;
    // x north, y west and z up form a right-handed orthonormal set, so defining it prints nothing.
    good.Define(Vector3(0, 1, 0), Vector3(-1, 0, 0), Vector3(0, 0, 1));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(VelkOrientationTest, DefinitionsFromAxesKeepMatrixQuaternionAndInverseTogether) {
    // The camera's "look north with up as up": y axis up, z axis back toward the south.
    VelkOrientation frame = Slanted();
    // x comes out as y × z = (0,0,1) × (0,−1,0) = (1,0,0), and Slanted's position is dropped back
    // to the origin.
    frame.DefineFromYZ(Vector3(0, 0, 1), Vector3(0, -1, 0));
    EXPECT_EQ(frame.Tx(), Vector3(1, 0, 0));
    EXPECT_EQ(frame.GetPosition(), Vector3(0, 0, 0));
    const Quaternion q = frame.GetQuaternion();
    EXPECT_THAT(q * Vector3(0, 1, 0), VectorNear(Vector3(0, 0, 1), 1e-6f));
    // The inverse belongs to the new axes, not to the frame before.
    Vector3 local;
    // World z is the frame's y axis, so world (0,0,5) must come back as local (0,5,0); an inverse
    // left over from Slanted() would not give this.
    math::TransposeMultiply4(local, frame.GetInverseMatrix(), Vector3(0, 0, 5));
    EXPECT_THAT(local, VectorNear(Vector3(0, 5, 0), 1e-6f));

    VelkOrientation fromMatrix;
    // Assigning a matrix redefines the frame, and its quaternion must match the rotation of the
    // frame the matrix came from.
    fromMatrix = Slanted().GetMatrix();
    EXPECT_THAT(fromMatrix.GetQuaternion(), SameRotation(Slanted().GetQuaternion(), 1e-6f));
}

TEST(VelkOrientationTest, AircraftAnglesRoundTrip) {
    struct Case {
        float heading, pitch, roll;
    };
    // kPi is a little above π in float: the top of (−π, π] is the float below it.
    const float justBelowPi = std::nextafter(kPi, 0.0f);
    const Case cases[] = {
        {0, 0, 0},         {0.5f, 0.2f, -0.1f},  {-2.5f, -1.2f, 2.8f}, {3.1f, 1.5f, -3.0f}, {justBelowPi, 0.3f, 0.4f},
        {-0.01f, 0, 1.9f}, {1.7f, -0.7f, -1.6f},
    };
    for (const Case& c : cases) {
        VelkOrientation frame;
        frame.DefineFromAircraftEuler(c.heading, c.pitch, c.roll);
        Vector3 hpr;
        frame.GetAircraft(hpr);
        // The 2e-5 rad tolerance allows for float rounding through the matrix and back; the cases
        // stay clear of pitch ±π/2, where heading and roll merge.
        EXPECT_THAT(hpr, VectorNear(Vector3(c.heading, c.pitch, c.roll), 2e-5f))
            << c.heading << ", " << c.pitch << ", " << c.roll;
    }
    // Heading turns the x axis from east toward north; pitch lifts the nose (y axis).
    VelkOrientation frame;
    frame.DefineFromAircraftEuler(kPi / 2, 0.3f, 0);
    EXPECT_THAT(frame.Tx(), VectorNear(Vector3(0, 1, 0), 1e-6f));
    // sin 0.3 ≈ 0.2955, so the y axis must rise more than 0.29 above level.
    EXPECT_GT(frame.Ty().z, 0.29f);
}

TEST(VelkOrientationTest, NoseStraightUpPutsTheWholeTurnIntoRoll) {
    VelkOrientation frame;
    frame.DefineFromAircraftEuler(0.4f, kPi / 2, 0.3f);
    Vector3 hpr;
    frame.GetAircraft(hpr);
    // At pitch π/2, heading and roll turn about the same axis, so only their combined 0.4 + 0.3 =
    // 0.7 survives; GetAircraft reports heading 0 and the whole 0.7 as roll.
    EXPECT_THAT(hpr, VectorNear(Vector3(0, kPi / 2, 0.7f), 1e-5f));
}

TEST(VelkOrientationTest, CameraLooksAlongMinusZ) {
    // Level camera with heading 0 looks north: its z axis points south, y axis up.
    VelkOrientation camera;
    camera.DefineFromCameraEuler(0, 0, 0);
    EXPECT_THAT(camera.Tz(), VectorNear(Vector3(0, -1, 0), 1e-6f));
    EXPECT_THAT(camera.Ty(), VectorNear(Vector3(0, 0, 1), 1e-6f));
    EXPECT_THAT(camera.Tx(), VectorNear(Vector3(1, 0, 0), 1e-6f));
}

TEST(VelkOrientationTest, ClassicalAnglesRebuildTheSameRotation) {
    struct Case {
        float a, b, c;
    };
    // Includes c beyond a quarter turn, and b = 0 or π where only a ± c is defined.
    const Case cases[] = {
        {0.4f, 0.7f, 0.3f},     {-2.0f, 1.2f, 2.5f}, {1.0f, 2.9f, -1.8f},
        {0.5f, -0.8f, kPi / 2}, {0.5f, 0, 0.9f},     {0.5f, kPi, 0.9f},
    };
    for (const Case& c : cases) {
        VelkOrientation frame, rebuilt;
        frame.DefineFromClassicalEuler(c.a, c.b, c.c);
        const Vector3 angles = frame.GetClassicalFromMatrix();
        rebuilt.DefineFromClassicalEuler(angles.x, angles.y, angles.z);
        // The angles are compared through the rotations they build, because at b = 0 or π many (a,
        // c) pairs give one rotation; SameRotation compares the quaternions within 2e-6.
        EXPECT_THAT(rebuilt.GetQuaternion(), SameRotation(frame.GetQuaternion(), 2e-6f))
            << c.a << ", " << c.b << ", " << c.c;
    }
    VelkOrientation frame;
    frame.DefineFromClassicalEuler(0.4f, 0.7f, 0.3f);
    // For an ordinary case away from those edges, the angles themselves come back.
    EXPECT_THAT(frame.GetClassicalFromMatrix(), VectorNear(Vector3(0.4f, 0.7f, 0.3f), 1e-6f));
}

TEST(VelkOrientationTest, RelativeOrientationExpressesOneFrameInAnother) {
    VelkOrientation a = Slanted();
    VelkOrientation b;
    b.DefineFromAircraftEuler(-1.0f, 0.4f, 0.2f);
    b.SetPosition(Vector3(-7, 8, 9));
    // b is scaled, so the relative frame must report itself as scaled too.
    b.RescaleStatic(2, 2, 5);

    VelkOrientation relative;
    RelativeOrientationFrom1To2(relative, &a, &b);
    const Vector3 p(1, 2, -3);
    Vector3 world, expected, viaRelative, backToA;
    a.LocalToGlobalPosition(world, p);
    b.GlobalToLocalPosition(expected, world);
    // The relative frame maps a's local coordinates straight into b's, matching the value obtained
    // by going from a to world and then from world into b.
    relative.LocalToGlobalPosition(viaRelative, p);
    EXPECT_THAT(viaRelative, VectorNear(expected, 1e-4f));
    // Its inverse matrix takes b's coordinates back to a's.
    math::TransposeMultiply4(backToA, relative.GetInverseMatrix(), viaRelative);
    EXPECT_THAT(backToA, VectorNear(p, 1e-4f));
    EXPECT_TRUE(relative.IsScaled());

    // The quaternion is the rotation the (unscaled) matrix holds.
    VelkOrientation unscaledB;
    unscaledB.DefineFromAircraftEuler(-1.0f, 0.4f, 0.2f);
    // With b unscaled, the relative matrix is a pure rotation, so its quaternion can be checked
    // against one extracted from the matrix.
    RelativeOrientationFrom1To2(relative, &a, &unscaledB);
    Quaternion fromMatrix;
    math::MatrixToQuaternion(fromMatrix, relative.GetMatrix());
    EXPECT_THAT(relative.GetQuaternion(), SameRotation(fromMatrix, 1e-6f));

    // A missing frame is the world; the output may be one of the inputs.
    RelativeOrientationFrom1To2(relative, &a, nullptr);
    EXPECT_EQ(relative.GetPosition(), a.GetPosition());
    // With a passed as the output and as both inputs, the result must still be the identity:
    // position at the origin and x axis (1,0,0).
    RelativeOrientationFrom1To2(a, &a, &a);
    EXPECT_THAT(a.GetPosition(), VectorNear(Vector3(0, 0, 0), 1e-4f));
    EXPECT_THAT(a.Tx(), VectorNear(Vector3(1, 0, 0), 1e-6f));
}

TEST(VelkOrientationTest, BinaryFormRoundTripsEveryField) {
    VelkOrientation frame = Slanted();
    frame.RescaleStatic(2, 3, 4);
    std::stringstream stream;
    stream << frame;
    const std::string bytes = stream.str();
    // The serialized form of this frame is pinned at exactly 154 bytes.
    ASSERT_EQ(bytes.size(), 154u);
    // Little-endian floats: element (0, 0) first, and the scaled flag last.
    EXPECT_EQ(bytes.back(), 1);
    // Byte 64 is the first byte after the sixteen four-byte matrix elements, which is the flag
    // named below; this frame sets it to 1.
    EXPECT_EQ(bytes[64], 1);

    VelkOrientation read;
    stream >> read;
    std::stringstream again;
    again << read;
    // Writing the read frame again must reproduce every byte, which shows each field was restored.
    EXPECT_EQ(again.str(), bytes);
    EXPECT_EQ(read.GetMaxIsotropicScale(), frame.GetMaxIsotropicScale());
    EXPECT_TRUE(read == frame);
}

TEST(VelkOrientationTest, ShortBinaryFormLeavesTheRestUnchanged) {
    VelkOrientation source = Slanted();
    std::stringstream full;
    full << source;
    // Matrix, flag and quaternion (81 bytes), then half of the inverse.
    std::istringstream shortStream(full.str().substr(0, 81 + 30));
    VelkOrientation target;
    // Scales of 5 on the target mark the fields that the short read does not reach.
    target.RescaleStatic(5, 5, 5);
    shortStream >> target;
    EXPECT_EQ(target.GetPosition(), source.GetPosition());
    // Equality holds although the target's scales still differ from the source's, so == does not
    // depend on the fields past the cut.
    EXPECT_TRUE(target == source);
    // The inverse and scales were not reached.
    EXPECT_EQ(target.GetMaxIsotropicScale(), 5.0f);
    EXPECT_TRUE(target.IsScaled());
}

} // namespace
} // namespace velk::geometry
