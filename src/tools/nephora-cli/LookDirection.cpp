#include "LookDirection.h"

#include "graph/camera/Camera.h"
#include "math/Angles.h"
#include "math/Vector3.h"
#include "sky/SkyInterface.h"

#include <cmath>

namespace nephora::cli {

void LookToward(velk::graph::camera::Camera& camera, float azimuthDegrees, float elevationDegrees) {
    const float azimuth = velk::math::DegreesToRadians(azimuthDegrees);
    const float elevation = velk::math::DegreesToRadians(elevationDegrees);
    const velk::sky::float4 d = velk::sky::DirectionFromSunAngles(azimuth, elevation);
    const velk::math::Vector3 direction(d.x, d.y, d.z);
    // The camera's up must be at right angles to its direction: the world's up, tilted back.
    const velk::math::Vector3 up(std::sin(azimuth) * std::sin(elevation), std::cos(azimuth) * std::sin(elevation),
                                 std::cos(elevation));
    camera.LookInDirection(direction, up);
}

} // namespace nephora::cli
