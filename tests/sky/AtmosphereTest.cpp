// The atmosphere: density and ozone profiles, path lengths, sunlight (the lookup-table fast path
// against direct integration), sky colour and in-scatter.

#include "sky/Sky.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace velk::testing {
namespace {

using sky::float4;
using sky::Sky;

constexpr float kHalfPi = 3.14159265f / 2.0f;

float Sum3(const float4& c) { return c.x + c.y + c.z; }
// Saturation as the smallest channel over the largest: 1 is grey.
float Greyness(const float4& c) { return std::min({c.x, c.y, c.z}) / std::max({c.x, c.y, c.z}); }

// The sky generators' direction for azimuth a (counted as the sun's) and elevation e.
float4 ViewDirection(float a, float e) { return velk::sky::DirectionFromSunAngles(a, e); }

// Standard-atmosphere densities (kg/m³) at the layer boundaries, and continuity across them.
TEST(Atmosphere, DensityProfileFollowsTheStandardAtmosphere) {
    Sky sky;
    EXPECT_FLOAT_EQ(sky.GetDensityAtAltitude(0.0f), 1.225f);
    EXPECT_FLOAT_EQ(sky.GetDensityAtAltitude(-1.0f), 1.225f);
    EXPECT_NEAR(sky.GetDensityAtAltitude(11.0f), 0.3639f, 0.0005f);
    EXPECT_NEAR(sky.GetDensityAtAltitude(20.0f), 0.08803f, 0.0002f);
    EXPECT_NEAR(sky.GetDensityAtAltitude(32.0f), 0.013225f, 0.0001f);
    EXPECT_EQ(sky.GetDensityAtAltitude(32.01f), 0.0f);
    EXPECT_EQ(sky.GetDensityAtAltitude(60.0f), 0.0f);
    for (float boundary : {11.0f, 20.0f}) {
        const float below = sky.GetDensityAtAltitude(boundary);
        const float above = sky.GetDensityAtAltitude(boundary + 1e-4f);
        EXPECT_NEAR(above / below, 1.0f, 1e-4f) << boundary;
    }
    // Falling all the way up to 32 km.
    float previous = sky.GetDensityAtAltitude(0.0f);
    for (float h = 0.5f; h <= 32.0f; h += 0.5f) {
        const float rho = sky.GetDensityAtAltitude(h);
        EXPECT_LT(rho, previous) << h;
        previous = rho;
    }
}

TEST(Atmosphere, DensityScalesTheWholeProfile) {
    Sky standard, dense;
    dense.SetDensity(2.0f);
    for (float h : {-0.5f, 0.0f, 5.0f, 11.0f, 15.0f, 20.0f, 25.0f, 31.0f})
        EXPECT_FLOAT_EQ(dense.GetDensityAtAltitude(h), 2.0f * standard.GetDensityAtAltitude(h)) << h;
}

TEST(Atmosphere, OzoneProfilePeaksAtTheLayer) {
    Sky sky;
    EXPECT_NEAR(sky.GetOzoneAtAltitude(22.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(sky.GetOzoneAtAltitude(0.0f), 0.9f * std::exp(-(22.0f / 5.0f) * (22.0f / 5.0f)) + 0.3f, 1e-6f);
    EXPECT_NEAR(sky.GetOzoneAtAltitude(100.0f), 0.1f, 1e-6f);
    sky.SetOzoneLayerAltitude(30.0f);
    EXPECT_NEAR(sky.GetOzoneAtAltitude(30.0f), 1.0f, 1e-6f);
}

TEST(Atmosphere, DistancesToSpaceAndGround) {
    Sky sky;
    const float radius = 6378.0f;
    EXPECT_NEAR(sky.GetDistanceToSpace(kHalfPi, 0.0f), 64.0f, 1e-3f);
    EXPECT_NEAR(sky.GetDistanceToSpace(kHalfPi, 10.0f), 54.0f, 1e-3f);
    EXPECT_NEAR(sky.GetDistanceToSpace(-kHalfPi, 10.0f), 2.0f * radius + 74.0f, 0.01f);
    EXPECT_NEAR(sky.GetDistanceToSpace(0.0f, 0.0f), std::sqrt(64.0f * (2.0f * radius + 64.0f)), 0.01f);

    EXPECT_NEAR(sky.GetDistanceToEarth(-kHalfPi, 1.0f), 1.0f, 1e-5f);
    // A metre above the ground, straight down: precision to the millimetre.
    EXPECT_NEAR(sky.GetDistanceToEarth(-kHalfPi, 0.001f), 0.001f, 1e-6f);
    EXPECT_EQ(sky.GetDistanceToEarth(0.0f, 1.0f), -1.0f); // horizontal from above the ground: misses
    EXPECT_LT(sky.GetDistanceToEarth(0.3f, 1.0f), 0.0f);  // looking up: behind
    EXPECT_EQ(sky.GetDistanceToEarth(-0.3f, -0.5f), 0.0f);
    // Slant distance to the ground from 5 km at −0.3 rad: about 5/sin(0.3), a little longer for
    // the curvature.
    const float slant = sky.GetDistanceToEarth(-0.3f, 5.0f);
    EXPECT_GT(slant, 5.0f / std::sin(0.3f));
    EXPECT_LT(slant, 5.0f / std::sin(0.3f) * 1.01f);
}

// The optical length against a fine integral of the same profile: the column of air straight up
// is about 8.4 km of sea-level air, and the horizon path about 38 times that.
TEST(Atmosphere, OpticalLengthIntegratesTheDensity) {
    Sky sky;
    sky.SetSteps(50);
    double column = 0.0;
    for (int i = 0; i < 64000; ++i)
        column += sky.GetDensityAtAltitude((i + 0.5f) / 1000.0f) / 1.225 / 1000.0;
    float meanAltitude, distance;
    const float zenith = sky.GetOpticalLength(kHalfPi, 0.0f, meanAltitude, distance);
    EXPECT_NEAR(zenith, column, 0.02 * column);
    EXPECT_NEAR(column, 8.4, 0.2);
    EXPECT_NEAR(distance, 64.0f, 1e-3f);
    EXPECT_GT(meanAltitude, 3.0f);
    EXPECT_LT(meanAltitude, 11.0f);
    EXPECT_EQ(sky.GetOpticalLength(kHalfPi, 0.0f), zenith);
    const float horizon = sky.GetOpticalLength(0.0f, 0.0f);
    EXPECT_GT(horizon / zenith, 30.0f);
    EXPECT_LT(horizon / zenith, 45.0f);
    // Above the air there is nothing left to cross.
    EXPECT_EQ(sky.GetOpticalLength(0.5f, 40.0f), 0.0f);
}

TEST(Atmosphere, OzonePathEndsAtTheTopOfTheOzone) {
    Sky sky;
    EXPECT_EQ(sky.GetOzoneOpticalLength(0.5f, 64.0f), 0.0f);
    EXPECT_EQ(sky.GetOzoneOpticalLength(-0.5f, 70.0f), 0.0f);
    EXPECT_GT(sky.GetOzoneOpticalLength(kHalfPi, 0.0f), 64.0f * 0.1f);
    EXPECT_GT(sky.GetOzoneOpticalLength(0.0f, 0.0f), sky.GetOzoneOpticalLength(kHalfPi, 0.0f));
}

TEST(Atmosphere, SunVisibilityFadesAcrossTheLocalHorizon) {
    const float radius = 6378.0f;
    for (float altitude : {0.0f, 10.0f}) {
        const float horizon = -std::acos(radius / (radius + altitude));
        struct Case {
            float aboveHorizon, visibility;
        };
        for (const Case& c : {Case{-0.05f, 0.0f}, Case{-0.0219f, 0.0f}, Case{-0.0109f, 0.25f}, Case{0.0f, 0.5f},
                              Case{0.0109f, 0.75f}, Case{0.0219f, 1.0f}, Case{1.0f, 1.0f}})
            EXPECT_NEAR(Sky::GetSunVisibility(horizon + c.aboveHorizon, altitude, radius), c.visibility, 0.003f)
                << altitude << " km, " << c.aboveHorizon << " rad above the horizon";
    }
}

// The plain reference of sunlight: the optical lengths marched directly, no table.
float4 ReferenceSunlight(Sky& sky, float altitude) {
    const float elevation = sky.GetSunElevation();
    const float opticalLength = sky.GetOpticalLength(elevation, altitude);
    const float ozoneLength = sky.GetOzoneOpticalLength(elevation, altitude);
    const float visibility = Sky::GetSunVisibility(elevation, altitude, sky.GetPlanetRadius());
    const float4 beta = sky.GetRayleighCoefficients();
    const float4 mie = sky.GetMieCoefficients();
    const float4 ozone = sky.GetOzone();
    const float4 radiance = sky.GetSunRadiance();
    const auto channel = [&](float r, float b, float m, float o) {
        return r * visibility * std::exp(-(b + m) * opticalLength - o * ozoneLength);
    };
    return {channel(radiance.x, beta.x, mie.x, ozone.x), channel(radiance.y, beta.y, mie.y, ozone.y),
            channel(radiance.z, beta.z, mie.z, ozone.z), 0.0f};
}

// The lookup table is the fast path of sunlight: over the day (sunrise to sunset and beyond), at
// several altitudes and for two table spans, it agrees with direct integration up to its bilinear
// interpolation.
TEST(Sunlight, LookupTableAgreesWithDirectIntegration) {
    for (float thickness : {64.0f, 100.0f}) {
        Sky sky;
        sky.Setatmosphere_thickness(thickness);
        for (float altitude : {0.0f, 1.5f, 8.0f, 20.0f, 45.0f}) {
            for (float hour = 5.0f; hour <= 19.0f; hour += 0.125f) {
                sky.SetHourOfTheDay(hour);
                sky.TimeStep(0.0f);
                const float4 fast = sky.GetLocalRadiance(altitude);
                const float4 reference = ReferenceSunlight(sky, altitude);
                // Errors, in parts of the sun's radiance, are largest on grazing paths: within
                // 0.15 rad above the local horizon the air mass changes fastest between columns.
                // A sweep of the sun in steps of 0.002 h finds the worst at 45 km, 0.046 rad above
                // the local horizon (a path that dips to about 27 km): 0.091.
                const float aboveHorizon =
                    sky.GetSunElevation() + std::acos(sky.GetPlanetRadius() / (sky.GetPlanetRadius() + altitude));
                const float tolerance = aboveHorizon < 0.15f ? 0.1f : 0.002f;
                SCOPED_TRACE(::testing::Message() << "thickness " << thickness << " altitude " << altitude << " hour "
                                                  << hour << " sun elevation " << sky.GetSunElevation());
                EXPECT_NEAR(fast.x, reference.x, tolerance * sky.GetSunRadiance().x);
                EXPECT_NEAR(fast.z, reference.z, tolerance * sky.GetSunRadiance().z);
            }
        }
    }
}

TEST(Sunlight, IsReddenedByTheAirAndGoneBelowTheHorizon) {
    Sky sky;
    const float4 radiance = sky.GetSunRadiance();
    const float4 noon = sky.GetLocalRadiance(0.0f);
    EXPECT_LT(noon.z, radiance.z);
    EXPECT_GT(noon.x / noon.z, radiance.x / radiance.z);
    const float4 high = sky.GetLocalRadiance(30.0f);
    EXPECT_GT(high.z, noon.z);
    const float4 factor = sky.GetSunlightFactor(float4{0, 0, 0, 0});
    EXPECT_NEAR(factor.x * radiance.x, noon.x, 1e-4f);
    EXPECT_EQ(factor.w, 0.0f);

    sky.SetTimeAndPlace(20.0f, 277, 0.0f, 0.92502373f, 0.0f); // the sun well below the horizon
    sky.TimeStep(0.0f);
    ASSERT_LT(sky.GetSunElevation(), -0.1f);
    const float4 night = sky.GetLocalRadiance(0.0f);
    EXPECT_EQ(Sum3(night), 0.0f);
}

// The sky-colour march, literally and slowly: from the far end of the ray back to the eye,
// C ← C·T2 + Sun·K·(1 − T1), with the sunlight and the profiles taken from the model. A ray that
// reaches space starts from the light from beyond; one that meets the ground starts from the sky
// along the mirrored ray (seen from the ground below the eye) times Schlick's reflectance of water.
float4 ReferenceColour(Sky& sky, const float4& d, const float4& background, float altitude) {
    const float4 toSun = sky.GetDirectionToSun();
    const float4 beta = sky.GetRayleighCoefficients() + sky.GetMieCoefficients();
    const float4 k = sky.GetBetaTotal(toSun.x * d.x + toSun.y * d.y + toSun.z * d.z);
    const float4 ozone = sky.GetOzone();
    const double radius = sky.GetPlanetRadius();
    const int steps = sky.GetSteps();
    const float elevation = std::asin(d.z);
    const float toGround = elevation < 0.0f ? sky.GetDistanceToEarth(elevation, altitude) : -1.0f;
    const float length = toGround >= 0.0f ? toGround : sky.GetDistanceToSpace(elevation, altitude);
    double c[3] = {background.x, background.y, background.z};
    if (toGround >= 0.0f) {
        const double hit[3] = {d.x * toGround, d.y * toGround, altitude + d.z * toGround + radius};
        const double sinIncidence = -(d.x * hit[0] + d.y * hit[1] + d.z * hit[2]) / radius;
        const double cosIncidence = std::sqrt(1.0 - sinIncidence * sinIncidence);
        const double horizontal = std::hypot(d.x, d.y);
        const float4 mirrored{float(d.x / horizontal * cosIncidence), float(d.y / horizontal * cosIncidence),
                              float(sinIncidence), 0.0f};
        const double reflectance = 0.02 + 0.98 * std::pow(1.0 - sinIncidence, 5.0);
        const float4 reflected = ReferenceColour(sky, mirrored, background, 0.0f);
        c[0] = reflectance * reflected.x, c[1] = reflectance * reflected.y, c[2] = reflectance * reflected.z;
    }
    const double ds = length / steps;
    for (int i = 0; i < steps; ++i) {
        const double t = length * (steps - i - 0.5) / steps;
        const double x = d.x * t, y = d.y * t, z = altitude + d.z * t;
        const float4 sun = sky.GetSunlightColour(float4{float(x), float(y), float(z), 0.0f});
        const float a = float(std::sqrt(x * x + y * y + (z + radius) * (z + radius)) - radius);
        const double rho = sky.GetDensityAtAltitude(a) / 1.225;
        const double o = sky.GetOzoneAtAltitude(a);
        const double b[3] = {beta.x, beta.y, beta.z}, bo[3] = {ozone.x, ozone.y, ozone.z};
        const double s[3] = {sun.x, sun.y, sun.z}, kk[3] = {k.x, k.y, k.z};
        for (int ch = 0; ch < 3; ++ch) {
            const double t1 = std::exp(-b[ch] * rho * ds);
            const double t2 = std::exp(-(b[ch] * rho + bo[ch] * o) * ds);
            c[ch] = c[ch] * t2 + s[ch] * kk[ch] * (1.0 - t1);
        }
    }
    return {float(c[0]), float(c[1]), float(c[2]), 1.0f};
}

// The march runs from the eye outwards, folding the dimming by the nearer air into the sunlight's
// exponent; it must give the back-to-front result, by day, at sunset and from altitude, above and
// below the horizon, with and without light from beyond.
TEST(SkyColour, MarchAgreesWithTheDesignedRecurrence) {
    Sky sky;
    sky.SetSteps(9);
    for (float hour : {12.0f, 17.6f}) {
        sky.SetHourOfTheDay(hour);
        sky.TimeStep(0.0f);
        for (float altitude : {0.0f, 10.0f})
            for (float e : {-1.2f, -0.2f, -0.01f, 0.01f, 0.3f, 1.5f})
                for (float a : {0.0f, 2.0f, 4.0f}) {
                    const float4 d = ViewDirection(a, e);
                    const float4 background{0.2f, 0.3f, 0.4f, 0.0f};
                    SCOPED_TRACE(::testing::Message() << "hour " << hour << " altitude " << altitude << " azimuth " << a
                                                      << " elevation " << e);
                    for (const float4& c0 : {float4{0, 0, 0, 0}, background}) {
                        const float4 fast = sky.GetColour(d, c0, altitude);
                        const float4 reference = ReferenceColour(sky, d, c0, altitude);
                        const float scale = 1e-4f * (Sum3(reference) + 1e-3f);
                        EXPECT_NEAR(fast.x, reference.x, scale);
                        EXPECT_NEAR(fast.y, reference.y, scale);
                        EXPECT_NEAR(fast.z, reference.z, scale);
                        EXPECT_EQ(fast.w, 1.0f);
                    }
                }
    }
}

// The default noon sky: blue at the zenith, brighter and paler towards the horizon.
TEST(SkyColour, DefaultNoonSkyIsBlueAndPalerAtTheHorizon) {
    Sky sky;
    const float4 zenith = sky.GetColourFromBlack(float4{0, 0, 1, 0}, 0.0f);
    EXPECT_GT(zenith.z, zenith.y);
    EXPECT_GT(zenith.y, zenith.x);
    EXPECT_GT(zenith.x, 0.0f);
    EXPECT_EQ(zenith.w, 1.0f);
    for (float azimuth : {1.5708f, 3.1416f, 4.7124f}) {
        const float4 horizon = sky.GetColourFromBlack(ViewDirection(azimuth, 0.02f), 0.0f);
        EXPECT_GT(Sum3(horizon), Sum3(zenith)) << azimuth;
        EXPECT_GT(Greyness(horizon), Greyness(zenith)) << azimuth;
    }
    // Towards the sun the haze's forward scattering brightens the sky.
    const float4 sun = sky.GetDirectionToSun();
    const float4 nearSun = sky.GetColourFromBlack(float4{sun.x, sun.y, sun.z + 0.05f, 0.0f}, 0.0f);
    const float4 away = sky.GetColourFromBlack(ViewDirection(3.1416f, 0.6f), 0.0f);
    EXPECT_GT(Sum3(nearSun), Sum3(away));
}

TEST(SkyColour, LightFromBeyondIsDimmedAndAddedTo) {
    Sky sky;
    const float4 up{0, 0, 1, 0};
    const float4 black = sky.GetColourFromBlack(up, 0.0f);
    const float4 lit = sky.GetColour(up, float4{1, 1, 1, 7}, 0.0f);
    EXPECT_GT(lit.x - black.x, 0.5f);
    EXPECT_LT(lit.x - black.x, 1.0f);
    EXPECT_LT(lit.z - black.z, lit.x - black.x); // blue is lost most
    EXPECT_EQ(lit.w, 1.0f);
    // At night only the light from beyond remains.
    sky.SetTimeAndPlace(0.0f, 277, 0.0f, 0.92502373f, 0.0f);
    sky.TimeStep(0.0f);
    EXPECT_EQ(Sum3(sky.GetColourFromBlack(up, 0.0f)), 0.0f);
}

// More steps refine the same sky: six steps are already close to twenty-four.
TEST(SkyColour, StepsRefineTheSameSky) {
    Sky coarse, fine;
    fine.SetSteps(24);
    for (float e : {0.05f, 0.3f, 1.2f}) {
        const float4 a = coarse.GetColourFromBlack(ViewDirection(1.0f, e), 0.0f);
        const float4 b = fine.GetColourFromBlack(ViewDirection(1.0f, e), 0.0f);
        EXPECT_NEAR(a.z / b.z, 1.0f, 0.15f) << e;
    }
}

// Below the horizon at sunset the ground reflects the sky: towards the sun, across and away from
// it, the colour continues the sky above the horizon and changes down to the nadir no faster than
// the sky above changes up to the zenith; it is dark at the nadir but never black (the air inside
// the planet is never marched or lit).
TEST(SkyColour, BelowTheSunsetHorizonTheSkyFadesSmoothly) {
    Sky sky;
    constexpr float Step = 0.5f * kHalfPi / 90.0f; // half a degree
    for (float hour : {17.2f, 17.35f}) {           // the sun 1.6° high, and at the horizon
        sky.SetHourOfTheDay(hour);
        sky.TimeStep(0.0f);
        const float sunAzimuth = sky.GetSunAzimuth();
        for (float offset : {0.0f, 0.5f, 1.6f, 3.1416f}) {
            SCOPED_TRACE(::testing::Message() << "hour " << hour << ", azimuth " << offset << " from the sun");
            const float a = sunAzimuth + offset;
            const auto brightness = [&](float e) { return Sum3(sky.GetColourFromBlack(ViewDirection(a, e), 0.0f)); };
            float skyStep = 0.0f, brightest = 0.0f;
            for (float e = Step; e <= kHalfPi; e += Step) {
                skyStep = std::max(skyStep, std::abs(brightness(e) - brightness(e - Step)));
                brightest = std::max(brightest, brightness(e));
            }
            const float justBelow = brightness(-0.0005f);
            EXPECT_NEAR(justBelow / brightness(0.0005f), 1.0f, 0.02f) << "continuous across the horizon";
            float previous = justBelow;
            for (float e = -Step; e >= -kHalfPi; e -= Step) {
                const float4 c = sky.GetColourFromBlack(ViewDirection(a, e), 0.0f);
                EXPECT_GT(c.x, 0.0f) << "elevation " << e;
                EXPECT_GT(c.y, 0.0f) << "elevation " << e;
                EXPECT_GT(c.z, 0.0f) << "elevation " << e;
                EXPECT_LE(std::abs(Sum3(c) - previous), skyStep + 0.05f * brightest) << "step at elevation " << e;
                previous = Sum3(c);
            }
            EXPECT_LT(previous, 0.2f * justBelow) << "the nadir is darker than the horizon";
        }
    }
}

// A segment from a point and the ray from the same point are the same march; only the sunlight
// differs a little, the ray form taking it straight above the start (30 km away the local up
// tilts by 0.005 rad).
TEST(Inscatter, SegmentAndRayFormsAgree) {
    Sky sky;
    for (float elevation : {0.4f, 0.05f, -0.2f}) {
        const float4 start{0.0f, 0.0f, 2.0f, 0.0f};
        const float length = 30.0f;
        const float4 end{0.0f, length * std::cos(elevation), 2.0f + length * std::sin(elevation), 0.0f};
        SCOPED_TRACE(elevation);
        const float4 segment = sky.GetInscatterFactor(start, end, false);
        const float4 ray = sky.GetIsotropicInscatterFactor(start, elevation, length, false);
        EXPECT_NEAR(segment.x / ray.x, 1.0f, 5e-3f);
        EXPECT_NEAR(segment.z / ray.z, 1.0f, 5e-3f);
        const float4 segmentLoss = sky.GetColourLossFactor(start, end);
        const float4 rayLoss = sky.GetIsotropicColourLossFactor(start, elevation, length);
        EXPECT_NEAR(segmentLoss.z, rayLoss.z, 1e-4f);
        EXPECT_LT(segmentLoss.z, segmentLoss.x);
        EXPECT_LT(segmentLoss.x, 1.0f);
    }
}

// The designed in-scatter march along a ray, literally: F ← F·T2 + Sun·(1 − T1) from the far end
// back to the start, the sunlight taken straight above the start at each sample's altitude.
float4 ReferenceIsotropicInscatter(Sky& sky, const float4& p, float elevation, float maxDistance, bool earth) {
    float length = std::min(sky.GetDistanceToSpace(elevation, p.z), maxDistance);
    const float ground = sky.GetDistanceToEarth(elevation, p.z);
    if (earth && elevation < 0.0f && ground >= 0.0f && ground < length)
        length = ground;
    const float4 beta = sky.GetRayleighCoefficients() + sky.GetMieCoefficients();
    const float4 ozone = sky.GetOzone();
    const double radius = sky.GetPlanetRadius();
    const int steps = sky.GetSteps();
    const double ds = length / steps;
    double f[4] = {0, 0, 0, 0};
    for (int i = 0; i < steps; ++i) {
        const double s = length * (steps - i - 0.5) / steps;
        const double up = radius + p.z + s * std::sin(double(elevation)), across = s * std::cos(double(elevation));
        const float a = float(std::sqrt(up * up + across * across) - radius);
        const float4 sun = sky.GetSunlightColour(float4{p.x, p.y, a, 0.0f});
        const double rho = sky.GetDensityAtAltitude(a) / 1.225;
        const double o = sky.GetOzoneAtAltitude(a);
        const double b[3] = {beta.x, beta.y, beta.z}, bo[3] = {ozone.x, ozone.y, ozone.z};
        const double light[3] = {sun.x, sun.y, sun.z};
        for (int ch = 0; ch < 3; ++ch)
            f[ch] =
                f[ch] * std::exp(-(b[ch] * rho + bo[ch] * o) * ds) + light[ch] * (1.0 - std::exp(-b[ch] * rho * ds));
        f[3] += sun.w;
    }
    return {float(f[0]), float(f[1]), float(f[2]), float(f[3])};
}

TEST(Inscatter, MarchAgreesWithTheDesignedRecurrence) {
    Sky sky;
    sky.SetSunRadiance(float4{26.7f, 27.8f, 30.0f, 2.0f}); // a fourth channel, to follow w too
    for (float hour : {12.0f, 17.6f}) {
        sky.SetHourOfTheDay(hour);
        sky.TimeStep(0.0f);
        for (float altitude : {0.5f, 12.0f})
            for (float e : {-0.3f, 0.0f, 0.2f, 1.2f})
                for (bool earth : {false, true}) {
                    const float4 p{0.0f, 0.0f, altitude, 0.0f};
                    const float4 fast = sky.GetIsotropicInscatterFactor(p, e, 300.0f, earth);
                    const float4 reference = ReferenceIsotropicInscatter(sky, p, e, 300.0f, earth);
                    SCOPED_TRACE(::testing::Message() << "hour " << hour << " altitude " << altitude << " elevation "
                                                      << e << " earth " << earth);
                    const float scale = 1e-4f * (Sum3(reference) + 1e-3f);
                    EXPECT_NEAR(fast.x, reference.x, scale);
                    EXPECT_NEAR(fast.y, reference.y, scale);
                    EXPECT_NEAR(fast.z, reference.z, scale);
                    EXPECT_NEAR(fast.w, reference.w, 1e-4f * (reference.w + 1e-3f));
                }
    }
}

TEST(Inscatter, CoincidentPointsScatterNothing) {
    Sky sky;
    const float4 p{1.0f, 2.0f, 0.5f, 0.0f};
    const float4 in = sky.GetInscatter(p, p);
    EXPECT_EQ(in.x, 0.0f);
    EXPECT_EQ(in.y, 0.0f);
    EXPECT_EQ(in.z, 0.0f);
    EXPECT_EQ(in.w, 0.0f);
    const float4 loss = sky.GetColourLossFactor(p, p);
    EXPECT_EQ(loss.x, 1.0f);
}

// With the ground in the way, a downward ray ends on it.
TEST(Inscatter, TheGroundStopsADownwardRay) {
    Sky sky;
    const float4 eye{0.0f, 0.0f, 5.0f, 0.0f};
    const float4 through = sky.GetIsotropicInscatterFactor(eye, -0.3f, 1000.0f, false);
    const float4 stopped = sky.GetIsotropicInscatterFactor(eye, -0.3f, 1000.0f, true);
    EXPECT_LT(stopped.z, through.z);
    EXPECT_GT(stopped.z, 0.0f);
    const float4 far{0.0f, 100.0f, -3.0f, 0.0f};
    EXPECT_LT(sky.GetInscatterFactor(eye, far, true).z, sky.GetInscatterFactor(eye, far, false).z);
    // The weighted forms multiply by the scattering ratio at right angles to the sun.
    const float4 weighted = sky.GetIsotropicInscatter(eye, -0.3f, 1000.0f, true);
    EXPECT_NEAR(weighted.z, stopped.z * sky.GetBetaTotal(0.0f).z, 1e-6f * stopped.z + 1e-12f);
}

// Above the top of the atmosphere looking up there is nothing to scatter or lose.
TEST(Inscatter, NothingHappensAboveTheAtmosphere) {
    Sky sky;
    const float4 eye{0.0f, 0.0f, 80.0f, 0.0f};
    EXPECT_EQ(Sum3(sky.GetIsotropicInscatterFactor(eye, 0.5f, 1000.0f, false)), 0.0f);
    EXPECT_EQ(sky.GetIsotropicColourLossFactor(eye, 0.5f, 1000.0f).z, 1.0f);
    const float4 colour = sky.GetColourFromBlack(float4{0, 0, 1, 0}, 80.0f);
    EXPECT_EQ(Sum3(colour), 0.0f);
}

} // namespace
} // namespace velk::testing
