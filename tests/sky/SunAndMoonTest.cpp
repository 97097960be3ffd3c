// Where the sun and the moon stand: the calendar, solar time, the horizon conversion, and the
// positions against an accurate ephemeris (tools/make-sky-ephemeris.js).

#include "sky/Sky.h"

#include "math/Angles.h"
#include "sky/EphemerisTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace velk::testing {
namespace {

using sky::float4;
using sky::Sky;

constexpr double kDegrees = math::DegreesPerRadian;

float Radians(float degrees) { return degrees * 3.14159265f / 180.0f; }

// Angle between two unit directions, in degrees.
double AngleBetween(const float* a, const float* b) {
    const double dot = double(a[0]) * b[0] + double(a[1]) * b[1] + double(a[2]) * b[2];
    return std::acos(std::clamp(dot, -1.0, 1.0)) * kDegrees;
}

Sky SkyAt(int year, int day, float hour, float timezone, float latitudeDegrees, float longitudeDegrees) {
    Sky sky;
    sky.SetYear(year);
    sky.SetTimezone(timezone);
    sky.SetLatitude(Radians(latitudeDegrees));
    sky.SetLongitude(Radians(longitudeDegrees));
    sky.SetDayOfTheYear(day);
    sky.SetHourOfTheDay(hour);
    sky.TimeStep(0.0f);
    return sky;
}

Sky SkyAt(const EphemerisCase& c) {
    return SkyAt(c.year, c.dayOfTheYear, c.hourOfTheDay, c.timezone, c.latitudeDegrees, c.longitudeDegrees);
}

void DirectionToSun(Sky& sky, float* direction) {
    const float4 d = sky.GetDirectionToSun();
    direction[0] = d.x;
    direction[1] = d.y;
    direction[2] = d.z;
}

// The renderer's moon direction.
void DirectionToMoon(const Sky& sky, float* direction) {
    float azimuth, elevation;
    sky.GetMoonPosition(azimuth, elevation);
    const float4 d = velk::sky::DirectionFromMoonAngles(azimuth, elevation);
    direction[0] = d.x;
    direction[1] = d.y;
    direction[2] = d.z;
}

const EphemerisCase& NamedCase(const std::string& name) {
    for (const EphemerisCase& c : EphemerisCases())
        if (name == c.name)
            return c;
    throw std::runtime_error("no ephemeris case " + name);
}

// 53° north, day 277, 12:00 at longitude 0 in time zone 0: the sun stands 32.2° high, 3.3° past
// the meridian towards the west (the textbook azimuth; a sign slip in its second term gives 3.8°).
TEST(SunPosition, DefaultSkyAtNoon) {
    Sky sky;
    EXPECT_NEAR(sky.GetSunElevation() * kDegrees, 32.18, 0.02);
    EXPECT_NEAR(sky.GetSunAzimuth() * kDegrees, 3.316, 0.02);
    const float4 s = sky.GetDirectionToSun();
    EXPECT_NEAR(-s.x, 0.0490f, 0.0005f);
    EXPECT_NEAR(-s.y, 0.8450f, 0.0005f);
    EXPECT_NEAR(-s.z, -0.5326f, 0.0005f);
    EXPECT_EQ(s.w, 0.0f);
}

TEST(SunPosition, StandsOverheadAtTheSubsolarLatitude) {
    float azimuth, elevation;
    Sky::GetSunPosition(azimuth, elevation, 0.4093f, Sky::GetSolarDeclination(172), 12.0f);
    EXPECT_NEAR(elevation, 3.14159265f / 2.0f, 0.001f);
}

// In the world's frame (x east, y north, z up) the morning sun lies to the east, the evening sun to
// the west, the noon sun to the south at northern mid-latitudes and to the north at southern ones,
// and the sun is below the horizon at midnight.
TEST(SunPosition, RisesInTheEastAndStandsSouthAtNoonInTheNorth) {
    struct Case {
        float hour;
        int xSign, ySign, zSign;
    };
    struct Place {
        float latitude;
        int noonSign; // of y at noon
    };
    for (const Place& place : {Place{53.0f, -1}, Place{-35.0f, 1}})
        for (const Case& c : {Case{8.0f, 1, 0, 1}, Case{12.0f, 0, place.noonSign, 1}, Case{16.0f, -1, 0, 1},
                              Case{0.0f, 0, -place.noonSign, -1}}) {
            Sky sky = SkyAt(2007, 172, c.hour, 0.0f, place.latitude, 0.0f);
            SCOPED_TRACE(place.latitude);
            const float4 d = sky.GetDirectionToSun();
            SCOPED_TRACE(c.hour);
            if (c.xSign != 0) {
                EXPECT_GT(d.x * float(c.xSign), 0.3f);
            }
            if (c.ySign != 0) {
                EXPECT_GT(d.y * float(c.ySign), 0.1f);
            }
            EXPECT_GT(d.z * float(c.zSign), 0.05f);
        }
}

TEST(SunPosition, HoursPastMidnightRepeatTheDay) {
    Sky sky;
    const float azimuth = sky.GetSunAzimuth(), elevation = sky.GetSunElevation();
    sky.TimeStep(24.0f * 3600.0f);
    EXPECT_EQ(sky.GetHourOfTheDay(), 36.0f);
    EXPECT_NEAR(sky.GetSunAzimuth(), azimuth, 1e-5f);
    EXPECT_NEAR(sky.GetSunElevation(), elevation, 1e-5f);
}

TEST(SunPosition, TimeZoneAngleIsMadeNonNegative) {
    const float twoPi = 6.2831855f;
    EXPECT_NEAR(Sky::GetTimezoneAngle(-5.0f), Sky::GetTimezoneAngle(19.0f), 1e-6f);
    EXPECT_NEAR(Sky::GetTimezoneAngle(-12.0f), twoPi / 2.0f, 1e-6f);
    EXPECT_EQ(Sky::GetTimezoneAngle(0.0f), 0.0f);
    EXPECT_NEAR(Sky::GetTimezoneAngle(11.5f), 11.5f * twoPi / 24.0f, 1e-6f);

    Sky sky;
    float a1, e1, a2, e2;
    sky.GetSunPosition(a1, e1, 7.0f, 0.9f, -1.3f, -5.0f);
    sky.GetSunPosition(a2, e2, 7.0f, 0.9f, -1.3f, 19.0f);
    EXPECT_NEAR(a1, a2, 1e-5f);
    EXPECT_NEAR(e1, e2, 1e-5f);
}

// Solar time runs with the longitude east of the time zone's meridian: one hour per 15°.
TEST(SunPosition, SolarTimeAddsTheLongitudeEastOfTheZoneMeridian) {
    float atMeridian, eastOfIt;
    Sky::GetSolarTime(atMeridian, 12.0f, Sky::GetTimezoneAngle(1.0f), Radians(15.0f), 100);
    Sky::GetSolarTime(eastOfIt, 12.0f, Sky::GetTimezoneAngle(1.0f), Radians(30.0f), 100);
    EXPECT_NEAR(eastOfIt - atMeridian, 1.0f, 1e-4f);
}

TEST(Calendar, LeapYearsAndMonths) {
    struct Case {
        int year, day, month, dayOfMonth;
    };
    const Case cases[] = {
        {2008, 59, 2, 28}, {2007, 59, 3, 0},    {2000, 59, 2, 28},   {1900, 59, 3, 0}, {2007, 0, 1, 0},
        {2007, 31, 2, 0},  {2007, 364, 12, 30}, {2008, 364, 12, 29}, {2100, 59, 3, 0}, {2400, 59, 2, 28},
    };
    for (const Case& c : cases) {
        Sky sky;
        sky.SetYear(c.year);
        sky.SetDayOfTheYear(c.day);
        int month, dayOfMonth;
        sky.GetDate(month, dayOfMonth);
        EXPECT_EQ(month, c.month) << c.year << " day " << c.day;
        EXPECT_EQ(dayOfMonth, c.dayOfMonth) << c.year << " day " << c.day;
    }
}

// The day number counts days from 1999-12-31 0:00 universal time: the day of the month counts
// from 1 and the clock hour is taken back to universal time.
TEST(Calendar, DayNumberCountsUniversalTime) {
    EXPECT_FLOAT_EQ(SkyAt(2000, 0, 0.0f, 0.0f, 0, 0).GetDayNumber(), 1.0f);
    EXPECT_FLOAT_EQ(SkyAt(2000, 0, 5.0f, 5.0f, 0, 0).GetDayNumber(), 1.0f);
    EXPECT_FLOAT_EQ(SkyAt(2000, 0, 2.0f, -3.0f, 0, 0).GetDayNumber(), 1.0f + 5.0f / 24.0f);
    EXPECT_FLOAT_EQ(SkyAt(2000, 1, 2.0f, 5.0f, 0, 0).GetDayNumber(), 2.0f - 3.0f / 24.0f);
    EXPECT_FLOAT_EQ(SkyAt(2017, 232, 18.5f, 0.0f, 0, 0).GetDayNumber(), 6443.0f + 18.5f / 24.0f);
}

// Sidereal time from the standard epoch (2000-01-01 12:00 UT), held to a few hundredths of a
// degree decades away from it, where a single-precision product of days and degrees per day would
// be half a degree off.
TEST(SiderealTime, FollowsTheStandardEpochToHighPrecision) {
    struct Case {
        int year, day;
        float hour;
        double daysSinceEpoch; // from 2000-01-01 12:00 UT
    };
    const Case cases[] = {{2000, 0, 12.0f, 0.0},
                          {2050, 165, 3.0f, 18263.0 + 165.0 - 0.375},
                          {1950, 0, 21.0f, -18262.0 - 0.5 + 0.875},
                          {2017, 232, 18.4333f, 6441.5 + 18.4333 / 24.0}};
    for (const Case& c : cases) {
        const Sky sky = SkyAt(c.year, c.day, c.hour, 0.0f, 0, 0);
        const double degrees = std::fmod(280.46061837 + 360.98564736629 * c.daysSinceEpoch, 360.0);
        double difference = sky.GetSiderealTimeAtGreenwich() * kDegrees - (degrees < 0 ? degrees + 360 : degrees);
        difference -= 360.0 * std::round(difference / 360.0);
        EXPECT_NEAR(difference, 0.0, 0.02) << c.year << " day " << c.day;
    }
}

// The sun against the ephemeris, over a century of dates, places and time zones. The declination
// and the equation of time follow the moment in universal time (GetSolarDay); held for the whole
// local day they drifted to 1.62° near the equinoxes late in the evening of a far western time
// zone (already the next day in universal time). Now the worst case is about 1.35°.
TEST(Ephemeris, SunFollowsTheEphemeris) {
    double worst = 0.0;
    for (const EphemerisCase& c : EphemerisCases()) {
        Sky sky = SkyAt(c);
        float direction[3];
        DirectionToSun(sky, direction);
        const double error = AngleBetween(direction, c.sun);
        worst = std::max(worst, error);
        EXPECT_LE(error, 1.5) << c.name << " " << c.year << " day " << c.dayOfTheYear << " hour " << c.hourOfTheDay
                              << " zone " << c.timezone << " at " << c.latitudeDegrees << ", " << c.longitudeDegrees;
    }
    RecordProperty("worst_sun_error_degrees", std::to_string(worst));
}

// The moon's mean orbital elements leave out its periodic terms (about 2.5° at worst), and the
// ephemeris shows the moon as seen from the place (up to 1° of parallax); over 20,000 random
// cases the model stays within 3.2° in elevation and in direction. The whole direction is
// checked, not only the elevation, so that the moon also stands on the right side of the sky.
TEST(Ephemeris, MoonFollowsTheEphemeris) {
    double worstElevation = 0.0, worstDirection = 0.0;
    for (const EphemerisCase& c : EphemerisCases()) {
        const Sky sky = SkyAt(c);
        float direction[3];
        DirectionToMoon(sky, direction);
        const double elevationError = std::fabs(std::asin(direction[2]) - std::asin(c.moon[2])) * kDegrees;
        const double directionError = AngleBetween(direction, c.moon);
        worstElevation = std::max(worstElevation, elevationError);
        worstDirection = std::max(worstDirection, directionError);
        const auto where = [&] {
            return ::testing::Message() << c.name << " " << c.year << " day " << c.dayOfTheYear << " hour "
                                        << c.hourOfTheDay << " zone " << c.timezone;
        };
        EXPECT_LE(elevationError, 3.5) << where();
        EXPECT_LE(directionError, 3.5) << where();
    }
    RecordProperty("worst_moon_elevation_error_degrees", std::to_string(worstElevation));
    RecordProperty("worst_moon_direction_error_degrees", std::to_string(worstDirection));
}

// 2017-08-21 18:26 UT in Kentucky (local clock 13:26 at −5 hours): the total eclipse. The sun
// stands 64° high (a longitude counted the wrong way round puts it 40° below the horizon), and
// the moon covers it.
TEST(Ephemeris, MoonCoversTheSunAtTheEclipse) {
    const EphemerisCase& eclipse = NamedCase("eclipse 2017 Kentucky");
    Sky sky = SkyAt(eclipse);
    EXPECT_NEAR(sky.GetSunElevation() * kDegrees, 63.9, 1.0);
    float sun[3], moon[3];
    DirectionToSun(sky, sun);
    DirectionToMoon(sky, moon);
    EXPECT_LE(AngleBetween(sun, moon), 1.5);
}

// The moon depends on universal time: the same moment written in another time zone gives the
// same moon.
TEST(MoonPosition, DependsOnUniversalTimeOnly) {
    float a1, e1, a2, e2;
    SkyAt(2012, 100, 12.0f, 0.0f, 40.0f, 10.0f).GetMoonPosition(a1, e1);
    SkyAt(2012, 100, 17.5f, 5.5f, 40.0f, 10.0f).GetMoonPosition(a2, e2);
    EXPECT_NEAR(a1, a2, 2e-4f);
    EXPECT_NEAR(e1, e2, 2e-4f);
}

} // namespace
} // namespace velk::testing
