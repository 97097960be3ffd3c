#pragma once

#include "geometry/VelkOrientation.h"
#include "graph/camera/CameraInterface.h"
#include "graph/meta/Node.h"
#include "graph/meta/PropertyDeclaration.h"
#include "graph/standardnodes/OrientationInterface.h"

#include <iosfwd>

namespace velk::graph::camera {

// The camera's starting pose: the identity frame turned 1.57 rad about the world x axis, so that
// it looks north (its −z axis along +y) with z up as its y axis; at the world origin.
geometry::VelkOrientation DefaultCameraOrientation();

// The fields of view are stored in radians; 562.3464 rad is the stored upper limit.
// clang-format off
#define VELK_CAMERA_PROPERTIES(CATEGORY, RANGED, PLAIN)                                                                  \
    RANGED(float, HorizontalFieldOfViewInRadians, 520, Definition, 0.0f, 0.0f, 562.3464f, NoHook, ,                      \
           "Horizontal Field Of View In Radians")                                                                        \
    RANGED(float, VerticalFieldOfViewInRadians, 525, Definition, 1.0471976f, 0.0f, 562.3464f, NoHook, ,                  \
           "Vertical Field Of View In Radians")                                                                          \
    PLAIN(::velk::geometry::VelkOrientation, Orientation, 530, Definition,                                               \
          ::velk::graph::camera::DefaultCameraOrientation(), NoHook, , "Orientation")
// clang-format on

// The viewpoint of the 3D view as a node: a pose (frame and position, metres, x east, y north,
// z up) and two fields of view. The view follows it, the keyboard and mouse move it.
//
// Node stream (little-endian): node header; horizontal and vertical field of view (4 bytes
// each); the frame's 160-byte image
//     matrix (16 floats, row by row) | matrix valid (1) + 3 zero bytes | quaternion x, y, z, s |
//     inverse matrix (16 floats) | largest scale | largest inverse scale | scaled (1) + 3 zero bytes
// then a second node header. The state stream holds nothing of the camera's own.
class Camera : public meta::Node, public standardnodes::OrientationInterface, public CameraInterface {
    VELK_DECLARE_PROPERTIES(VELK_CAMERA_PROPERTIES)

public:
    // Size of the frame's image in a stream.
    static constexpr int kFrameImageBytes = 160;

    Camera() = default;
    Camera(const Camera& other);
    ~Camera() override = default;

    static meta::Node* Creator();

    // --- Node ---
    Node* Clone() const override;
    Node& operator=(const Node& other) override;
    Camera& operator=(const Camera& other);
    std::ostream& RecursiveStreamOut(std::ostream& stream, bool recursive) const override;
    std::istream& RecursiveStreamIn(std::istream& stream, bool recursive) override;

    // --- OrientationInterface ---
    // The frame's 16 matrix floats, owned by this camera.
    const float* GetOrientationAsPermanentMatrix() override;
    // The rotation as x, y, z, s in one buffer shared by all cameras: the next call, on any
    // camera, overwrites it.
    const float* GetRotationAsQuaternion() override;
    const float* GetPosition() override;
    void SetOrientationAsMatrix(const float* matrix) override;
    void SetPosition(const float* position) override;
    void SetPositionAsXYZ(float x, float y, float z) override;
    void Rotate(float angle, const float* axis) override;

    // --- CameraInterface ---
    // Degree views of the radian fields; the degree setters do not clamp.
    float GetHorizontalFieldOfViewDegrees() const override;
    void SetHorizontalFieldOfViewDegrees(float degrees) override;
    float GetVerticalFieldOfViewDegrees() const override;
    void SetVerticalFieldOfViewDegrees(float degrees) override;
    void LookInDirection(const math::Vector3& direction, const math::Vector3& up) override;
};

} // namespace velk::graph::camera
