#pragma once

#include <numbers>

// The one definition of π and of the conversions between degrees and radians. The conversion
// factors are the single-precision constants the camera's degree accessors and the view's
// field-of-view set-up have always used (57.295776 is one unit in the last place below the nearest
// float to 180/π; files and tests depend on the exact values).
namespace velk::math {

inline constexpr float Pi = std::numbers::pi_v<float>; // 3.1415927
inline constexpr float HalfPi = 0.5f * Pi;             // 1.5707964
inline constexpr float TwoPi = 2.0f * Pi;              // 6.2831855
inline constexpr float FourPi = 4.0f * Pi;             // 12.566371
inline constexpr float RadiansPerDegree = 0.017453292f;
inline constexpr float DegreesPerRadian = 57.295776f;

constexpr float DegreesToRadians(float degrees) { return degrees * RadiansPerDegree; }
constexpr float RadiansToDegrees(float radians) { return radians * DegreesPerRadian; }
// For reports of angles in double precision (the command line's JSON).
constexpr double RadiansToDegrees(double radians) { return radians * (180.0 / std::numbers::pi); }

} // namespace velk::math
