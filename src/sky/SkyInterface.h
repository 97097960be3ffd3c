#pragma once

#include "sky/float4.h"

#include <cmath>

namespace velk::sky {

// The abstract sky model, as the renderer and the sky texture generators see it. Units:
// kilometres, radians, hours; positions are float4 in the model's local frame, which is the
// world's: anchored at the ground point below the viewer, x east, y north, z up, the planet's
// centre at (0, 0, −R); directions are unit float4 in that frame. At northern mid-latitudes the
// noon sun lies to the south (−y), the morning sun to the east (+x).
//
// The virtual operations are listed in their fixed slot order; velk::sky::Sky implements them.
// The direction to a body the sun's angles place: azimuth A from the south towards the west (so
// from the noon sun north of the tropics), elevation E above the horizon.
inline float4 DirectionFromSunAngles(float azimuth, float elevation) {
    const float c = std::cos(elevation);
    return {-std::sin(azimuth) * c, -std::cos(azimuth) * c, std::sin(elevation), 0.0f};
}

// The direction to the moon from the angles GetMoonPosition gives: its azimuth a counts from the
// south towards the east.
inline float4 DirectionFromMoonAngles(float azimuth, float elevation) {
    const float c = std::cos(elevation);
    return {std::sin(azimuth) * c, -std::cos(azimuth) * c, std::sin(elevation), 0.0f};
}

class SkyInterface {
public:
    // Slots 0–25: the properties the interface carries, getter before setter.
    virtual float GetHourOfTheDay() const = 0;
    virtual void SetHourOfTheDay(float hours) = 0;
    virtual float GetDensity() const = 0;
    virtual void SetDensity(float ratio) = 0;
    virtual float GetMieEccentricity() const = 0;
    virtual void SetMieEccentricity(float eccentricity) = 0;
    virtual const float4& GetSunRadiance() const = 0;
    virtual void SetSunRadiance(const float4& radiance) = 0;
    virtual const float4& GetDefaultRayleigh() const = 0;
    virtual void SetDefaultRayleigh(const float4& perKm) = 0;
    virtual float GetHaze() const = 0;
    virtual void SetHaze(float haze) = 0;
    virtual float GetLowLevelHaze() const = 0;
    virtual void SetLowLevelHaze(float haze) = 0;
    virtual int GetSteps() const = 0;
    virtual void SetSteps(int steps) = 0;
    virtual float GetOzoneLevel() const = 0;
    virtual void SetOzoneLevel(float level) = 0;
    virtual float GetOzoneLayerAltitude() const = 0;
    virtual void SetOzoneLayerAltitude(float km) = 0;
    virtual float GetPlanetRadius() const = 0;
    virtual void SetPlanetRadius(float km) = 0;
    virtual float GetTimezone() const = 0;
    virtual void SetTimezone(float hours) = 0;
    virtual const float4& GetOzone() const = 0;
    virtual void SetOzone(const float4& perKm) = 0;

    // Slot 26: a change detector over the inputs that alter the sky's textures.
    virtual unsigned GetAtmosphericChecksum() const = 0;
    // Slot 27: (DayOfTheYear × 24 + HourOfTheDay) × 3600.
    virtual float GetTimeInSeconds() const = 0;

    // Slots 28–29: the sky colour seen along a direction from an altitude (km), added to the
    // light `colour` that arrives from beyond the atmosphere along that ray.
    virtual float4 GetColour(const float4& direction, const float4& colour, float altitude) = 0;
    virtual float4 GetColourFromBlack(const float4& direction, float altitude) = 0;

    // Slots 30–32: transmittance and in-scattered light over the segment from position a to b.
    virtual float4 GetColourLossFactor(const float4& a, const float4& b) = 0;
    virtual float4 GetInscatterFactor(const float4& a, const float4& b, bool earth) = 0;
    virtual float4 GetInscatter(const float4& a, const float4& b) = 0;

    // Slots 33–35: the same along a ray from a position at an elevation, at most maxDistance km.
    virtual float4 GetIsotropicColourLossFactor(const float4& position, float elevation, float maxDistance) = 0;
    virtual float4 GetIsotropicInscatterFactor(const float4& position, float elevation, float maxDistance,
                                               bool earth) = 0;
    virtual float4 GetIsotropicInscatter(const float4& position, float elevation, float maxDistance, bool earth) = 0;

    // Slot 36: relative ozone density at an altitude (km).
    virtual float GetOzoneAtAltitude(float altitude) const = 0;
    // Slot 37: sunlight arriving at the altitude (km) straight above the origin.
    virtual float4 GetLocalRadiance(float altitude) = 0;
    // Slots 38–40: βR and βM (per km at sea-level density) and the unit direction to the sun.
    virtual float4 GetRayleighCoefficients() = 0;
    virtual float4 GetMieCoefficients() = 0;
    virtual float4 GetDirectionToSun() = 0;
    // Slots 41–42: sunlight arriving at a position, with and without the sun's radiance.
    virtual float4 GetSunlightColour(const float4& position) = 0;
    virtual float4 GetSunlightFactor(const float4& position) = 0;
    // Slot 43: air density (kg/m³) at an altitude (km).
    virtual float GetDensityAtAltitude(float altitude) const = 0;
    // Slots 44–46: where the sun and the moon stand (radians).
    virtual float GetSunAzimuth() const = 0;
    virtual float GetSunElevation() const = 0;
    virtual void GetMoonPosition(float& azimuth, float& elevation) const = 0;
    // Slots 47–49: relative air mass to space (km of sea-level-density air) from an altitude (km)
    // at an elevation, and the ozone path integral to the top of the ozone absorption.
    virtual float GetOpticalLength(float elevation, float altitude) const = 0;
    virtual float GetOpticalLength(float elevation, float altitude, float& meanAltitude, float& distance) const = 0;
    virtual float GetOzoneOpticalLength(float elevation, float altitude) const = 0;
    // Slot 50: the light a diffuse ground reflects towards the eye at an altitude (km) along a
    // direction, dimmed by the air between; 0 while the ground is off and for rays that miss it.
    virtual float4 GetGroundLight(const float4& direction, float altitude) = 0;
    // Slot 51: whether a ground shows below the horizon.
    virtual bool GetGround() const = 0;

    virtual ~SkyInterface() = default;

    // Help texts of the properties the interface carries.
    static const char* GetInfoForDensity() {
        return "Ratio of density at sea-level to earth standard sea-level density";
    }
    static const char* GetInfoForMieEccentricity() { return "Eccentricity of Mie (haze) scattering in the sky."; }
    static const char* GetInfoForSunRadiance() { return "RGB radiance of the sun in space."; }
    static const char* GetInfoForDefaultRayleigh() { return "Rayleigh scattering at sea-level."; }
    static const char* GetInfoForHaze() { return "Haze, the level of non-gaseous particles in the atmosphere."; }
    static const char* GetInfoForLowLevelHaze() { return "Haze at sea-level."; }
    static const char* GetInfoForSteps() { return "Number of iterations in colour calculations."; }
    static const char* GetInfoForOzoneLevel() { return "Amount of Ozone in the atmosphere."; }
    static const char* GetInfoForOzoneLayerAltitude() { return "Altitude in km of the Ozone layer."; }
    static const char* GetInfoForTimezone() { return "Timezone relative to GMT"; }
    static const char* GetInfoForPlanetRadius() { return "Radius of the planet, default 6378 km (Earth)"; }
    static const char* GetInfoForOzone() { return "Ozone absorption coefficients"; }
    static const char* GetInfoForHourOfTheDay() { return "Time of day in floating-point hours."; }
};

} // namespace velk::sky
