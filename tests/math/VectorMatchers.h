#pragma once

#include <gmock/gmock.h>

#include <cmath>
#include <ostream>

#include "math/Quaternion.h"
#include "math/Vector3.h"

namespace velk::math {

inline void PrintTo(const Vector3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
inline void PrintTo(const Quaternion& q, std::ostream* os) {
    *os << "(x " << q.x << ", y " << q.y << ", z " << q.z << ", s " << q.s << ")";
}

} // namespace velk::math

namespace velk::testing {

// x, y and z each within `tolerance` of the expected vector's.
MATCHER_P2(VectorNear, expected, tolerance, "") {
    return std::fabs(arg.x - expected.x) <= tolerance && std::fabs(arg.y - expected.y) <= tolerance &&
           std::fabs(arg.z - expected.z) <= tolerance;
}

// The same rotation: q and −q both qualify.
MATCHER_P2(SameRotation, expected, tolerance, "") {
    const auto near = [&](float sign) {
        return std::fabs(arg.x - sign * expected.x) <= tolerance && std::fabs(arg.y - sign * expected.y) <= tolerance &&
               std::fabs(arg.z - sign * expected.z) <= tolerance && std::fabs(arg.s - sign * expected.s) <= tolerance;
    };
    return near(1.0f) || near(-1.0f);
}

} // namespace velk::testing
