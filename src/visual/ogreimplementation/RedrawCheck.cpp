/*
 * Folds the sky's atmospheric checksum and the ambient settings into one lighting checksum, takes
 * it with the sky time and sunlight multiplier as a SkyRedrawState, and compares two such states
 * to decide on a redraw.
 */
#include "visual/ogreimplementation/RedrawCheck.h"

#include "sky/SkyInterface.h"

#include <bit>
#include <cstdint>

namespace velk::visual::ogreimplementation {

unsigned LightingChecksum(unsigned atmosphericChecksum, float ambientWashout, int ambientFilter) {
    // The washout enters by its bit pattern, so even a change too small to show when rounded still
    // changes the sum.
    return static_cast<unsigned>(static_cast<std::uint32_t>(atmosphericChecksum) +
                                 std::bit_cast<std::uint32_t>(ambientWashout) +
                                 static_cast<std::uint32_t>(ambientFilter));
}

SkyRedrawState ReadSkyRedrawState(const sky::SkyInterface& sky, float ambientWashout, int ambientFilter,
                                  float sunlightMultiplier) {
    return {LightingChecksum(sky.GetAtmosphericChecksum(), ambientWashout, ambientFilter), sky.GetTimeInSeconds(),
            sunlightMultiplier};
}

bool SkyNeedsRedraw(const SkyRedrawState& stored, const SkyRedrawState& current, bool alwaysDraw) {
    constexpr float LargeTimeStepSeconds = 1800.0f;
    // Example: stored 1000 s, current 3000 s gives -2000, past -1800, so a view that draws every
    // frame is rebuilt too.
    const float timeStep = stored.skyTimeSeconds - current.skyTimeSeconds;
    return current.lightingChecksum != stored.lightingChecksum || timeStep > LargeTimeStepSeconds ||
           timeStep < -LargeTimeStepSeconds || (timeStep != 0.0f && !alwaysDraw) ||
           current.sunlightMultiplier != stored.sunlightMultiplier;
}

} // namespace velk::visual::ogreimplementation
