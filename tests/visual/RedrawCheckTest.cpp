// When the sky or the lighting asks for the view to be drawn again.
#include "visual/ogreimplementation/RedrawCheck.h"

#include "sky/Sky.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace velk::visual::test {
namespace {

using ogreimplementation::LightingChecksum;
using ogreimplementation::ReadSkyRedrawState;
using ogreimplementation::SkyNeedsRedraw;
using ogreimplementation::SkyRedrawState;

TEST(RedrawCheck, SkyAndLightingChangesAskForARedrawAsTheViewDraws) {
    // Stored state: lighting checksum 1000, sky time 36000 s (ten hours), sunlight multiplier
    // 1.25.
    const SkyRedrawState stored{1000u, 36000.0f, 1.25f};
    struct Case {
        const char* change;
        SkyRedrawState current;
        bool onDemand;   // AlwaysDraw off
        bool drawingAll; // AlwaysDraw on
    };
    // A view drawing every frame skips time changes of up to 1800 s either way: 37800 is exactly
    // 1800 s on and stays quiet, 37801 and 34199 are 1801 s away and ask. Checksum or multiplier
    // changes always ask.
    const Case cases[] = {
        {"nothing", {1000u, 36000.0f, 1.25f}, false, false},
        {"lighting checksum", {1001u, 36000.0f, 1.25f}, true, true},
        {"sunlight multiplier", {1000u, 36000.0f, 1.0f}, true, true},
        {"one second on", {1000u, 36001.0f, 1.25f}, true, false},
        {"half an hour on", {1000u, 37800.0f, 1.25f}, true, false},
        {"more than half an hour on", {1000u, 37801.0f, 1.25f}, true, true},
        {"more than half an hour back", {1000u, 34199.0f, 1.25f}, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SkyNeedsRedraw(stored, c.current, false), c.onDemand) << c.change;
        EXPECT_EQ(SkyNeedsRedraw(stored, c.current, true), c.drawingAll) << c.change;
    }
}

TEST(RedrawCheck, TheLightingChecksumAddsTheWashoutBitsAndTheFilterWithWrapAround) {
    // The float's bit pattern is summed: 1.0f is 0x3F800000 in IEEE 754, so the result is 10 +
    // 0x3F800000 + 75.
    EXPECT_EQ(LightingChecksum(10u, 1.0f, 75), 10u + 0x3F800000u + 75u);
    // 0xFFFFFFFF + 0 + 1 wraps to 0 in 32-bit unsigned arithmetic.
    EXPECT_EQ(LightingChecksum(0xFFFFFFFFu, 0.0f, 1), 0u);
    EXPECT_NE(LightingChecksum(10u, 0.5f, 75), LightingChecksum(10u, 0.25f, 75));
}

TEST(RedrawCheck, ASkyWhoseHourChangesAsksAViewThatDrawsOnDemandToRedraw) {
    sky::Sky sky;
    const SkyRedrawState before = ReadSkyRedrawState(sky, 1.0f, 75, 1.25f);
    EXPECT_EQ(before.skyTimeSeconds, sky.GetTimeInSeconds());
    EXPECT_EQ(before.lightingChecksum, LightingChecksum(sky.GetAtmosphericChecksum(), 1.0f, 75));

    // 0.01 h is 36 s, well under half an hour, so only the on-demand view redraws.
    sky.SetHourOfTheDay(sky.GetHourOfTheDay() + 0.01f);
    const SkyRedrawState after = ReadSkyRedrawState(sky, 1.0f, 75, 1.25f);
    EXPECT_TRUE(SkyNeedsRedraw(before, after, false));
    EXPECT_FALSE(SkyNeedsRedraw(before, after, true));
}

} // namespace
} // namespace velk::visual::test
