/*
 * Implements the camera node: two fields of view in radians plus a VelkOrientation frame, which
 * can be copied, streamed and reached through the orientation and camera interfaces. Streaming
 * writes the node header, the two angles, the frame's raw 160-byte image and then StreamOut's
 * trailing header. Reading follows the same order, so both sides must change together. The matrix
 * and position getters hand out pointers into the frame's own matrix, which last as long as the
 * camera. The publication blocks at the end register the interface functions and the properties
 * with the export table.
 */
#include "graph/camera/Camera.h"

#include "graph/meta/RawStream.h"
#include "math/Angles.h"

#include <cstring>
#include <istream>
#include <ostream>

namespace velk::graph::camera {

namespace {

// Where the two flags' padding lies in the frame's image: after the matrix-valid byte (64) and
// after the scaled byte (156).
constexpr int kPaddingOffsets[2] = {65, 157};

} // namespace

geometry::VelkOrientation DefaultCameraOrientation() {
    geometry::VelkOrientation frame;
    frame.Rotate(1.57f, math::Vector3(1.0f, 0.0f, 0.0f));
    return frame;
}

Camera::Camera(const Camera& other)
    : Node(other), OrientationInterface(other), CameraInterface(other),
      m_HorizontalFieldOfViewInRadians(other.m_HorizontalFieldOfViewInRadians),
      m_VerticalFieldOfViewInRadians(other.m_VerticalFieldOfViewInRadians), m_Orientation(other.m_Orientation) {}

meta::Node* Camera::Creator() { return new Camera; }

meta::Node* Camera::Clone() const { return new Camera(*this); }

// A source of another node type leaves this camera unchanged; only a Camera source is copied.
meta::Node& Camera::operator=(const Node& other) {
    if (const auto* camera = dynamic_cast<const Camera*>(&other))
        *this = *camera;
    return *this;
}

// Copies only the fields of view and the frame; the Node and interface base parts keep their own
// state.
Camera& Camera::operator=(const Camera& other) {
    m_HorizontalFieldOfViewInRadians = other.m_HorizontalFieldOfViewInRadians;
    m_VerticalFieldOfViewInRadians = other.m_VerticalFieldOfViewInRadians;
    m_Orientation = other.m_Orientation;
    return *this;
}

std::ostream& Camera::RecursiveStreamOut(std::ostream& stream, bool recursive) const {
    Node::RecursiveStreamOut(stream, recursive);
    meta::WriteRaw(stream, m_HorizontalFieldOfViewInRadians);
    meta::WriteRaw(stream, m_VerticalFieldOfViewInRadians);
    // The frame as its in-memory image, with its padding written as zeros.
    static_assert(sizeof(geometry::VelkOrientation) == kFrameImageBytes);
    char image[kFrameImageBytes];
    std::memcpy(image, static_cast<const void*>(&m_Orientation), sizeof image);
    // Zeroing the three bytes after each flag makes the written bytes depend only on the field
    // values, not on whatever the padding held.
    for (int offset : kPaddingOffsets)
        std::memset(image + offset, 0, 3);
    stream.write(image, sizeof image);
    return StreamOut(stream);
}

std::istream& Camera::RecursiveStreamIn(std::istream& stream, bool recursive) {
    Node::RecursiveStreamIn(stream, recursive);
    float angle = 0.0f;
    // An angle goes through its setter only when its four bytes were read; after a failed read the
    // stream stays failed, so the later reads are skipped and the frame keeps its value.
    if (meta::ReadRaw(stream, angle))
        SetHorizontalFieldOfViewInRadians(angle);
    if (meta::ReadRaw(stream, angle))
        SetVerticalFieldOfViewInRadians(angle);
    char image[kFrameImageBytes];
    // A short image leaves the whole frame untouched rather than half-copied, and StreamIn is
    // still called.
    if (stream.read(image, sizeof image)) {
        // The flags are read as booleans whatever byte a writer left there.
        for (int flag : {64, 156})
            image[flag] = image[flag] != 0 ? 1 : 0;
        std::memcpy(static_cast<void*>(&m_Orientation), image, sizeof image);
    }
    return StreamIn(stream);
}

// Points at the first of the 16 row-by-row matrix floats inside the frame, so later changes to the
// frame show through it.
const float* Camera::GetOrientationAsPermanentMatrix() { return m_Orientation.GetMatrix().RowPointer(0); }

// The scalar goes last here, unlike the (s, x, y, z) order of Define.
const float* Camera::GetRotationAsQuaternion() {
    static float rotation[4];
    const math::Quaternion& q = m_Orientation.GetQuaternion();
    rotation[0] = q.x;
    rotation[1] = q.y;
    rotation[2] = q.z;
    rotation[3] = q.s;
    return rotation;
}

// Row 3 of the matrix holds the origin, so its first three floats are the position in world
// metres.
const float* Camera::GetPosition() { return m_Orientation.GetMatrix().RowPointer(3); }

void Camera::SetOrientationAsMatrix(const float* matrix) {
    const math::Matrix4x4 m(matrix);
    m_Orientation.Define(m);
    // Setting the origin again brings the inverse up to date with the new matrix.
    m_Orientation.SetPosition(m.GetRowVector(3));
}

void Camera::SetPosition(const float* position) { m_Orientation.SetPosition(math::Vector3(position)); }

void Camera::SetPositionAsXYZ(float x, float y, float z) { m_Orientation.SetPosition(math::Vector3(x, y, z)); }

void Camera::Rotate(float angle, const float* axis) { m_Orientation.Rotate(angle, math::Vector3(axis)); }

float Camera::GetHorizontalFieldOfViewDegrees() const {
    return m_HorizontalFieldOfViewInRadians * math::DegreesPerRadian;
}

// No clamp: 90 degrees stores about 1.5708 rad, and 200 degrees is stored as given.
void Camera::SetHorizontalFieldOfViewDegrees(float degrees) {
    m_HorizontalFieldOfViewInRadians = degrees * math::RadiansPerDegree;
}

// The default 1.0471976 rad reads back as 60 degrees.
float Camera::GetVerticalFieldOfViewDegrees() const { return m_VerticalFieldOfViewInRadians * math::DegreesPerRadian; }

void Camera::SetVerticalFieldOfViewDegrees(float degrees) {
    m_VerticalFieldOfViewInRadians = degrees * math::RadiansPerDegree;
}

// The camera looks down −z, so z is −direction and x = up × z. Looking north (0, 1, 0) with up (0,
// 0, 1) gives z = (0, −1, 0) and x = (1, 0, 0), east, which is the default pose.
void Camera::LookInDirection(const math::Vector3& direction, const math::Vector3& up) {
    m_Orientation.DefineFromYZ(up, -direction);
}

} // namespace velk::graph::camera

#include "graph/exporttable/Publication.h"

// The static range and info getters are published by name alongside the per-camera getters and
// setters.
VELK_PUBLISH_CLASS(velk::graph::camera::CameraInterface) {
    using velk::graph::camera::CameraInterface;
    publish.Destructor();
    publish.Function("GetHorizontalFieldOfViewDegrees", &CameraInterface::GetHorizontalFieldOfViewDegrees);
    publish.Function("SetHorizontalFieldOfViewDegrees", &CameraInterface::SetHorizontalFieldOfViewDegrees);
    publish.Function("GetMinimumOfHorizontalFieldOfViewDegrees",
                     &CameraInterface::GetMinimumOfHorizontalFieldOfViewDegrees);
    publish.Function("GetMaximumOfHorizontalFieldOfViewDegrees",
                     &CameraInterface::GetMaximumOfHorizontalFieldOfViewDegrees);
    publish.Function("GetInfoForHorizontalFieldOfViewDegrees",
                     &CameraInterface::GetInfoForHorizontalFieldOfViewDegrees);
    publish.Function("GetVerticalFieldOfViewDegrees", &CameraInterface::GetVerticalFieldOfViewDegrees);
    publish.Function("SetVerticalFieldOfViewDegrees", &CameraInterface::SetVerticalFieldOfViewDegrees);
    publish.Function("GetMinimumOfVerticalFieldOfViewDegrees",
                     &CameraInterface::GetMinimumOfVerticalFieldOfViewDegrees);
    publish.Function("GetMaximumOfVerticalFieldOfViewDegrees",
                     &CameraInterface::GetMaximumOfVerticalFieldOfViewDegrees);
    publish.Function("GetInfoForVerticalFieldOfViewDegrees", &CameraInterface::GetInfoForVerticalFieldOfViewDegrees);
    publish.Function("LookInDirection", &CameraInterface::LookInDirection);
}

// Publishes the three bases, creation, cloning and each property listed in VELK_CAMERA_PROPERTIES.
VELK_PUBLISH_CLASS(velk::graph::camera::Camera) {
    using velk::graph::camera::Camera;
    publish.Base<velk::graph::meta::Node>();
    publish.Base<velk::graph::standardnodes::OrientationInterface>();
    publish.Base<velk::graph::camera::CameraInterface>();
    publish.Destructor();
    publish.Function("Creator", &Camera::Creator);
    publish.Function("Clone", &Camera::Clone);
    VELK_PUBLISH_PROPERTIES(velk::graph::camera::Camera, VELK_CAMERA_PROPERTIES)
}
