#pragma once

#include "graph/meta/PropertyDeclaration.h"
#include "sky/SkyInterface.h"
#include "sky/Texture2D4.h"
#include "sky/float4.h"

#include <array>

namespace velk::sky {

// The properties of the sky model. Definition properties describe the atmosphere (a document saves
// them); state properties are the date, clock time and place, which drive the sun and the moon.
// Units: km, radians, hours; scattering and absorption coefficients per km at sea-level density.
// clang-format off
#define VELK_SKY_PROPERTIES(CATEGORY, RANGED, PLAIN)                                                                     \
    RANGED(float, atmosphere_thickness, 542, Definition, 64.0f, 0.0f, 100.0f, NoHook, , "")                              \
    RANGED(float, Density, 547, Definition, 1.0f, 0.0f, 10.0f, NeedNewLookupTable, virtual,                              \
           "Density at sea level, proportional to default.")                                                             \
    RANGED(float, MieEccentricity, 552, Definition, 0.81f, -0.99f, 0.99f, NoHook, virtual,                               \
           "Eccentricity of Mie (haze) scattering.")                                                                     \
    RANGED(float, GroundHazeEccentricity, 557, Definition, 0.0f, -0.99f, 0.99f, NoHook, , "")                            \
    RANGED(float, MieWavelengthExponent, 562, Definition, -1.3f, -2.0f, 0.0f, NoHook, , "")                              \
    PLAIN(::velk::sky::float4, SunRadiance, 567, Definition, (::velk::sky::float4{26.7f, 27.8f, 30.0f, 0.0f}), NoHook,   \
          virtual, "")                                                                                                   \
    PLAIN(::velk::sky::float4, DefaultRayleigh, 572, Definition,                                                         \
          (::velk::sky::float4{0.00695f, 0.0118f, 0.0244f, 0.0f}), NoHook, virtual, "")                                  \
    PLAIN(::velk::sky::float4, Mie, 577, Definition, (::velk::sky::float4{0.0f, 0.0f, 0.0f, 0.0f}), NoHook, , "")        \
    RANGED(float, Haze, 582, Definition, 0.0f, 0.0f, 125.0f, ChangedHaze, virtual,                                       \
           "Haze, the level of non-gaseous particles in the atmosphere.")                                                \
    RANGED(float, LowLevelHaze, 587, Definition, 0.0f, 0.0f, 100.0f, NoHook, virtual, "")                                \
    RANGED(float, xxxxxxxxxxxxxxxxxx, 592, Definition, 0.0f, 0.0f, 25.0f, NoHook, , "")                                  \
    RANGED(int, Steps, 597, Definition, 6, 1, 50, NeedNewLookupTable, virtual, "")                                       \
    RANGED(float, OzoneLevel, 602, Definition, 0.01f, 0.005f, 0.04f, NoHook, virtual, "")                                \
    RANGED(float, OzoneLayerAltitude, 607, Definition, 22.0f, 0.0f, 120.0f, NoHook, virtual, "")                         \
    RANGED(float, Timezone, 612, Definition, 0.0f, -12.0f, 11.5f, NoHook, virtual,                                       \
           "Timezone in hours, +/- relative to GMT.")                                                                    \
    RANGED(float, PlanetRadius, 617, Definition, 6378.0f, 100.0f, 200000.0f, NeedNewLookupTable, virtual, "")            \
    PLAIN(::velk::sky::float4, Ozone, 622, Definition, (::velk::sky::float4{0.0f, 0.0f, 0.0f, 0.0f}), NoHook, virtual,   \
          "Ozone absorption coefficients")                                                                               \
    RANGED(int, DayOfTheYear, 629, State, 277, 0, 364, ChangedDayOfTheYear, , "")                                        \
    RANGED(float, HourOfTheDay, 634, State, 12.0f, 0.0f, 24.0f, ChangedHourOfTheDay, virtual, "")                        \
    RANGED(float, Latitude, 639, State, 0.92502373f, -1.57f, 1.57f, ChangedLatitude, , "")                               \
    RANGED(float, Longitude, 644, State, 0.0f, -3.14159f, 3.14159f, ChangedLongitude, , "")                              \
    PLAIN(int, Year, 649, State, 2007, UpdateSunPosition, , "")                                                          \
    PLAIN(bool, Ground, 651, NotStreamed, false, NoHook, virtual,                                                        \
          "Show a flat diffuse ground below the horizon, lit by the sun and the sky.")                                   \
    RANGED(float, GroundAlbedo, 653, NotStreamed, 0.25f, 0.0f, 1.0f, NoHook, ,                                           \
           "Share of the light falling on the ground that it reflects (0 to 1).")
// clang-format on

// The light falling on a horizontal surface at the ground below the viewer, per colour channel, in
// the model's units of irradiance (those of SunRadiance): the sun's direct light after the
// atmosphere, and the sky's light from the upper hemisphere weighted by the cosine of its angle.
struct GroundIrradiance {
    float4 sun;
    float4 sky;
};

// Photometric scale of the model: the default SunRadiance, whose luminance (Rec. 709 weights) is
// 27.73 units, stands for the sun's illuminance above the atmosphere, 128,000 lux. So one unit of
// irradiance is this many lux, and one unit of radiance (sky colour) this many cd/m².
inline constexpr float LuxPerUnit = 128000.0f / (0.2126f * 26.7f + 0.7152f * 27.8f + 0.0722f * 30.0f);
// Luminance of a linear RGB colour (Rec. 709 / sRGB primaries).
inline float Luminance(const float4& colour) { return 0.2126f * colour.x + 0.7152f * colour.y + 0.0722f * colour.z; }

// The physical sky: a spherical planet of radius PlanetRadius (km) with a layered atmosphere that
// scatters sunlight (Rayleigh by gas, Mie by haze) and absorbs it (ozone), lit by a sun placed by
// date, clock time, time zone and place. All single precision.
//
// Frame: positions are in the world's frame anchored at the ground point below the viewer, x east,
// y north, z up, in km; the planet's centre is at (0, 0, −R). The sun's light direction
// S = (sin A·cos E, cos A·cos E, −sin E) for sun azimuth A and elevation E; A counts from the south
// towards the west (from the noon sun north of the tropics), so the morning sun lies to the east.
//
// Use: construct, set or stream properties, call TimeStep (so that βR, βM, βO and S are current),
// then query. The first query that needs sunlight builds the 256 × 256 optical-depth lookup table;
// Density, Steps and PlanetRadius invalidate it.
class Sky : public SkyInterface {
    // Derived quantities, then the properties.
    float4 m_LightDirection{0.0f, 0.0f, -1.0f, 0.0f};      // S, from the sun towards the planet
    float4 m_RayleighCoefficients{0.0f, 0.0f, 0.0f, 0.0f}; // βR per km = DefaultRayleigh × Density
    float m_SunAzimuth = 0.0f;                             // A, radians from the noon sun
    float m_SunElevation = 0.0f;                           // E, radians above the horizon
    mutable Texture2D4 m_SkyLookupTable;
    mutable bool m_SkyLookupTableValid = false;
    mutable float m_SkyLookupTableThickness = 0.0f; // km spanned by the table's rows
    // The last ground irradiance and the inputs it was computed from.
    mutable GroundIrradiance m_GroundIrradiance{};
    mutable std::array<float, 21> m_GroundIrradianceInputs{};
    mutable bool m_GroundIrradianceValid = false;

    VELK_DECLARE_PROPERTIES(VELK_SKY_PROPERTIES)

public:
    // The lookup table: 256 altitudes (rows, 0 … atmosphere_thickness km) × 256 elevations
    // (columns, −π/2 … π/2).
    static constexpr int kLookupTableSize = 256;

    Sky();
    Sky(const Sky&) = default;
    Sky& operator=(const Sky&) = default;
    ~Sky() override = default;

    // --- SkyInterface ---
    unsigned GetAtmosphericChecksum() const override;
    float GetTimeInSeconds() const override;
    float4 GetColour(const float4& direction, const float4& colour, float altitude) override;
    float4 GetColourFromBlack(const float4& direction, float altitude) override;
    float4 GetColourLossFactor(const float4& a, const float4& b) override;
    float4 GetInscatterFactor(const float4& a, const float4& b, bool earth) override;
    float4 GetInscatter(const float4& a, const float4& b) override;
    float4 GetIsotropicColourLossFactor(const float4& position, float elevation, float maxDistance) override;
    float4 GetIsotropicInscatterFactor(const float4& position, float elevation, float maxDistance, bool earth) override;
    float4 GetIsotropicInscatter(const float4& position, float elevation, float maxDistance, bool earth) override;
    float GetOzoneAtAltitude(float altitude) const override;
    float4 GetLocalRadiance(float altitude) override;
    float4 GetRayleighCoefficients() override { return m_RayleighCoefficients; }
    float4 GetMieCoefficients() override { return m_Mie; }
    float4 GetDirectionToSun() override;
    float4 GetSunlightColour(const float4& position) override;
    float4 GetSunlightFactor(const float4& position) override;
    float GetDensityAtAltitude(float altitude) const override;
    float GetSunAzimuth() const override { return m_SunAzimuth; }
    float GetSunElevation() const override { return m_SunElevation; }
    void GetMoonPosition(float& azimuth, float& elevation) const override;
    float GetOpticalLength(float elevation, float altitude) const override;
    float GetOpticalLength(float elevation, float altitude, float& meanAltitude, float& distance) const override;
    float GetOzoneOpticalLength(float elevation, float altitude) const override;
    float4 GetGroundLight(const float4& direction, float altitude) override;

    // --- Ground ---
    // The light on the ground below the viewer (both parts whether or not the ground is shown),
    // computed again only when the sky or the sun has changed since the last call.
    GroundIrradiance GetGroundIrradiance() const;
    // The radiance of the ground: albedo / π × the irradiance on it; 0 while the ground is off.
    float4 GetGroundRadiance() const;

    // --- Atmosphere ---
    // Distance (km) from an altitude along an elevation to the top of the atmosphere, 64 km up;
    // negative when the top lies behind (a viewer above it looking up).
    float GetDistanceToSpace(float elevation, float altitude) const;
    // Distance (km) to the nearer crossing of the ground sphere; 0 below the ground, −1 for a ray
    // that misses it; negative when the crossing lies behind (looking up).
    float GetDistanceToEarth(float elevation, float altitude) const;
    // The phase-weighted scattering ratio (PR·βR + PM·βM) / (βR + βM) per channel for the cosine
    // of the scattering angle; w is 1, so multiplying by it leaves w alone.
    float4 GetBetaTotal(float cosTheta) const;
    // Advances the clock by `seconds` (the hour is not wrapped at 24) and refreshes the sun, βM, βO
    // and βR.
    void TimeStep(float seconds);
    // Sets the hour; when `day` is not negative also the time zone, latitude, longitude and day.
    void SetTimeAndPlace(float hour, int day, float timezone, float latitude, float longitude);
    // βM from Haze and MieWavelengthExponent (w kept), βO from OzoneLevel.
    void CalcMieCoefficients();
    // Builds the lookup table; Remake builds it only when it is invalid.
    void MakeSkyLookupTable() const;
    void RemakeSkyLookupTable() const;
    // Samples the lookup table at an elevation and altitude (km): the optical length to space, the
    // sun's visibility (0 … 1) and the ozone path length.
    void Lookup(float elevation, float altitude, float& opticalLength, float& visibility, float& ozoneLength) const;
    // The lookup table, built if needed. Texel (column j, row i): (optical length, sun visibility,
    // density ρ in kg/m³ with 0 on the last row, ozone length) at elevation (2j/255 − 1)·π/2 and
    // altitude atmosphere_thickness·i/255.
    const Texture2D4& GetSkyLookupTable() const;
    bool IsSkyLookupTableValid() const { return m_SkyLookupTableValid; }
    // How much of the sun's disc shows at an elevation seen from an altitude (km) on a planet of the
    // given radius: 0 more than 0.0218 rad below the local horizon, 1 as far above it, linear
    // between.
    static float GetSunVisibility(float elevation, float altitude, float planetRadius);

    // --- Sun ---
    // Recomputes A, E and S from the current date, time, time zone and place.
    void UpdateSunPosition();
    // The sun for this sky's day at a local clock hour, latitude, longitude (east positive) and
    // time zone (hours, east positive).
    void GetSunPosition(float& azimuth, float& elevation, float hour, float latitude, float longitude,
                        float timezone) const;
    // The sun's horizon position from latitude, declination and solar time (hours; 12 is noon).
    static void GetSunPosition(float& azimuth, float& elevation, float latitude, float declination, float solarTime);
    // Local solar time (hours) from the clock hour, the time-zone angle (radians, see
    // GetTimezoneAngle), the longitude (east positive) and the day of the year (see GetSolarDay).
    static void GetSolarTime(float& solarTime, float hour, float timezoneAngle, float longitude, float day);
    // The solar declination (radians) on a day of the year (0 = 1 January; fractional, see
    // GetSolarDay).
    static float GetSolarDeclination(float day);
    // The day of the year, with its fraction, at which the declination and the equation of time
    // are taken: day + (hour mod 24 − timezone)/24 − 0.5, the universal time counted from noon of
    // the day. Following the moment rather than holding the whole local day's value keeps the sun
    // within 1.4° of an accurate ephemeris late in the evening of western time zones.
    static float GetSolarDay(int day, float hour, float timezone);
    // A time zone in hours as an angle in [0, 2π): −5 hours and +19 hours give the same angle.
    static float GetTimezoneAngle(float timezone);

    // --- Calendar and moon ---
    static bool IsLeapYear(int year);
    // Month (1–12) and day of the month (counted from 0) of DayOfTheYear in Year.
    void GetDate(int& month, int& dayOfMonth) const;
    // Days since 1999-12-31 0:00 universal time, with the time of day as a fraction.
    float GetDayNumber() const;
    // Sidereal time (radians) at Greenwich in [0, 2π), and at this sky's longitude.
    float GetSiderealTimeAtGreenwich() const;
    float GetLocalSiderealTime() const;
    // Horizon position of a body at a declination and right ascension (radians), for this sky's
    // time and place, in the form GetMoonPosition returns (DirectionFromMoonAngles turns it into
    // the direction to the body in the frame of GetDirectionToSun).
    void AscensionDeclinationToAzimuthElevation(float declination, float rightAscension, float& azimuth,
                                                float& elevation) const;

private:
    // The sky colour of a ray that meets the ground toGround km away, d a unit vector.
    float4 GetColourAboveGround(const float4& d, const float4& colour, float altitude, float toGround);
    // The single-scattering march over the first length km of the ray along the unit vector d, with
    // `colour` the light from beyond its end.
    float4 MarchColour(const float4& d, const float4& colour, float altitude, float length) const;
    // e^(−τ) per channel of the air (and ozone) over the first length km of that ray, taken at the
    // samples MarchColour takes, so that it dims light from beyond as MarchColour does.
    float4 MarchTransmittance(const float4& d, float altitude, float length) const;
    // What the ground irradiance depends on.
    std::array<float, 21> GroundIrradianceInputs() const;
    void NeedNewLookupTable() { m_SkyLookupTableValid = false; }
    // Hooks that derive quantities from a property clamp it first, so the derived quantities always
    // agree with the stored value.
    void ChangedHaze();
    void ChangedDayOfTheYear();
    void ChangedHourOfTheDay();
    void ChangedLatitude();
    void ChangedLongitude();

    // Whole days and the day fraction in [0, 1) of the day number, kept apart so that the
    // sidereal time keeps its precision in single precision.
    void GetDayNumberParts(long long& wholeDays, float& dayFraction) const;
    // Altitude (km) of a local-frame position above the planet's surface.
    float AltitudeOf(const float4& position) const;
    // Sunlight arriving at a position (GetSunlightColour, which the interface declares non-const).
    float4 SunlightAt(const float4& position) const;
    // Optical depth βt·OL + βO·OZ of the sunlight's path to a position at a known altitude (km),
    // per channel, and the sun's visibility there.
    float4 SunlightOpticalDepth(const float4& position, float altitude, float& visibility) const;
    // The single-scattering in-scatter march shared by the segment and ray forms.
    template <class SampleAt> float4 MarchInscatter(float length, SampleAt sampleAt) const;
};

} // namespace velk::sky
