#pragma once

namespace velk::graph::standardnodes {

// A node with a pose in the world: a frame as a 4x4 matrix (rows 0-2 the axes, row 3 the origin),
// a rotation quaternion (x, y, z, s) and a position in metres.
class OrientationInterface {
public:
    virtual ~OrientationInterface() = default;
    virtual const float* GetOrientationAsPermanentMatrix() = 0;
    virtual const float* GetRotationAsQuaternion() = 0;
    virtual const float* GetPosition() = 0;
    virtual void SetOrientationAsMatrix(const float* matrix) = 0;
    virtual void SetPosition(const float* position) = 0;
    virtual void SetPositionAsXYZ(float x, float y, float z) = 0;
    virtual void Rotate(float angle, const float* axis) = 0; // radians
};

} // namespace velk::graph::standardnodes
