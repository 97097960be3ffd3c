#pragma once

namespace velk::graph::camera {
class Camera;
}

namespace nephora::cli {

// Turns the camera toward an azimuth in the sky's own convention (as `sky sun` reports the sun's)
// and an elevation above the horizon, both in degrees, keeping the world's up at the top.
void LookToward(velk::graph::camera::Camera& camera, float azimuthDegrees, float elevationDegrees);

} // namespace nephora::cli
