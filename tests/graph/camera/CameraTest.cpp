// The camera node: its fields of view in radians and degrees, its pose, and its node stream.

#include "graph/camera/Camera.h"

#include "base/SmartPtr.h"
#include "graph/meta/Group.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

namespace velk::testing {
namespace {

using base::SmartPtr;
using graph::camera::Camera;
using math::Vector3;

// The stream header is two 4-byte fields, the class name's characters and one more 4-byte field;
// sizeof on the literal counts its terminating null, so 1 is taken off.
constexpr std::size_t kHeaderBytes = 4 + 4 + sizeof("velk::graph::camera::Camera") - 1 + 4;

// Compares each component within its own tolerance, so the axes a rotation produces only
// approximately still pass.
void ExpectAxis(const Vector3& actual, const Vector3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Writes the camera with RecursiveStreamOut into a string, so two cameras can be compared byte for
// byte.
std::string Stream(const Camera& camera) {
    std::ostringstream out;
    camera.RecursiveStreamOut(out, false);
    return out.str();
}

TEST(Camera, Defaults) {
    SmartPtr<Camera> camera(new Camera);
    // A fresh camera reports 0 for the horizontal field of view, while the vertical one is π/3
    // radians, which is 60 degrees.
    EXPECT_EQ(camera->GetHorizontalFieldOfViewInRadians(), 0.0f);
    EXPECT_EQ(camera->GetVerticalFieldOfViewInRadians(), 1.0471976f);
    EXPECT_NEAR(camera->GetVerticalFieldOfViewDegrees(), 60.0f, 1e-4f);
    // Turned 1.57 rad about east: looking north (−z along +y) with z up as the camera's y axis.
    const auto& frame = camera->GetOrientation();
    ExpectAxis(frame.Ty(), Vector3(0.0f, 0.0f, 1.0f), 1e-3f);
    ExpectAxis(frame.Tz(), Vector3(0.0f, -1.0f, 0.0f), 1e-3f);
    // The pose starts at the world origin.
    ExpectAxis(Vector3(camera->GetPosition()), Vector3(0.0f, 0.0f, 0.0f));
}

TEST(Camera, FieldsOfViewInRadiansClampAndInDegreesDoNot) {
    struct Case {
        const char* what;
        void (Camera::*set)(float);
        float value;
        float (Camera::*get)() const;
        float expected;
    };
    // Degree setters keep values outside 0 to 165 degrees (200 degrees comes back as 200·π/180 =
    // 3.4906585 radians, and −10 degrees stays negative). Radian setters clamp instead: −1 becomes
    // 0 and 1000 becomes 562.3464.
    const Case cases[] = {
        {"vertical 60 degrees", &Camera::SetVerticalFieldOfViewDegrees, 60.0f, &Camera::GetVerticalFieldOfViewInRadians,
         1.0471976f},
        {"horizontal 90 degrees", &Camera::SetHorizontalFieldOfViewDegrees, 90.0f,
         &Camera::GetHorizontalFieldOfViewInRadians, 1.5707963f},
        {"degrees past 165 kept", &Camera::SetHorizontalFieldOfViewDegrees, 200.0f,
         &Camera::GetHorizontalFieldOfViewInRadians, 3.4906585f},
        {"negative degrees kept", &Camera::SetVerticalFieldOfViewDegrees, -10.0f,
         &Camera::GetVerticalFieldOfViewInRadians, -0.17453292f},
        {"radians below 0", &Camera::SetHorizontalFieldOfViewInRadians, -1.0f,
         &Camera::GetHorizontalFieldOfViewInRadians, 0.0f},
        {"radians above the limit", &Camera::SetVerticalFieldOfViewInRadians, 1000.0f,
         &Camera::GetVerticalFieldOfViewInRadians, 562.3464f},
        {"radians to degrees", &Camera::SetVerticalFieldOfViewInRadians, 0.5f, &Camera::GetVerticalFieldOfViewDegrees,
         28.647888f},
        {"horizontal radians to degrees", &Camera::SetHorizontalFieldOfViewInRadians, 1.0f,
         &Camera::GetHorizontalFieldOfViewDegrees, 57.295776f},
    };
    for (const Case& c : cases) {
        SmartPtr<Camera> camera(new Camera);
        ((*camera).*c.set)(c.value);
        // The tolerance grows with the value: 1e-5 for expectations up to 1, but about 0.0056 for
        // the 562.3464 case, where float rounding of a large value exceeds 1e-5.
        EXPECT_NEAR(((*camera).*c.get)(), c.expected, 1e-5f * std::max(1.0f, std::abs(c.expected))) << c.what;
    }
    // The 165-degree vertical maximum is a static value of the interface and is not applied by the
    // degree setters above.
    EXPECT_EQ(graph::camera::CameraInterface::GetMaximumOfVerticalFieldOfViewDegrees(), 165.0f);
}

TEST(Camera, LookInDirectionAimsMinusZAndResetsTheOrigin) {
    SmartPtr<Camera> camera(new Camera);
    camera->SetPositionAsXYZ(10.0f, 20.0f, 30.0f);
    // The forward direction +y becomes −Tz = (0,−1,0), and up becomes Ty. Tx is Ty × Tz = (0,0,1)
    // × (0,−1,0) = (1,0,0). The position set just before is dropped.
    camera->LookInDirection(Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f));
    const auto& frame = camera->GetOrientation();
    ExpectAxis(frame.Tx(), Vector3(1.0f, 0.0f, 0.0f));
    ExpectAxis(frame.Ty(), Vector3(0.0f, 0.0f, 1.0f));
    ExpectAxis(frame.Tz(), Vector3(0.0f, -1.0f, 0.0f));
    ExpectAxis(Vector3(camera->GetPosition()), Vector3(0.0f, 0.0f, 0.0f));

    // Looking east with north up.
    camera->LookInDirection(Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
    ExpectAxis(camera->GetOrientation().Tz(), Vector3(-1.0f, 0.0f, 0.0f));
    // Tx = Ty × Tz = (0,1,0) × (−1,0,0) = (0,0,1).
    ExpectAxis(camera->GetOrientation().Tx(), Vector3(0.0f, 0.0f, 1.0f));
}

TEST(Camera, PoseThroughTheOrientationInterface) {
    SmartPtr<Camera> camera(new Camera);
    const float axis[3] = {0.0f, 0.0f, 1.0f};
    camera->LookInDirection(Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f));
    camera->Rotate(1.5707964f, axis); // a quarter turn about up: from north to west
    // A +90° turn about z maps (x,y) to (−y,x), so Tz = (0,−1,0) becomes (1,0,0).
    ExpectAxis(camera->GetOrientation().Tz(), Vector3(1.0f, 0.0f, 0.0f));

    const float position[3] = {1.0f, -2.0f, 3.5f};
    camera->SetPosition(position);
    const float* matrix = camera->GetOrientationAsPermanentMatrix();
    // The position is the same storage as the 4×4 matrix's elements 12 to 14, not a separate copy.
    EXPECT_EQ(matrix + 12, camera->GetPosition());
    ExpectAxis(Vector3(matrix + 12), Vector3(1.0f, -2.0f, 3.5f));

    // A matrix set whole brings its origin and a consistent inverse.
    SmartPtr<Camera> other(new Camera);
    // Takes the rotation and the origin from one 16-float matrix.
    other->SetOrientationAsMatrix(matrix);
    ExpectAxis(other->GetOrientation().Tz(), Vector3(1.0f, 0.0f, 0.0f));
    ExpectAxis(Vector3(other->GetPosition()), Vector3(1.0f, -2.0f, 3.5f));
    Vector3 local;
    // Mapping the frame's own origin into local coordinates gives zero only if the stored inverse
    // agrees with the new matrix.
    other->GetOrientation().GlobalToLocalPosition(local, Vector3(1.0f, -2.0f, 3.5f));
    ExpectAxis(local, Vector3(0.0f, 0.0f, 0.0f));
}

TEST(Camera, RotationQuaternionLivesInOneSharedBuffer) {
    SmartPtr<Camera> first(new Camera), second(new Camera);
    second->LookInDirection(Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f));
    const float* a = first->GetRotationAsQuaternion();
    // The fourth component is read before the second camera's call, because that call rewrites the
    // same buffer.
    const float firstS = a[3];
    const float* b = second->GetRotationAsQuaternion();
    // Both cameras return one pointer, so a pointer kept from an earlier call shows whichever
    // camera asked last.
    EXPECT_EQ(a, b);
    const auto& q = second->GetOrientation().GetQuaternion();
    EXPECT_EQ(b[0], q.x);
    EXPECT_EQ(b[1], q.y);
    EXPECT_EQ(b[2], q.z);
    EXPECT_EQ(b[3], q.s);
    // The default pose and the east-facing pose differ, so equal s values would mean the buffer
    // was never rewritten.
    EXPECT_NE(b[3], firstS);
}

TEST(Camera, StreamHoldsAnglesFrameImageAndSecondHeader) {
    SmartPtr<Camera> source(new Camera);
    source->SetHorizontalFieldOfViewInRadians(1.25f);
    source->SetVerticalFieldOfViewInRadians(0.75f);
    source->LookInDirection(Vector3(0.6f, 0.8f, 0.0f), Vector3(0.0f, 0.0f, 1.0f));
    source->SetPositionAsXYZ(5.0f, 6.0f, 7.0f);
    const std::string bytes = Stream(*source);
    // The layout is a header, two 4-byte angles, a 160-byte frame image and a second header.
    ASSERT_EQ(bytes.size(), kHeaderBytes + 8 + 160 + kHeaderBytes);
    // The trailing header starts at kHeaderBytes + 168 and must match the leading one byte for
    // byte.
    EXPECT_EQ(bytes.substr(0, kHeaderBytes), bytes.substr(kHeaderBytes + 168));
    // The frame's image: matrix row 3 is the origin, padding is zero.
    const char* frame = bytes.data() + kHeaderBytes + 8;
    float origin[3];
    // With 4-byte floats, row 3 of the 4×4 matrix starts at byte 48 of the frame.
    std::memcpy(origin, frame + 48, sizeof origin);
    EXPECT_EQ(origin[0], 5.0f);
    EXPECT_EQ(origin[2], 7.0f);
    EXPECT_EQ(frame[64], 1); // matrix valid
    // Bytes 65 to 67 follow the validity flag, and 157 to 159 end the 160-byte frame.
    for (int padding : {65, 66, 67, 157, 158, 159})
        EXPECT_EQ(frame[padding], 0) << padding;

    SmartPtr<Camera> copy(new Camera);
    std::istringstream in(bytes);
    copy->RecursiveStreamIn(in, false);
    EXPECT_EQ(Stream(*copy), bytes);
    EXPECT_EQ(in.peek(), std::char_traits<char>::eof()); // the second header consumed whole
    EXPECT_EQ(copy->GetHorizontalFieldOfViewInRadians(), 1.25f);
    // The direction (0.6,0.8,0) already has length 1, so Tz is exactly its negation.
    ExpectAxis(copy->GetOrientation().Tz(), Vector3(-0.6f, -0.8f, 0.0f));

    // Angles out of range come back clamped.
    std::string wild = bytes;
    const float tooWide = 1000.0f, negative = -2.0f;
    // The first angle after the header is the horizontal one and the second is the vertical one;
    // they are overwritten here in place.
    std::memcpy(&wild[kHeaderBytes], &tooWide, 4);
    std::memcpy(&wild[kHeaderBytes + 4], &negative, 4);
    std::istringstream wildIn(wild);
    copy->RecursiveStreamIn(wildIn, false);
    // Streaming in goes through the same clamping as the radian setters: 1000 becomes 562.3464 and
    // −2 becomes 0.
    EXPECT_EQ(copy->GetHorizontalFieldOfViewInRadians(), 562.3464f);
    EXPECT_EQ(copy->GetVerticalFieldOfViewInRadians(), 0.0f);
}

TEST(Camera, CopiesOnlyFromCameras) {
    SmartPtr<Camera> source(new Camera);
    source->SetVerticalFieldOfViewDegrees(45.0f);
    source->SetPositionAsXYZ(1.0f, 2.0f, 3.0f);
    SmartPtr<graph::meta::Node> clone(source->Clone());
    auto* cloned = dynamic_cast<Camera*>(clone.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(Stream(*cloned), Stream(*source));

    SmartPtr<Camera> target(new Camera);
    SmartPtr<graph::meta::Group> group(new graph::meta::Group);
    // Assigning a Group through the Node base leaves the camera streaming exactly as a default
    // camera does.
    static_cast<graph::meta::Node&>(*target) = static_cast<const graph::meta::Node&>(*group);
    EXPECT_EQ(Stream(*target), Stream(Camera()));
    // The same base assignment from a Camera copies all of its state.
    static_cast<graph::meta::Node&>(*target) = static_cast<const graph::meta::Node&>(*source);
    EXPECT_EQ(Stream(*target), Stream(*source));
}

} // namespace
} // namespace velk::testing
