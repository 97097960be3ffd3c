#pragma once

namespace velk::sky {
class SkyInterface;
}

namespace velk::visual::ogreimplementation {

// The sky and lighting inputs that decide whether the view must be drawn again: the lighting
// checksum (sky atmosphere + ambient settings), the sky time (s) and the sunlight multiplier.
struct SkyRedrawState {
    unsigned lightingChecksum = 0;
    float skyTimeSeconds = 0.0f;
    float sunlightMultiplier = 0.0f;
};

// The sky's atmospheric checksum plus the bit pattern of the ambient washout plus the ambient
// filter count, in 32-bit arithmetic that wraps around.
unsigned LightingChecksum(unsigned atmosphericChecksum, float ambientWashout, int ambientFilter);

SkyRedrawState ReadSkyRedrawState(const sky::SkyInterface& sky, float ambientWashout, int ambientFilter,
                                  float sunlightMultiplier);

// Whether the sky or lighting changed since `stored` was taken. The lighting checksum and the
// sunlight multiplier count at any change. The sky time counts at any change while the view draws
// only on demand, but a view that draws every frame anyway is only rebuilt for a jump of more than
// half an hour (1800 s).
bool SkyNeedsRedraw(const SkyRedrawState& stored, const SkyRedrawState& current, bool alwaysDraw);

} // namespace velk::visual::ogreimplementation
