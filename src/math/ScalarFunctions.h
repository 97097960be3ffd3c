#pragma once

// Single-precision wrappers of the standard functions, so that model code never
// silently widens to double. Angles are radians.

#include <cmath>

namespace velk::math {

inline float Sqrt(float value) { return std::sqrt(value); }
inline float Sine(float angle) { return std::sin(angle); }
inline float Cosine(float angle) { return std::cos(angle); }
inline float InverseCosine(float value) { return std::acos(value); }
// atan2 of y over x: the angle of the point (x, y) from the x axis toward the y axis.
inline float InverseTangent(float y, float x) { return std::atan2(y, x); }

} // namespace velk::math
