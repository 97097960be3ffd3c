// The ground below the horizon and the light that falls on it: the sun after the atmosphere and
// the sky's irradiance, in the model's photometric scale.

#include "sky/Sky.h"
#include "sky/TextureGenerator.h"

#include "math/Angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace velk::testing {
namespace {

using sky::float4;
using sky::Sky;

float4 Direction(float azimuth, float elevation) {
    return {-std::sin(azimuth) * std::cos(elevation), std::cos(azimuth) * std::cos(elevation), std::sin(elevation),
            0.0f};
}

// Noon of 21 June at 53° north, on the meridian of the time zone: a clear summer sky.
Sky JuneNoonAt53North() {
    Sky sky;
    sky.SetTimeAndPlace(12.0f, 171, 0.0f, math::DegreesToRadians(53.0f), 0.0f);
    sky.TimeStep(0.0f);
    return sky;
}

// The sky's irradiance on the ground integrated finely and independently of the model's own sum:
// elevations in even steps of angle, L cos(zenith) dω = L sin e cos e de dφ.
float4 FineSkyIrradiance(Sky& sky) {
    constexpr int kElevations = 180;
    constexpr int kAzimuths = 180;
    const float de = math::HalfPi / kElevations, dphi = math::TwoPi / kAzimuths;
    float4 sum{0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < kElevations; ++i) {
        const float e = (static_cast<float>(i) + 0.5f) * de;
        for (int j = 0; j < kAzimuths; ++j) {
            float4 c = sky.GetColourFromBlack(Direction((static_cast<float>(j) + 0.5f) * dphi, e), 0.0f);
            c *= std::sin(e) * std::cos(e) * de * dphi;
            sum += c;
        }
    }
    return sum;
}

TEST(GroundLight, TheSkyIrradianceIsTheCosineWeightedSkyAndTheSunItsDirectLight) {
    for (const float hour : {12.0f, 7.0f}) {
        Sky sky = JuneNoonAt53North();
        sky.SetHourOfTheDay(hour);
        sky.TimeStep(0.0f);
        const sky::GroundIrradiance e = sky.GetGroundIrradiance();
        const float4 fine = FineSkyIrradiance(sky);
        EXPECT_NEAR(e.sky.x, fine.x, 0.02f * fine.x) << hour;
        EXPECT_NEAR(e.sky.y, fine.y, 0.02f * fine.y) << hour;
        EXPECT_NEAR(e.sky.z, fine.z, 0.02f * fine.z) << hour;
        // The sun: the sunlight at the ground times sin(elevation).
        const float4 sunlight = sky.GetSunlightColour(float4{0.0f, 0.0f, 0.0f, 0.0f});
        const float sinElevation = std::sin(sky.GetSunElevation());
        EXPECT_NEAR(e.sun.x, sunlight.x * sinElevation, 1e-3f * sunlight.x) << hour;
        EXPECT_NEAR(e.sun.z, sunlight.z * sinElevation, 1e-3f * sunlight.z) << hour;
    }
    // At night nothing falls on the ground.
    Sky night = JuneNoonAt53North();
    night.SetHourOfTheDay(0.0f);
    night.TimeStep(0.0f);
    EXPECT_EQ(night.GetGroundIrradiance().sun.y, 0.0f);
    EXPECT_LT(night.GetGroundIrradiance().sky.y, 1e-4f);
}

// Outdoors at noon in June at 53° N under a clear sky a horizontal surface receives roughly
// 80,000–120,000 lux; the model gives 98,600 lux. The sky's share measured outdoors is a tenth to
// three tenths of the sun's; the model's sky scatters once (no light scattered twice, none thrown
// back by the ground), and its clear sky at Haze 0 holds no haze at all, so its share is about
// half that: 0.048 (0.08 at Haze 4, 0.11 at Haze 8).
TEST(GroundLight, ANoonInJuneAt53NorthLightsTheGroundAsMeasuredOutdoors) {
    const Sky sky = JuneNoonAt53North();
    const sky::GroundIrradiance e = sky.GetGroundIrradiance();
    const float sunLux = sky::Luminance(e.sun) * sky::LuxPerUnit;
    const float skyLux = sky::Luminance(e.sky) * sky::LuxPerUnit;
    std::printf("sun %.0f lx, sky %.0f lx, together %.0f lx, sky / sun %.3f\n", sunLux, skyLux, sunLux + skyLux,
                skyLux / sunLux);
    EXPECT_GT(sunLux + skyLux, 80000.0f);
    EXPECT_LT(sunLux + skyLux, 120000.0f);
    EXPECT_GT(skyLux / sunLux, 0.04f);
    EXPECT_LT(skyLux / sunLux, 0.3f);
}

TEST(GroundLight, TheGroundReflectsAlbedoOverPiOfItsLightSeenThroughTheAir) {
    Sky sky = JuneNoonAt53North();
    const float4 down{0.0f, 0.0f, -1.0f, 0.0f};
    // Off: the designed sky, calm water below the horizon, no ground light.
    const float4 water = sky.GetColourFromBlack(down, 1.0f);
    EXPECT_EQ(sky.GetGroundLight(down, 1.0f).y, 0.0f);
    const unsigned checksumOff = sky.GetAtmosphericChecksum();

    sky.SetGround(true);
    sky.SetGroundAlbedo(0.3f);
    EXPECT_NE(sky.GetAtmosphericChecksum(), checksumOff);
    const sky::GroundIrradiance e = sky.GetGroundIrradiance();
    const float expected = 0.3f / math::Pi * (e.sun.y + e.sky.y);
    // From the ground itself: exactly the ground's radiance.
    EXPECT_NEAR(sky.GetColourFromBlack(down, 0.0f).y, expected, 1e-5f * expected);
    // From 1 km up: dimmed by the air, hazed by its in-scatter, and the ground light alone is the
    // dimmed part.
    const float4 seen = sky.GetColourFromBlack(down, 1.0f);
    const float4 ground = sky.GetGroundLight(down, 1.0f);
    EXPECT_LT(ground.y, expected);
    EXPECT_GT(ground.y, 0.85f * expected);
    EXPECT_GT(seen.y, ground.y);
    EXPECT_NE(seen.y, water.y);
    sky.SetGroundAlbedo(0.0f);
    EXPECT_EQ(sky.GetGroundLight(down, 1.0f).y, 0.0f);
    EXPECT_NEAR(sky.GetColourFromBlack(down, 1.0f).y, seen.y - ground.y, 1e-3f * seen.y);
    // Above the horizon, and on rays that pass the ground, nothing changes.
    const float4 up = Direction(0.3f, 0.2f);
    const float4 before = sky.GetColourFromBlack(up, 1.0f);
    sky.SetGround(false);
    EXPECT_EQ(sky.GetColourFromBlack(up, 1.0f).y, before.y);
    EXPECT_EQ(sky.GetAtmosphericChecksum(), checksumOff);
}

// Seen from high up, the ground far off fades into the haze that the sky just above the horizon
// shows: no step between the last ray that meets the ground and the first that passes it.
TEST(GroundLight, FromAboveTheGroundFadesIntoTheHazeOfTheHorizon) {
    Sky sky = JuneNoonAt53North();
    sky.SetGround(true);
    const float altitude = 3.0f;
    const float dip = -std::acos(sky.GetPlanetRadius() / (sky.GetPlanetRadius() + altitude));
    float below = 0.0f, above = 0.0f;
    for (int j = 0; j < 32; ++j) {
        const float azimuth = math::TwoPi * static_cast<float>(j) / 32.0f;
        below += sky.GetColourFromBlack(Direction(azimuth, dip - 0.002f), altitude).y;
        above += sky.GetColourFromBlack(Direction(azimuth, dip + 0.002f), altitude).y;
    }
    std::printf("at the dip from %.0f km: below %.4f, above %.4f\n", altitude, below / 32, above / 32);
    EXPECT_NEAR(below, above, 0.1f * above);
}

TEST(GroundLight, TheGroundTextureHoldsTheGroundLightByElevation) {
    Sky sky = JuneNoonAt53North();
    constexpr int kTexels = 16;
    std::vector<float> texels(kTexels * 4, -1.0f);
    ASSERT_TRUE(sky::TextureGenerator::Make1DGroundLight(&sky, kTexels, texels.data(), sky::TextureGenerator::RGBA,
                                                         2.0f, 0.5f, false));
    for (float value : texels)
        EXPECT_EQ(value, 0.0f); // off
    sky.SetGround(true);
    ASSERT_TRUE(sky::TextureGenerator::Make1DGroundLight(&sky, kTexels, texels.data(), sky::TextureGenerator::RGBA,
                                                         2.0f, 0.5f, false));
    for (int k = 0; k < kTexels; ++k) {
        const float y = 2.0f * static_cast<float>(k) / (kTexels - 1) - 1.0f;
        const float4 expected = sky.GetGroundLight(Direction(0.0f, std::asin(-y)), 0.5f);
        EXPECT_FLOAT_EQ(texels[4 * k + 1], 2.0f * expected.y) << k;
        EXPECT_EQ(texels[4 * k + 1] > 0.0f, k >= kTexels / 2) << k;
    }
    EXPECT_FALSE(sky::TextureGenerator::Make1DGroundLight(nullptr, kTexels, texels.data(), sky::TextureGenerator::RGBA,
                                                          1.0f, 0.0f, false));
}

} // namespace
} // namespace velk::testing
