#pragma once

#include <numbers>

// The one definition of π and of the conversions between degrees and radians. The conversion
// factors are the single-precision constants the camera's degree accessors and the view's
// field-of-view set-up have always used (57.295776 is one unit in the last place below the nearest
// float to 180/π; files and tests depend on the exact values).
namespace velk::math {

inline constexpr float Pi = std::numbers::pi_v<float>; // 3.1415927
inline constexpr float RadiansPerDegree = 0.017453292f;
inline constexpr float DegreesPerRadian = 57.295776f;

constexpr float DegreesToRadians(float degrees) { return degrees * RadiansPerDegree; }
constexpr float RadiansToDegrees(float radians) { return radians * DegreesPerRadian; }

} // namespace velk::math
