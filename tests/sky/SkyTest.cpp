// The sky model's properties: defaults, setters, derived coefficients, streams and the checksum.

#include "sky/Sky.h"

#include "graph/exporttable/ExportTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>

namespace velk::testing {
namespace {

using sky::float4;
using sky::Sky;
using sky::SkyInterface;

// Compares all four lanes, w included; a tolerance of 0 demands exact equality.
void ExpectNear4(const float4& actual, const float4& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

TEST(Sky, ConstructionLeavesEveryDerivedQuantityCurrent) {
    Sky sky;
    // βM for Haze 0: a = 0.00022, times 0.1 and the wavelength ratios to the power −1.3.
    const float a = 0.04608f - 0.04586f;
    const float4 mie = sky.GetMieCoefficients();
    EXPECT_NEAR(mie.x, a * 0.1f * std::pow(0.65f, -1.3f), 1e-9f);
    EXPECT_NEAR(mie.y, a * 0.1f * std::pow(0.51f, -1.3f), 1e-9f);
    EXPECT_NEAR(mie.z, a * 0.1f * std::pow(0.475f, -1.3f), 1e-9f);
    // Ozone coefficients are already in place straight after construction.
    ExpectNear4(sky.GetOzone(), float4{0.006f, 0.004f, 0.001f, 0.0f}, 1e-9f);
    // At the default density, βR equals DefaultRayleigh exactly.
    ExpectNear4(sky.GetRayleighCoefficients(), sky.GetDefaultRayleigh(), 0.0f);
    // Construction leaves the table unbuilt; RemakeSkyLookupTable or GetLocalRadiance builds it.
    EXPECT_FALSE(sky.IsSkyLookupTableValid());
    EXPECT_EQ(sky.GetYear(), 2007);
    EXPECT_EQ(sky.GetDayOfTheYear(), 277);
    // 0.92502373 radians is 53° north.
    EXPECT_FLOAT_EQ(sky.GetLatitude(), 0.92502373f);
}

TEST(Sky, FlatMieWavelengthExponentGivesGreyHaze) {
    Sky sky;
    sky.SetMieWavelengthExponent(0.0f);
    sky.SetHaze(10.0f);
    // With exponent 0, all three channels equal the value for the 0.51 ratio; 11 × 0.04608 −
    // 0.04586 is the Haze 10 term.
    const float expected = (11.0f * 0.04608f - 0.04586f) * 0.01f * std::pow(0.51f, -1.3f);
    const float4 mie = sky.GetMieCoefficients();
    EXPECT_FLOAT_EQ(mie.x, expected);
    EXPECT_FLOAT_EQ(mie.y, expected);
    EXPECT_FLOAT_EQ(mie.z, expected);
}

// Setters store, run their side effect and clamp; side effects that derive quantities see the
// clamped value, so nothing derived ever disagrees with what the property holds.
TEST(Sky, SettersClampAndKeepDerivedQuantitiesConsistent) {
    Sky sky;
    // Steps is held to 1..50.
    sky.SetSteps(0);
    EXPECT_EQ(sky.GetSteps(), 1);
    sky.SetSteps(60);
    EXPECT_EQ(sky.GetSteps(), 50);
    sky.SetDensity(11.0f);
    EXPECT_EQ(sky.GetDensity(), 10.0f);
    // The day clamps to 364 instead of running on into the next year.
    sky.SetDayOfTheYear(400);
    EXPECT_EQ(sky.GetDayOfTheYear(), 364);
    // The time zone stops at −12.
    sky.SetTimezone(-13.0f);
    EXPECT_EQ(sky.GetTimezone(), -12.0f);
    // The eccentricity stops at −0.99.
    sky.SetMieEccentricity(-1.0f);
    EXPECT_EQ(sky.GetMieEccentricity(), -0.99f);

    Sky hazy, atLimit;
    hazy.SetHaze(200.0f);
    atLimit.SetHaze(125.0f);
    EXPECT_EQ(hazy.GetHaze(), 125.0f);
    // Exact equality shows that βM was derived from the clamped 125 and not from 200.
    ExpectNear4(hazy.GetMieCoefficients(), atLimit.GetMieCoefficients(), 0.0f);

    Sky polar, atPole;
    polar.SetLatitude(2.0f);
    atPole.SetLatitude(1.57f);
    EXPECT_EQ(polar.GetLatitude(), 1.57f);
    // The sun elevation likewise comes from the clamped 1.57.
    EXPECT_EQ(polar.GetSunElevation(), atPole.GetSunElevation());
}

// The lookup table depends on Density, Steps and PlanetRadius only. (One step per march keeps
// the rebuilds cheap.)
TEST(Sky, LookupTableIsRebuiltWhenItsInputsChange) {
    Sky sky;
    sky.SetSteps(1);
    // The table is rebuilt before each change, so each loss of validity is due to that change
    // alone; SetSteps(0) clamps to 1, the value already held, and still invalidates the table.
    const std::function<void(Sky&)> changes[] = {
        [](Sky& s) { s.SetDensity(2.0f); },
        [](Sky& s) { s.SetSteps(0); },
        [](Sky& s) { s.SetPlanetRadius(3000.0f); },
    };
    for (const auto& change : changes) {
        sky.RemakeSkyLookupTable();
        ASSERT_TRUE(sky.IsSkyLookupTableValid());
        change(sky);
        EXPECT_FALSE(sky.IsSkyLookupTableValid());
    }
    // GetLocalRadiance rebuilds an invalid table on demand.
    sky.GetLocalRadiance(0.0f);
    EXPECT_TRUE(sky.IsSkyLookupTableValid());
    // Haze, the hour, the ozone level and a time step all leave the table valid.
    sky.SetHaze(50.0f);
    sky.SetHourOfTheDay(7.0f);
    sky.SetOzoneLevel(0.03f);
    sky.TimeStep(10.0f);
    EXPECT_TRUE(sky.IsSkyLookupTableValid());
}

TEST(Sky, DerivedPropertiesLastOnlyUntilTheNextTimeStep) {
    Sky sky;
    const float4 mie = sky.GetMie();
    const float4 ozone = sky.GetOzone();
    // Mie and Ozone can be set directly, and the next line shows the set value holding until a
    // step.
    sky.SetMie(float4{1, 2, 3, 0});
    sky.SetOzone(float4{4, 5, 6, 0});
    EXPECT_EQ(sky.GetMie().y, 2.0f);
    // Even a zero-length step recomputes both from the other properties and discards the values
    // that were set.
    sky.TimeStep(0.0f);
    ExpectNear4(sky.GetMie(), mie, 0.0f);
    ExpectNear4(sky.GetOzone(), ozone, 0.0f);
}

TEST(Sky, TimezoneTakesEffectAtTheNextTimeStep) {
    Sky sky;
    const float elevation = sky.GetSunElevation();
    // Changing the time zone alone does not move the sun.
    sky.SetTimezone(3.0f);
    EXPECT_EQ(sky.GetSunElevation(), elevation);
    sky.TimeStep(0.0f);
    EXPECT_LT(sky.GetSunElevation(), elevation - 0.05f); // 9:00 solar time: lower
}

TEST(Sky, TimeStepsRunTheClockPastMidnight) {
    Sky sky;
    const float start = sky.GetTimeInSeconds();
    // (277 × 24 + 12) × 3600 = 23,976,000 seconds, which is day 277 at 12:00.
    EXPECT_FLOAT_EQ(start, (277.0f * 24.0f + 12.0f) * 3600.0f);
    for (int i = 0; i < 15; ++i)
        sky.TimeStep(3600.0f);
    // Fifteen hourly steps take 12 to 27: the hour is not wrapped, and the day stays at 277.
    EXPECT_FLOAT_EQ(sky.GetHourOfTheDay(), 27.0f);
    EXPECT_EQ(sky.GetDayOfTheYear(), 277);
    EXPECT_FLOAT_EQ(sky.GetTimeInSeconds(), start + 15.0f * 3600.0f);
}

TEST(Sky, SetTimeAndPlaceWithoutADayChangesOnlyTheHour) {
    Sky sky;
    // Day −1 applies only the hour; timezone and latitude keep their defaults.
    sky.SetTimeAndPlace(8.0f, -1, 5.0f, 0.1f, 0.2f);
    EXPECT_EQ(sky.GetHourOfTheDay(), 8.0f);
    EXPECT_EQ(sky.GetTimezone(), 0.0f);
    EXPECT_EQ(sky.GetLatitude(), 0.92502373f);
    // With a real day, here 100, the time zone and the place are taken as well.
    sky.SetTimeAndPlace(8.0f, 100, 5.0f, 0.1f, 0.2f);
    EXPECT_EQ(sky.GetDayOfTheYear(), 100);
    EXPECT_EQ(sky.GetTimezone(), 5.0f);
    EXPECT_EQ(sky.GetLongitude(), 0.2f);
}

// A sky that differs from the default in every streamed property.
void SetDistinctValues(Sky& sky) {
    sky.Setatmosphere_thickness(50.0f);
    sky.SetDensity(1.5f);
    sky.SetMieEccentricity(0.7f);
    sky.SetGroundHazeEccentricity(0.2f);
    sky.SetMieWavelengthExponent(-1.0f);
    sky.SetSunRadiance(float4{20, 21, 22, 1});
    sky.SetDefaultRayleigh(float4{0.007f, 0.012f, 0.025f, 0.5f});
    // Mie and Ozone are set directly and no step follows, so the streams carry these values and
    // not derived ones.
    sky.SetMie(float4{0.1f, 0.2f, 0.3f, 0.4f});
    sky.SetHaze(3.0f);
    sky.SetLowLevelHaze(4.0f);
    sky.Setxxxxxxxxxxxxxxxxxx(5.0f);
    sky.SetSteps(12);
    sky.SetOzoneLevel(0.02f);
    sky.SetOzoneLayerAltitude(25.0f);
    sky.SetTimezone(-3.5f);
    sky.SetPlanetRadius(3390.0f);
    sky.SetOzone(float4{0.5f, 0.6f, 0.7f, 0.8f});
    sky.SetDayOfTheYear(31);
    sky.SetHourOfTheDay(6.5f);
    sky.SetLatitude(-0.5f);
    sky.SetLongitude(2.0f);
    // Day, hour, latitude, longitude and year are the five state values.
    sky.SetYear(1969);
}

// Just the sky's definition bytes, with no node header, so offsets count from the first property.
std::string DefinitionOf(const Sky& sky) {
    std::ostringstream stream;
    sky.StreamOutAutoPropertiesDefinition(stream);
    return stream.str();
}

// Just the five state values.
std::string StateOf(const Sky& sky) {
    std::ostringstream stream;
    sky.StreamOutAutoPropertiesState(stream);
    return stream.str();
}

TEST(Sky, StreamsCarryEveryPropertyInTheirFixedSizes) {
    Sky original;
    SetDistinctValues(original);
    const std::string definition = DefinitionOf(original);
    const std::string state = StateOf(original);
    // 116 = 13 four-byte values and 4 float4 values, in reflection order; the state is 5 × 4 = 20.
    EXPECT_EQ(definition.size(), 116u);
    EXPECT_EQ(state.size(), 20u);

    Sky copy;
    std::istringstream definitionStream(definition), stateStream(state);
    copy.StreamInAutoPropertiesDefinition(definitionStream);
    copy.StreamInAutoPropertiesState(stateStream);
    EXPECT_EQ(DefinitionOf(copy), definition);
    EXPECT_EQ(StateOf(copy), state);
    // Exact sun equality shows that reading the state recomputes the sun position.
    EXPECT_EQ(copy.GetSunAzimuth(), original.GetSunAzimuth());
    EXPECT_EQ(copy.GetSunElevation(), original.GetSunElevation());
}

TEST(Sky, OutOfRangeStreamValuesComeBackClamped) {
    Sky sky;
    sky.SetSteps(60); // stored as 50
    std::string definition = DefinitionOf(sky);
    const int steps = 70; // the Steps field: 11 fields (3 of them float4) before it
    // 4 × 8 + 16 × 3 = 80 bytes into the definition.
    std::memcpy(definition.data() + 4 * 8 + 16 * 3, &steps, 4);
    Sky read;
    std::istringstream stream(definition);
    read.StreamInAutoPropertiesDefinition(stream);
    // Reading clamps 70 to 50, just as the setter does.
    EXPECT_EQ(read.GetSteps(), 50);
}

// The checksum follows the inputs of the sky's textures, not the time of day or the planet.
TEST(Sky, ChecksumFollowsItsInputsOnly) {
    struct Case {
        const char* change;
        std::function<void(Sky&)> apply;
        bool changesChecksum;
    };
    // Latitude, density, steps, ozone level, ground haze eccentricity, low-level haze and sun
    // radiance move the checksum; planet radius, time zone, a one-hour step and ozone layer
    // altitude do not.
    const Case cases[] = {
        {"Haze", [](Sky& s) { s.SetHaze(10.0f); }, true},
        {"Latitude", [](Sky& s) { s.SetLatitude(0.1f); }, true},
        {"Density", [](Sky& s) { s.SetDensity(2.0f); }, true},
        {"Steps", [](Sky& s) { s.SetSteps(7); }, true},
        {"OzoneLevel", [](Sky& s) { s.SetOzoneLevel(0.02f); }, true},
        {"GroundHazeEccentricity", [](Sky& s) { s.SetGroundHazeEccentricity(0.5f); }, true},
        {"LowLevelHaze", [](Sky& s) { s.SetLowLevelHaze(1.0f); }, true},
        {"SunRadiance",
         [](Sky& s) {
             s.SetSunRadiance(float4{1, 27.8f, 30, 0});
         },
         true},
        {"PlanetRadius", [](Sky& s) { s.SetPlanetRadius(3000.0f); }, false},
        {"Timezone", [](Sky& s) { s.SetTimezone(5.0f); }, false},
        {"HourOfTheDay", [](Sky& s) { s.TimeStep(3600.0f); }, false},
        {"OzoneLayerAltitude", [](Sky& s) { s.SetOzoneLayerAltitude(30.0f); }, false},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh default Sky, so only the one change differs from the
        // baseline.
        Sky sky;
        const unsigned before = sky.GetAtmosphericChecksum();
        c.apply(sky);
        // The streamed name picks out the failing case.
        EXPECT_EQ(sky.GetAtmosphericChecksum() != before, c.changesChecksum) << c.change;
    }
}

TEST(Sky, CopiesAreIndependentAndKeepTheirTable) {
    Sky original;
    original.SetHaze(20.0f);
    original.RemakeSkyLookupTable();
    // The copy is taken after the table is built, so the built table carries over.
    Sky copy(original);
    EXPECT_TRUE(copy.IsSkyLookupTableValid());
    // Different texel pointers show that the copy holds its own table storage.
    EXPECT_NE(copy.GetSkyLookupTable().GetTexels(), original.GetSkyLookupTable().GetTexels());
    original.SetHaze(0.0f);
    // Changing the original's haze leaves the copy untouched.
    EXPECT_EQ(copy.GetHaze(), 20.0f);
    const float4 up{0, 0, 1, 0};
    const float4 a = copy.GetColourFromBlack(up, 0.0f);
    // A temporary copy of the copy gives an identical colour for straight up with the same second
    // argument.
    const float4 b = Sky(copy).GetColourFromBlack(up, 0.0f);
    ExpectNear4(a, b, 0.0f);
}

// The interface and the class carry their own help texts; reflection finds the class's
// properties in ordinal order.
TEST(Sky, DescribesItsPropertiesToReflection) {
    EXPECT_STREQ(SkyInterface::GetInfoForDensity(),
                 "Ratio of density at sea-level to earth standard sea-level density");
    // Sky's own text for Density replaces the interface's; for SunRadiance Sky's text is empty.
    EXPECT_STREQ(Sky::GetInfoForDensity(), "Density at sea level, proportional to default.");
    EXPECT_STREQ(SkyInterface::GetInfoForSunRadiance(), "RGB radiance of the sun in space.");
    EXPECT_STREQ(Sky::GetInfoForSunRadiance(), "");

    const auto* entry = graph::exporttable::ExportTable::GetSingletonInstance().GetClass("velk::sky::Sky");
    ASSERT_NE(entry, nullptr);
    std::string names;
    // Entries with ordinal 0 are skipped; the rest come out in ordinal order.
    for (const auto* property : entry->orderedProperties)
        if (property->Ordinal() != 0)
            names += property->name + " ";
    // Ground and GroundAlbedo come after Year but lie outside both streams, since the 116 and 20
    // bytes are used up by the properties before them.
    EXPECT_EQ(names, "atmosphere_thickness Density MieEccentricity GroundHazeEccentricity MieWavelengthExponent "
                     "SunRadiance DefaultRayleigh Mie Haze LowLevelHaze xxxxxxxxxxxxxxxxxx Steps OzoneLevel "
                     "OzoneLayerAltitude Timezone PlanetRadius Ozone DayOfTheYear HourOfTheDay Latitude Longitude "
                     "Year Ground GroundAlbedo ");
}

} // namespace
} // namespace velk::testing
