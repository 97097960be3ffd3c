/*
 * Solves two line problems with dot products: where a line crosses a plane, and the parameters of
 * the closest points of two lines.
 */
#include "math/Vector3.h"

#include <cmath>

namespace velk::math {

void Intercept(Vector3& out, const Vector3& p, const Vector3& n, const Vector3& l0, const Vector3& d) {
    const float normalAlongLine = n * d;
    if (std::fabs(normalAlongLine) < 1e-9f)
        return;
    // From n·(l0 + t·d) = n·p; for example n = (0, 0, 1), p.z = 5, l0.z = 1 and d = (0, 0, 2) give
    // t = 2, a point at z = 5.
    const float t = (n * p - n * l0) / normalAlongLine;
    out.Define(l0.x + t * d.x, l0.y + t * d.y, l0.z + t * d.z);
}

void ClosestApproach(float& t1, float& t2, const Vector3& p1, const Vector3& d1, const Vector3& p2, const Vector3& d2) {
    // Setting both derivatives of |p1 + t1·d1 − p2 − t2·d2|² to zero gives a 2×2 system
    // whose determinant is (d1·d1)(d2·d2) − (d1·d2)².
    const float a = d1 * d1;
    const float b = d1 * d2;
    const float c = d2 * d2;
    const float determinant = a * c - b * b;
    if (determinant <= 0.0001f) {
        constexpr float kFar = 1e23f;
        t1 = b >= 1.0f ? kFar : -kFar;
        t2 = -t1;
        return;
    }
    const Vector3 r = p1 - p2;
    const float d = d1 * r;
    const float e = d2 * r;
    t1 = (b * e - c * d) / determinant;
    t2 = (a * e - b * d) / determinant;
}

} // namespace velk::math
