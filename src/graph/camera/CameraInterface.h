#pragma once

#include "math/Vector3.h"

namespace velk::graph::camera {

// What the camera pane edits: the fields of view in degrees (0 … 165), and aiming the camera.
class CameraInterface {
public:
    virtual ~CameraInterface() = default;

    virtual float GetHorizontalFieldOfViewDegrees() const = 0;
    virtual void SetHorizontalFieldOfViewDegrees(float degrees) = 0;
    virtual float GetVerticalFieldOfViewDegrees() const = 0;
    virtual void SetVerticalFieldOfViewDegrees(float degrees) = 0;
    // Aims the camera along `direction` with `up` as its y axis (both in world coordinates) and
    // puts it at the world origin. The camera looks down its own −z axis.
    virtual void LookInDirection(const math::Vector3& direction, const math::Vector3& up) = 0;

    // The degree properties' ranges and help texts (none).
    static float GetMinimumOfHorizontalFieldOfViewDegrees() { return 0.0f; }
    static float GetMaximumOfHorizontalFieldOfViewDegrees() { return 165.0f; }
    static const char* GetInfoForHorizontalFieldOfViewDegrees() { return ""; }
    static float GetMinimumOfVerticalFieldOfViewDegrees() { return 0.0f; }
    static float GetMaximumOfVerticalFieldOfViewDegrees() { return 165.0f; }
    static const char* GetInfoForVerticalFieldOfViewDegrees() { return ""; }
};

} // namespace velk::graph::camera
