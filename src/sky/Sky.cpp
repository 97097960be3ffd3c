#include "sky/Sky.h"

#include "graph/exporttable/Publication.h"
#include "math/Angles.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace velk::sky {

namespace {

using math::FourPi;
using math::Pi;
using math::TwoPi;

// The atmosphere's fixed shape (km).
constexpr float kTopOfAtmosphereKm = 64.0f;
constexpr float kTopOfOzoneKm = 64.0f;
constexpr float kOzoneLayerWidthKm = 10.0f;
constexpr float kOzoneBackgroundFraction = 0.1f;
// Haze scattering is given at these wavelengths (nm) for red, green and blue.
constexpr float kMieWavelengthsNm[3] = {650.0f, 510.0f, 475.0f};
// Standard sea-level air density (kg/m³); optical lengths count km of air at this density.
constexpr float kSeaLevelDensity = 1.225f;

// The standard atmosphere behind the density profile: the gas constant (J/(kmol·K)), gravity (m/s²),
// the molar mass of air (kg/kmol), temperatures (K) at sea level and at the tropopause, and the
// temperature gradients (K/m) of the troposphere (0–11 km) and the lower stratosphere (20–32 km).
constexpr float kGasConstant = 8314.32f;
constexpr float kGravity = 9.80665f;
constexpr float kMolarMass = 28.9644f;
constexpr float kSeaLevelTemperature = 288.15f;
constexpr float kTropopauseTemperature = 216.65f;
constexpr float kTroposphereLapse = -0.0065f;
constexpr float kStratosphereLapse = 0.001f;

// Sunlight fades in linearly over ±0.0218 rad (1.25°) around the horizon of the point it reaches.
constexpr float kSunFadeHalfWidth = 0.021814346f;
constexpr float kSunFadeWidth = 0.043628693f;

// Phase functions: Rayleigh 3/(16π); Mie divides by 4π.
constexpr float kRayleighPhase = 0.0596831f;
constexpr float kMiePhaseDenominator = 12.566370964f;
// Reflectance of the planet's surface, taken as calm water, looked at straight down: Schlick's
// approximation rises from it to 1 at grazing incidence.
constexpr float kGroundReflectanceAtNormalIncidence = 0.02f;

float Clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }
float ClampUnit(float x) { return std::clamp(x, -1.0f, 1.0f); }

// x reduced into [0, period).
float Wrap(float x, float period) {
    x = std::fmod(x, period);
    return x < 0.0f ? x + period : x;
}

// Density of a layer with a linear temperature gradient, relative to the layer's base: the
// hydrostatic power law (T0 / (T0 + lapse·Δh))^(g0·M/(R*·lapse) + 1), Δh in metres above the base.
float PowerLawLayer(float baseTemperature, float lapse, float metresAboveBase) {
    const float exponent = kGravity * kMolarMass / (kGasConstant * lapse) + 1.0f;
    const float ratio = std::pow(baseTemperature / (baseTemperature + lapse * metresAboveBase), exponent);
    return std::max(ratio, 0.0f);
}

// The layer bases of the standard profile (kg/m³), each the value its lower layer reaches there.
struct LayerBases {
    float at11Km;
    float at20Km;
};

const LayerBases& StandardLayerBases() {
    static const LayerBases bases = [] {
        LayerBases b;
        b.at11Km = kSeaLevelDensity * PowerLawLayer(kSeaLevelTemperature, kTroposphereLapse, 11000.0f);
        b.at20Km = b.at11Km * std::exp(-kGravity * kMolarMass * 9000.0f / (kGasConstant * kTropopauseTemperature));
        return b;
    }();
    return bases;
}

// Air density (kg/m³) of the standard atmosphere at an altitude (km): constant below the ground,
// a power law to 11 km, isothermal (exponential) to 20 km, a power law to 32 km, none above.
float StandardDensity(float altitudeKm) {
    if (altitudeKm < 0.0f)
        return kSeaLevelDensity;
    const float metres = 1000.0f * altitudeKm;
    if (altitudeKm <= 11.0f)
        return kSeaLevelDensity * PowerLawLayer(kSeaLevelTemperature, kTroposphereLapse, metres);
    const LayerBases& bases = StandardLayerBases();
    if (altitudeKm <= 20.0f)
        return bases.at11Km *
               std::exp(-kGravity * kMolarMass * (metres - 11000.0f) / (kGasConstant * kTropopauseTemperature));
    if (altitudeKm <= 32.0f)
        return bases.at20Km * PowerLawLayer(kTropopauseTemperature, kStratosphereLapse, metres - 20000.0f);
    return 0.0f;
}

// Distance (km) along a ray from altitude h at sin(elevation) to the sphere `top` km above the
// ground: the far root of |r0 + s·D| = R + top. Both forms avoid subtracting squares of radii
// (≈ 4e7 km², where a float step is 4 km²): (R + top)² − r0² is written (top − h)(2R + top + h),
// and for rays that rise the root is taken in its division form.
float DistanceToShell(float planetRadius, float h, float sinElevation, float top) {
    const float r0 = planetRadius + h;
    const float b = r0 * sinElevation;
    const float outside = (top - h) * (2.0f * planetRadius + top + h);
    const float root = std::sqrt(std::max(b * b + outside, 0.0f));
    if (b > 0.0f)
        return outside / (b + root);
    return root - b;
}

// Altitude (km) at distance s along a ray from altitude h at sin(elevation): r − R with
// r² = r0² + s² + 2·r0·s·sin e, written as (r² − R²)/(r + R) to keep metres of precision.
float AltitudeAlongRay(float planetRadius, float h, float sinElevation, float s) {
    const float r0 = planetRadius + h;
    const float excess = h * (2.0f * planetRadius + h) + s * (s + 2.0f * r0 * sinElevation);
    const float r = std::sqrt(std::max(planetRadius * planetRadius + excess, 0.0f));
    return excess / (r + planetRadius);
}

// e^(−β·airMass) per colour channel; w is 1.
float4 Transmittance(const float4& beta, float airMass) {
    return {std::exp(-beta.x * airMass), std::exp(-beta.y * airMass), std::exp(-beta.z * airMass), 1.0f};
}

// exp(−x²), which is 0 in single precision once x² passes 87 (the smallest normal float); saying
// so spares the library's slow underflow path.
float Gaussian(float x) {
    const float square = x * x;
    return square < 87.0f ? std::exp(-square) : 0.0f;
}

// One sample of an in-scatter march: where the sunlight is taken, and the altitudes (km) of the
// air sample and of that point.
struct InscatterSample {
    float4 position;
    float altitude;
    float sunAltitude;
};

} // namespace

// --- Construction and derived quantities ---

Sky::Sky() {
    SetHaze(0.0f);
    SetTimeAndPlace(12.0f, 277, 0.0f, 0.92502373f, 0.0f);
    TimeStep(0.0f);
}

void Sky::CalcMieCoefficients() {
    const float a = (m_Haze + 1.0f) * 0.04608f - 0.04586f;
    const float p = m_MieWavelengthExponent;
    if (p != 0.0f) {
        m_Mie.x = a * 0.1f * std::pow(kMieWavelengthsNm[0] / 1000.0f, p);
        m_Mie.y = a * 0.1f * std::pow(kMieWavelengthsNm[1] / 1000.0f, p);
        m_Mie.z = a * 0.1f * std::pow(kMieWavelengthsNm[2] / 1000.0f, p);
    } else {
        const float flat = a * 0.01f * std::pow(kMieWavelengthsNm[1] / 1000.0f, -1.3f);
        m_Mie.x = m_Mie.y = m_Mie.z = flat;
    }
    m_Ozone = float4{0.6f, 0.4f, 0.1f, 0.0f};
    m_Ozone *= m_OzoneLevel;
}

void Sky::TimeStep(float seconds) {
    m_HourOfTheDay += seconds / 3600.0f;
    UpdateSunPosition();
    CalcMieCoefficients();
    m_RayleighCoefficients = m_DefaultRayleigh;
    m_RayleighCoefficients *= m_Density;
}

void Sky::SetTimeAndPlace(float hour, int day, float timezone, float latitude, float longitude) {
    SetHourOfTheDay(hour);
    if (day >= 0) {
        SetTimezone(timezone);
        SetLatitude(latitude);
        SetLongitude(longitude);
        SetDayOfTheYear(day);
    }
    UpdateSunPosition();
}

void Sky::ChangedHaze() {
    EnforceRangeOfHaze();
    CalcMieCoefficients();
}

void Sky::ChangedDayOfTheYear() {
    EnforceRangeOfDayOfTheYear();
    UpdateSunPosition();
}

void Sky::ChangedHourOfTheDay() {
    EnforceRangeOfHourOfTheDay();
    UpdateSunPosition();
}

void Sky::ChangedLatitude() {
    EnforceRangeOfLatitude();
    UpdateSunPosition();
}

void Sky::ChangedLongitude() {
    EnforceRangeOfLongitude();
    UpdateSunPosition();
}

unsigned Sky::GetAtmosphericChecksum() const {
    // A wrapping sum of raw bit patterns: cheap, and any change of one input changes it.
    const auto bits = [](float value) { return std::bit_cast<std::uint32_t>(value); };
    std::uint32_t sum = 0;
    for (float value : {m_Latitude, m_Density, m_MieEccentricity, m_GroundHazeEccentricity, m_MieWavelengthExponent,
                        m_SunRadiance.x, m_DefaultRayleigh.x, m_Mie.x, m_Haze, m_LowLevelHaze})
        sum += bits(value);
    sum += static_cast<std::uint32_t>(m_Steps);
    sum += bits(m_OzoneLevel);
    // The ground counts only while it is shown, so a sky without it keeps its checksum.
    if (m_Ground)
        sum += 1u + bits(m_GroundAlbedo);
    return sum;
}

float Sky::GetTimeInSeconds() const { return (static_cast<float>(m_DayOfTheYear) * 24.0f + m_HourOfTheDay) * 3600.0f; }

// --- Profiles and optical lengths ---

float Sky::GetDensityAtAltitude(float altitude) const { return m_Density * StandardDensity(altitude); }

float Sky::GetOzoneAtAltitude(float altitude) const {
    // A Gaussian layer of width kOzoneLayerWidthKm at OzoneLayerAltitude over a constant background,
    // plus a thin layer at the ground.
    const float layer = (altitude - m_OzoneLayerAltitude) / (0.5f * kOzoneLayerWidthKm);
    const float ground = altitude / 2.0f;
    return (1.0f - kOzoneBackgroundFraction) * Gaussian(layer) + kOzoneBackgroundFraction + 0.2f * Gaussian(ground);
}

float Sky::GetDistanceToSpace(float elevation, float altitude) const {
    return DistanceToShell(m_PlanetRadius, altitude, std::sin(elevation), kTopOfAtmosphereKm);
}

float Sky::GetDistanceToEarth(float elevation, float altitude) const {
    if (altitude < 0.0f)
        return 0.0f;
    const float r = m_PlanetRadius + altitude;
    const float b = r * std::sin(elevation);
    const float excess = altitude * (2.0f * m_PlanetRadius + altitude); // r² − R²
    const float quarterDiscriminant = b * b - excess;
    if (quarterDiscriminant < 0.0f)
        return -1.0f;
    const float root = std::sqrt(quarterDiscriminant);
    // The nearer root −b − √Δ/2; for a falling ray (b < 0) in its division form, which keeps its
    // precision close to the ground.
    if (b < 0.0f)
        return excess / (root - b);
    return -b - root;
}

float Sky::GetOpticalLength(float elevation, float altitude) const {
    float meanAltitude, distance;
    return GetOpticalLength(elevation, altitude, meanAltitude, distance);
}

float Sky::GetOpticalLength(float elevation, float altitude, float& meanAltitude, float& distance) const {
    // Midpoint sum of the density along the ray to the top of the atmosphere.
    const float sinElevation = std::sin(elevation);
    const float length = DistanceToShell(m_PlanetRadius, altitude, sinElevation, kTopOfAtmosphereKm);
    const float ds = length / static_cast<float>(m_Steps);
    float massTimesAltitude = 0.0f;
    float mass = 0.0f;
    for (int k = 0; k < m_Steps; ++k) {
        const float s = (static_cast<float>(k) + 0.5f) * ds;
        const float a = AltitudeAlongRay(m_PlanetRadius, altitude, sinElevation, s);
        const float rho = GetDensityAtAltitude(a);
        massTimesAltitude += a * rho * ds;
        mass += rho * ds;
    }
    meanAltitude = mass > 0.0f ? std::max(massTimesAltitude, 0.0f) / mass : 0.0f;
    distance = length;
    return std::max(mass / kSeaLevelDensity, 0.0f);
}

float Sky::GetOzoneOpticalLength(float elevation, float altitude) const {
    if (altitude >= kTopOfOzoneKm)
        return 0.0f;
    const float sinElevation = std::sin(elevation);
    const float length = DistanceToShell(m_PlanetRadius, altitude, sinElevation, kTopOfOzoneKm);
    const float ds = length / static_cast<float>(m_Steps);
    float sum = 0.0f;
    for (int k = 0; k < m_Steps; ++k) {
        const float s = (static_cast<float>(k) + 0.5f) * ds;
        sum += GetOzoneAtAltitude(AltitudeAlongRay(m_PlanetRadius, altitude, sinElevation, s)) * ds;
    }
    return sum;
}

// --- Lookup table ---

float Sky::GetSunVisibility(float elevation, float altitude, float planetRadius) {
    // The horizon lies acos(R/(R + a)) below the horizontal, written as an arctangent that keeps its
    // precision for low altitudes.
    const float horizon =
        -std::atan2(std::sqrt(std::max(altitude * (2.0f * planetRadius + altitude), 0.0f)), planetRadius);
    const float aboveHorizon = elevation - horizon;
    if (aboveHorizon < -kSunFadeHalfWidth)
        return 0.0f;
    if (aboveHorizon < kSunFadeHalfWidth)
        return std::max(0.0f, 1.0f - (horizon + kSunFadeHalfWidth - elevation) / kSunFadeWidth);
    return 1.0f;
}

void Sky::MakeSkyLookupTable() const {
    constexpr int n = kLookupTableSize;
    float4* texels = m_SkyLookupTable.Setup(n, n, false, true, float4{0.0f, 0.0f, 0.0f, 0.0f});
    const float thickness = m_atmosphere_thickness;
    for (int i = 0; i < n; ++i) {
        const float altitude = thickness * static_cast<float>(i) / static_cast<float>(n - 1);
        const float density = i == n - 1 ? 0.0f : GetDensityAtAltitude(altitude);
        for (int j = 0; j < n; ++j) {
            const float elevation = (2.0f * static_cast<float>(j) / static_cast<float>(n - 1) - 1.0f) * math::HalfPi;
            float meanAltitude, distance;
            texels[i * n + j] = float4{GetOpticalLength(elevation, altitude, meanAltitude, distance),
                                       GetSunVisibility(elevation, altitude, m_PlanetRadius), density,
                                       GetOzoneOpticalLength(elevation, altitude)};
        }
    }
    m_SkyLookupTableThickness = thickness;
    m_SkyLookupTableValid = true;
}

void Sky::RemakeSkyLookupTable() const {
    if (!m_SkyLookupTableValid)
        MakeSkyLookupTable();
}

const Texture2D4& Sky::GetSkyLookupTable() const {
    RemakeSkyLookupTable();
    return m_SkyLookupTable;
}

void Sky::Lookup(float elevation, float altitude, float& opticalLength, float& visibility, float& ozoneLength) const {
    RemakeSkyLookupTable();
    // Column j holds the elevation at j/255 of [−π/2, π/2] and row i the altitude at i/255 of the
    // span the table was built for; the sampler places texel k at k/256 of its unit range, so the
    // coordinates are scaled by 255/256 to land on the texels that hold them.
    constexpr float toTexels = static_cast<float>(kLookupTableSize - 1) / static_cast<float>(kLookupTableSize);
    const float u = Clamp01(0.5f + elevation / Pi);
    const float v = m_SkyLookupTableThickness > 0.0f ? Clamp01(altitude / m_SkyLookupTableThickness) : 0.0f;
    const float4 texel = m_SkyLookupTable.Get(u * toTexels, v * toTexels);
    opticalLength = texel.x;
    visibility = texel.y;
    ozoneLength = texel.w;
}

// --- Sunlight ---

float Sky::AltitudeOf(const float4& position) const {
    // |p + (0, 0, R)| − R as (r² − R²)/(r + R).
    const float excess =
        position.x * position.x + position.y * position.y + position.z * (2.0f * m_PlanetRadius + position.z);
    const float r = std::sqrt(std::max(m_PlanetRadius * m_PlanetRadius + excess, 0.0f));
    return excess / (r + m_PlanetRadius);
}

float4 Sky::SunlightOpticalDepth(const float4& position, float altitude, float& visibility) const {
    // The sun's elevation seen from the position: the angle between the local up and −S.
    const float r = m_PlanetRadius + altitude;
    const float upTowardsSun = -(position.x * m_LightDirection.x + position.y * m_LightDirection.y +
                                 (position.z + m_PlanetRadius) * m_LightDirection.z) /
                               r;
    float opticalLength, ozoneLength;
    Lookup(std::asin(ClampUnit(upTowardsSun)), altitude, opticalLength, visibility, ozoneLength);
    opticalLength = std::max(opticalLength, 0.0f);
    return {(m_RayleighCoefficients.x + m_Mie.x) * opticalLength + m_Ozone.x * ozoneLength,
            (m_RayleighCoefficients.y + m_Mie.y) * opticalLength + m_Ozone.y * ozoneLength,
            (m_RayleighCoefficients.z + m_Mie.z) * opticalLength + m_Ozone.z * ozoneLength,
            (m_RayleighCoefficients.w + m_Mie.w) * opticalLength + m_Ozone.w * ozoneLength};
}

float4 Sky::GetSunlightColour(const float4& position) { return SunlightAt(position); }

float4 Sky::SunlightAt(const float4& position) const {
    float visibility;
    const float4 depth = SunlightOpticalDepth(position, AltitudeOf(position), visibility);
    if (visibility == 0.0f)
        return float4{0.0f, 0.0f, 0.0f, 0.0f};
    return {m_SunRadiance.x * visibility * std::exp(-depth.x), m_SunRadiance.y * visibility * std::exp(-depth.y),
            m_SunRadiance.z * visibility * std::exp(-depth.z),
            m_SunRadiance.w != 0.0f ? m_SunRadiance.w * visibility * std::exp(-depth.w) : 0.0f};
}

float4 Sky::GetSunlightFactor(const float4& position) {
    float visibility;
    const float4 depth = SunlightOpticalDepth(position, AltitudeOf(position), visibility);
    if (visibility == 0.0f)
        return float4{0.0f, 0.0f, 0.0f, 0.0f};
    return {visibility * std::exp(-depth.x), visibility * std::exp(-depth.y), visibility * std::exp(-depth.z), 0.0f};
}

float4 Sky::GetLocalRadiance(float altitude) { return GetSunlightColour(float4{0.0f, 0.0f, altitude, 0.0f}); }

float4 Sky::GetDirectionToSun() { return float4{-m_LightDirection.x, -m_LightDirection.y, -m_LightDirection.z, 0.0f}; }

// --- Scattering ---

float4 Sky::GetBetaTotal(float cosTheta) const {
    const float rayleighPhase = (1.0f + cosTheta * cosTheta) * kRayleighPhase;
    // Henyey–Greenstein-like lobe with (1 − g)² in the numerator, as the sky has always used.
    const float g = m_MieEccentricity;
    const float base = 1.0f + g * g - 2.0f * g * cosTheta;
    const float miePhase = (1.0f - g) * (1.0f - g) / kMiePhaseDenominator / (base * std::sqrt(base));
    const auto ratio = [&](float rayleigh, float mie) {
        const float total = rayleigh + mie;
        return total > 0.0f ? (rayleighPhase * rayleigh + miePhase * mie) / total : 0.0f;
    };
    return {ratio(m_RayleighCoefficients.x, m_Mie.x), ratio(m_RayleighCoefficients.y, m_Mie.y),
            ratio(m_RayleighCoefficients.z, m_Mie.z), 1.0f};
}

float4 Sky::GetColour(const float4& direction, const float4& colour, float altitude) {
    // Single scattering along the ray to the top of the atmosphere: each of Steps samples scatters
    // the sunlight that reaches it towards the eye, dimmed by the air (and ozone) between it and
    // the eye; the light from beyond, `colour`, is dimmed by the whole ray. This is the recurrence
    // C ← C·T2 + Sun·K·(1 − T1) run from the far end back to the eye, evaluated from the eye
    // outwards: the dimming by the nearer air, e^(−τ), joins the exponent of the sunlight's own
    // transmittance, which saves three of the nine exponentials of a step.
    //
    // A ray below the horizon ends on the ground, which reflects the sky like calm water: the light
    // from beyond is then the sky seen along the mirrored ray, weighted by the reflectance at the
    // ray's incidence. That reflectance is 1 at grazing incidence, so the sky just below the
    // horizon continues the sky just above it, and it fades towards the nadir. (The reflected sky
    // is taken from the ground below the eye, which is where a ray from sea level meets it.)
    const float elevation = std::asin(ClampUnit(direction.z));
    float4 d{direction.x, direction.y, direction.z, 0.0f};
    const float length3 = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length3 > 0.0f)
        d /= length3;
    // With the ground shown, a ray that meets it ends on a diffuse ground instead (GroundRadiance),
    // which lets no light from beyond through.
    const float toGround = elevation < 0.0f ? GetDistanceToEarth(elevation, altitude) : -1.0f;
    if (toGround >= 0.0f && m_Ground)
        return MarchColour(d, GetGroundRadiance(), altitude, toGround);
    if (toGround >= 0.0f)
        return GetColourAboveGround(d, colour, altitude, toGround);
    return MarchColour(d, colour, altitude, GetDistanceToSpace(elevation, altitude));
}

float4 Sky::GetColourAboveGround(const float4& d, const float4& colour, float altitude, float toGround) {
    // The incidence on the ground, from the local up where the ray meets it.
    const float4 hit{d.x * toGround, d.y * toGround, altitude + d.z * toGround + m_PlanetRadius, 0.0f};
    const float hitRadius = std::sqrt(hit.x * hit.x + hit.y * hit.y + hit.z * hit.z);
    const float sinIncidence = std::clamp(-(d.x * hit.x + d.y * hit.y + d.z * hit.z) / hitRadius, 0.0f, 1.0f);
    const float cosIncidence = std::sqrt(1.0f - sinIncidence * sinIncidence);
    const float horizontal = std::sqrt(d.x * d.x + d.y * d.y);
    const float4 mirrored =
        horizontal > 0.0f ? float4{d.x / horizontal * cosIncidence, d.y / horizontal * cosIncidence, sinIncidence, 0.0f}
                          : float4{0.0f, 0.0f, 1.0f, 0.0f};
    const float grazing = 1.0f - sinIncidence;
    const float reflectance = kGroundReflectanceAtNormalIncidence + (1.0f - kGroundReflectanceAtNormalIncidence) *
                                                                        grazing * grazing * grazing * grazing * grazing;
    float4 reflected = GetColour(mirrored, colour, 0.0f);
    reflected *= reflectance;
    return MarchColour(d, reflected, altitude, toGround);
}

float4 Sky::MarchColour(const float4& d, const float4& colour, float altitude, float length) const {
    const float cosTheta = -(m_LightDirection.x * d.x + m_LightDirection.y * d.y + m_LightDirection.z * d.z);
    const float4 extinction = m_RayleighCoefficients + m_Mie;
    float4 phase{0.0f, 0.0f, 0.0f, 0.0f};
    if (extinction.x > 0.0f && extinction.y > 0.0f && extinction.z > 0.0f)
        phase = GetBetaTotal(cosTheta);

    float4 result{0.0f, 0.0f, 0.0f, 1.0f};
    float4 depth{0.0f, 0.0f, 0.0f, 0.0f}; // τ from the eye to the current sample, per channel
    if (length > 0.0f) {
        const int steps = m_Steps;
        const float ds = length / static_cast<float>(steps);
        for (int i = steps - 1; i >= 0; --i) { // nearest sample first
            const float t = length * (static_cast<float>(steps - i) - 0.5f) / static_cast<float>(steps);
            const float4 p{d.x * t, d.y * t, altitude + d.z * t, 0.0f};
            const float a = AltitudeOf(p);
            float visibility;
            const float4 sunDepth = SunlightOpticalDepth(p, a, visibility);
            const float relativeDensity = GetDensityAtAltitude(a) / kSeaLevelDensity;
            const float ozone = GetOzoneAtAltitude(a);
            const auto step = [&](float& c, float& tau, float beta, float ozoneBeta, float sun, float sunTau, float k) {
                const float scattering = beta * relativeDensity * ds;
                if (visibility > 0.0f)
                    c += sun * visibility * std::exp(-(sunTau + tau)) * k * (1.0f - std::exp(-scattering));
                tau += scattering + ozoneBeta * ozone * ds;
            };
            step(result.x, depth.x, extinction.x, m_Ozone.x, m_SunRadiance.x, sunDepth.x, phase.x);
            step(result.y, depth.y, extinction.y, m_Ozone.y, m_SunRadiance.y, sunDepth.y, phase.y);
            step(result.z, depth.z, extinction.z, m_Ozone.z, m_SunRadiance.z, sunDepth.z, phase.z);
        }
    }
    if (colour.x != 0.0f || colour.y != 0.0f || colour.z != 0.0f) {
        result.x += colour.x * std::exp(-depth.x);
        result.y += colour.y * std::exp(-depth.y);
        result.z += colour.z * std::exp(-depth.z);
    }
    return result;
}

float4 Sky::MarchTransmittance(const float4& d, float altitude, float length) const {
    float4 depth{0.0f, 0.0f, 0.0f, 0.0f};
    if (length > 0.0f) {
        const int steps = m_Steps;
        const float ds = length / static_cast<float>(steps);
        for (int i = steps - 1; i >= 0; --i) {
            const float t = length * (static_cast<float>(steps - i) - 0.5f) / static_cast<float>(steps);
            const float a = AltitudeOf(float4{d.x * t, d.y * t, altitude + d.z * t, 0.0f});
            const float relativeDensity = GetDensityAtAltitude(a) / kSeaLevelDensity;
            const float ozone = GetOzoneAtAltitude(a);
            depth.x += ((m_RayleighCoefficients.x + m_Mie.x) * relativeDensity + m_Ozone.x * ozone) * ds;
            depth.y += ((m_RayleighCoefficients.y + m_Mie.y) * relativeDensity + m_Ozone.y * ozone) * ds;
            depth.z += ((m_RayleighCoefficients.z + m_Mie.z) * relativeDensity + m_Ozone.z * ozone) * ds;
        }
    }
    return {std::exp(-depth.x), std::exp(-depth.y), std::exp(-depth.z), 1.0f};
}

// ---------------------------------------------------------------------------------------------
// Ground

std::array<float, 21> Sky::GroundIrradianceInputs() const {
    return {m_LightDirection.x,
            m_LightDirection.y,
            m_LightDirection.z,
            m_RayleighCoefficients.x,
            m_RayleighCoefficients.y,
            m_RayleighCoefficients.z,
            m_Mie.x,
            m_Mie.y,
            m_Mie.z,
            m_Ozone.x,
            m_Ozone.y,
            m_Ozone.z,
            m_SunRadiance.x,
            m_SunRadiance.y,
            m_SunRadiance.z,
            m_MieEccentricity,
            m_OzoneLayerAltitude,
            m_PlanetRadius,
            m_Density,
            m_atmosphere_thickness,
            static_cast<float>(m_Steps)};
}

GroundIrradiance Sky::GetGroundIrradiance() const {
    const std::array<float, 21> inputs = GroundIrradianceInputs();
    if (m_GroundIrradianceValid && inputs == m_GroundIrradianceInputs)
        return m_GroundIrradiance;
    // The sun: its light at the ground times the cosine of its angle from the zenith.
    GroundIrradiance irradiance{};
    irradiance.sun = SunlightAt(float4{0.0f, 0.0f, 0.0f, 0.0f});
    irradiance.sun *= std::max(-m_LightDirection.z, 0.0f);
    irradiance.sun.w = 0.0f;
    // The sky: ∫ L cos θ dω over the upper hemisphere. With u = sin(elevation), dω = du·dφ and the
    // cosine is u, so bands of equal u and columns of equal azimuth sample it at their midpoints.
    constexpr int kBands = 24;
    constexpr int kColumns = 32;
    float4 sum{0.0f, 0.0f, 0.0f, 0.0f};
    for (int band = 0; band < kBands; ++band) {
        const float u = (static_cast<float>(band) + 0.5f) / kBands;
        const float horizontal = std::sqrt(1.0f - u * u);
        const float toSpace = GetDistanceToSpace(std::asin(u), 0.0f);
        for (int column = 0; column < kColumns; ++column) {
            const float azimuth = TwoPi * (static_cast<float>(column) + 0.5f) / kColumns;
            const float4 d{-std::sin(azimuth) * horizontal, std::cos(azimuth) * horizontal, u, 0.0f};
            float4 radiance = MarchColour(d, float4{0.0f, 0.0f, 0.0f, 0.0f}, 0.0f, toSpace);
            radiance *= u;
            sum += radiance;
        }
    }
    sum *= TwoPi / static_cast<float>(kBands * kColumns);
    irradiance.sky = float4{sum.x, sum.y, sum.z, 0.0f};
    m_GroundIrradiance = irradiance;
    m_GroundIrradianceInputs = inputs;
    m_GroundIrradianceValid = true;
    return irradiance;
}

float4 Sky::GetGroundRadiance() const {
    if (!m_Ground)
        return float4{0.0f, 0.0f, 0.0f, 0.0f};
    const GroundIrradiance irradiance = GetGroundIrradiance();
    float4 radiance = irradiance.sun;
    radiance += irradiance.sky;
    radiance *= m_GroundAlbedo / Pi;
    radiance.w = 0.0f;
    return radiance;
}

float4 Sky::GetGroundLight(const float4& direction, float altitude) {
    const float4 none{0.0f, 0.0f, 0.0f, 0.0f};
    if (!m_Ground || direction.z >= 0.0f)
        return none;
    float4 d{direction.x, direction.y, direction.z, 0.0f};
    const float length3 = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length3 > 0.0f)
        d /= length3;
    const float toGround = GetDistanceToEarth(std::asin(ClampUnit(d.z)), altitude);
    if (toGround < 0.0f)
        return none;
    const float4 transmittance = MarchTransmittance(d, altitude, toGround);
    const float4 radiance = GetGroundRadiance();
    return {radiance.x * transmittance.x, radiance.y * transmittance.y, radiance.z * transmittance.z, 0.0f};
}

float4 Sky::GetColourFromBlack(const float4& direction, float altitude) {
    return GetColour(direction, float4{0.0f, 0.0f, 0.0f, 0.0f}, altitude);
}

float4 Sky::GetColourLossFactor(const float4& a, const float4& b) {
    float4 c = b - a;
    float d = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
    const float elevation = std::atan2(c.z, std::sqrt(c.x * c.x + c.y * c.y));
    // Beyond the top of the atmosphere nothing is lost; a start above it looking up loses nothing.
    const float toSpace = std::max(GetDistanceToSpace(elevation, a.z), 0.0f);
    if (toSpace < d) {
        c *= toSpace / d;
        d = toSpace;
    }
    const int steps = m_Steps;
    const float ds = d / static_cast<float>(steps);
    // The product of the per-step transmittances, taken as one exponential of the summed density.
    float airMass = 0.0f;
    for (int i = 0; i < steps; ++i) {
        const float f = (static_cast<float>(steps - i) - 0.5f) / static_cast<float>(steps);
        const float4 p{a.x + c.x * f, a.y + c.y * f, a.z + c.z * f, 0.0f};
        airMass += GetDensityAtAltitude(AltitudeOf(p)) / kSeaLevelDensity * ds;
    }
    return Transmittance(m_RayleighCoefficients + m_Mie, airMass);
}

float4 Sky::GetIsotropicColourLossFactor(const float4& position, float elevation, float maxDistance) {
    const float sinElevation = std::sin(elevation);
    const float length = std::clamp(GetDistanceToSpace(elevation, position.z), 0.0f, std::max(maxDistance, 0.0f));
    const int steps = m_Steps;
    const float ds = length / static_cast<float>(steps);
    float airMass = 0.0f;
    for (int i = 0; i < steps; ++i) {
        const float s = length * (static_cast<float>(steps - i) - 0.5f) / static_cast<float>(steps);
        airMass +=
            GetDensityAtAltitude(AltitudeAlongRay(m_PlanetRadius, position.z, sinElevation, s)) / kSeaLevelDensity * ds;
    }
    return Transmittance(m_RayleighCoefficients + m_Mie, airMass);
}

template <class SampleAt> float4 Sky::MarchInscatter(float length, SampleAt sampleAt) const {
    // F ← F·T2 + Sun·(1 − T1), from the far end back to the start, evaluated from the start
    // outwards as in GetColour; w sums the samples' sunlight w undimmed.
    const int steps = m_Steps;
    const float ds = length / static_cast<float>(steps);
    const float4 extinction = m_RayleighCoefficients + m_Mie;
    float4 result{0.0f, 0.0f, 0.0f, 0.0f};
    float4 depth{0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = steps - 1; i >= 0; --i) {
        const InscatterSample sample = sampleAt((static_cast<float>(steps - i) - 0.5f) / static_cast<float>(steps));
        float visibility;
        const float4 sunDepth = SunlightOpticalDepth(sample.position, sample.sunAltitude, visibility);
        const float relativeDensity = GetDensityAtAltitude(sample.altitude) / kSeaLevelDensity;
        const float ozone = GetOzoneAtAltitude(sample.altitude);
        const auto step = [&](float& f, float& tau, float beta, float ozoneBeta, float sun, float sunTau) {
            const float scattering = beta * relativeDensity * ds;
            if (visibility > 0.0f)
                f += sun * visibility * std::exp(-(sunTau + tau)) * (1.0f - std::exp(-scattering));
            tau += scattering + ozoneBeta * ozone * ds;
        };
        step(result.x, depth.x, extinction.x, m_Ozone.x, m_SunRadiance.x, sunDepth.x);
        step(result.y, depth.y, extinction.y, m_Ozone.y, m_SunRadiance.y, sunDepth.y);
        step(result.z, depth.z, extinction.z, m_Ozone.z, m_SunRadiance.z, sunDepth.z);
        if (visibility > 0.0f && m_SunRadiance.w != 0.0f)
            result.w += m_SunRadiance.w * visibility * std::exp(-sunDepth.w);
    }
    return result;
}

float4 Sky::GetInscatterFactor(const float4& a, const float4& b, bool earth) {
    float4 c = b - a;
    float d = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
    // The segment's elevation at a: the sine is the cosine between the segment and a's local up.
    const float4 centreToA{a.x, a.y, a.z + m_PlanetRadius, 0.0f};
    const float radiusA = std::sqrt(centreToA.x * centreToA.x + centreToA.y * centreToA.y + centreToA.z * centreToA.z);
    const float sinElevation =
        d > 0.0f ? ClampUnit((c.x * centreToA.x + c.y * centreToA.y + c.z * centreToA.z) / (radiusA * d)) : 0.0f;
    const float elevation = std::asin(sinElevation);

    float length = GetDistanceToSpace(elevation, a.z);
    if (length < 0.0f)
        return float4{0.0f, 0.0f, 0.0f, 0.0f};
    if (earth && a.z > b.z) {
        const float toGround = GetDistanceToEarth(elevation, a.z);
        if (toGround >= 0.0f && toGround < length)
            length = toGround;
    }
    if (length < d) {
        c *= length / d;
        d = length;
    }
    return MarchInscatter(d, [&](float f) {
        const float4 p{a.x + c.x * f, a.y + c.y * f, a.z + c.z * f, 0.0f};
        const float altitude = AltitudeOf(p);
        return InscatterSample{p, altitude, altitude};
    });
}

float4 Sky::GetInscatter(const float4& a, const float4& b) {
    float4 factor = GetInscatterFactor(a, b, false);
    const float4 c = b - a;
    if (std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z) < 1e-12f)
        return factor;
    factor *= GetBetaTotal(0.0f);
    return factor;
}

float4 Sky::GetIsotropicInscatterFactor(const float4& position, float elevation, float maxDistance, bool earth) {
    const float toSpace = GetDistanceToSpace(elevation, position.z);
    if (toSpace < 0.0f)
        return float4{0.0f, 0.0f, 0.0f, 0.0f};
    float length = std::clamp(toSpace, 0.0f, std::max(maxDistance, 0.0f));
    if (earth && elevation < 0.0f) {
        const float toGround = GetDistanceToEarth(elevation, position.z);
        if (toGround >= 0.0f && toGround < length)
            length = toGround;
    }
    const float sinElevation = std::sin(elevation);
    const bool aboveOrigin = position.x == 0.0f && position.y == 0.0f;
    return MarchInscatter(length, [&](float f) {
        const float altitude = AltitudeAlongRay(m_PlanetRadius, position.z, sinElevation, length * f);
        // The sunlight is taken at (p.x, p.y, sample altitude).
        const float4 p{position.x, position.y, altitude, 0.0f};
        return InscatterSample{p, altitude, aboveOrigin ? altitude : AltitudeOf(p)};
    });
}

float4 Sky::GetIsotropicInscatter(const float4& position, float elevation, float maxDistance, bool earth) {
    float4 factor = GetIsotropicInscatterFactor(position, elevation, maxDistance, earth);
    factor *= GetBetaTotal(0.0f);
    return factor;
}

// --- Sun ---

float Sky::GetTimezoneAngle(float timezone) {
    float angle = timezone * TwoPi / 24.0f;
    if (angle < 0.0f) {
        angle = std::fmod(angle, TwoPi);
        if (angle < 0.0f)
            angle += TwoPi;
    }
    return angle;
}

void Sky::GetSolarTime(float& solarTime, float hour, float timezoneAngle, float longitude, float day) {
    // The equation of time, then the longitude's offset from the time zone's meridian (both east
    // positive): 12/π hours per radian.
    const float j = day;
    solarTime = hour + 0.17f * std::sin(FourPi * (j - 80.0f) / 373.0f) -
                0.129f * std::sin(TwoPi * (j - 8.0f) / 355.0f) + 12.0f * (longitude - timezoneAngle) / Pi;
}

float Sky::GetSolarDeclination(float day) { return 0.4093f * std::sin(TwoPi * (day - 81.0f) / 368.0f); }

float Sky::GetSolarDay(int day, float hour, float timezone) {
    // The clock hour is taken modulo 24 (hour + 24 is the same moment of the day for the sun), back
    // to universal time, and counted from noon: a whole-numbered day keeps its noon value.
    float clock = std::fmod(hour, 24.0f);
    if (clock < 0.0f)
        clock += 24.0f;
    if (!std::isfinite(clock))
        clock = 12.0f;
    // Time zones a whole day apart (−5 and +19 hours) are the same zone, as for the zone's angle.
    const float zone = std::isfinite(timezone) ? timezone - 24.0f * std::floor((timezone + 12.0f) / 24.0f) : 0.0f;
    return static_cast<float>(day) + (clock - zone) / 24.0f - 0.5f;
}

void Sky::GetSunPosition(float& azimuth, float& elevation, float latitude, float declination, float solarTime) {
    // c is the hour angle counted from local midnight, so cos c = −1 at solar noon. The azimuth
    // counts from the direction of the noon sun: atan2(−cos δ·sin c, −(cos φ·sin δ + sin φ·cos δ·cos c)).
    const float c = Pi * solarTime / 12.0f;
    const float sinLatitude = std::sin(latitude), cosLatitude = std::cos(latitude);
    const float sinDeclination = std::sin(declination), cosDeclination = std::cos(declination);
    const float cosC = std::cos(c);
    elevation = std::asin(ClampUnit(sinLatitude * sinDeclination - cosLatitude * cosDeclination * cosC));
    azimuth = std::atan2(-cosDeclination * std::sin(c),
                         -(cosLatitude * sinDeclination + sinLatitude * cosDeclination * cosC));
}

void Sky::GetSunPosition(float& azimuth, float& elevation, float hour, float latitude, float longitude,
                         float timezone) const {
    float solarTime;
    const float day = GetSolarDay(m_DayOfTheYear, hour, timezone);
    GetSolarTime(solarTime, hour, GetTimezoneAngle(timezone), longitude, day);
    GetSunPosition(azimuth, elevation, latitude, GetSolarDeclination(day), solarTime);
}

void Sky::UpdateSunPosition() {
    GetSunPosition(m_SunAzimuth, m_SunElevation, m_HourOfTheDay, m_Latitude, m_Longitude, m_Timezone);
    const float4 toSun = DirectionFromSunAngles(m_SunAzimuth, m_SunElevation);
    m_LightDirection = float4{-toSun.x, -toSun.y, -toSun.z, 0.0f};
}

// --- Calendar and moon ---

bool Sky::IsLeapYear(int year) { return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0); }

void Sky::GetDate(int& month, int& dayOfMonth) const {
    static constexpr int kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int n = m_DayOfTheYear;
    // Days past the end of December stay in December.
    for (month = 1; month < 12; ++month) {
        const int length = month == 2 && IsLeapYear(m_Year) ? 29 : kMonthLengths[month - 1];
        if (n < length)
            break;
        n -= length;
    }
    dayOfMonth = n;
}

void Sky::GetDayNumberParts(long long& wholeDays, float& dayFraction) const {
    // Days since 1999-12-31 0:00 universal time, from the calendar date (day of the month counted
    // from 1) and the universal time, which is the clock hour less the time zone.
    int month, dayOfMonth;
    GetDate(month, dayOfMonth);
    const long long y = m_Year;
    const long long m = month;
    const long long date = 367 * y - 7 * (y + (m + 9) / 12) / 4 + 275 * m / 9 + (dayOfMonth + 1) - 730530;
    const float fraction = (m_HourOfTheDay - m_Timezone) / 24.0f;
    const float whole = std::isfinite(fraction) ? std::floor(fraction) : 0.0f;
    wholeDays = date + static_cast<long long>(whole);
    dayFraction = std::isfinite(fraction) ? fraction - whole : 0.0f;
}

float Sky::GetDayNumber() const {
    long long wholeDays;
    float dayFraction;
    GetDayNumberParts(wholeDays, dayFraction);
    return static_cast<float>(wholeDays) + dayFraction;
}

float Sky::GetSiderealTimeAtGreenwich() const {
    // GMST = 280.46061837° + 360.98564736629°·(d − 1.5) + 0.000387933°·T² − T³/3.871e7 with
    // T = (d − 1.5)/36525, d − 1.5 being the days since 2000-01-01 12:00. In single precision the
    // product of the second term alone would lose half a degree, so the whole days n = d − 2 are
    // kept apart: 360.98564736629°·n turns n whole times plus 0.98564736629°·n.
    long long wholeDays;
    float dayFraction;
    GetDayNumberParts(wholeDays, dayFraction);
    const float n = static_cast<float>(wholeDays - 2);
    const float partOfDay = dayFraction + 0.5f;
    const float t = (n + partOfDay) / 36525.0f;
    const float degrees = 280.46061837f + std::fmod(0.98564736629f * n, 360.0f) + 360.98564736629f * partOfDay +
                          0.000387933f * t * t - t * t * t / 3.871e7f;
    return Wrap(math::DegreesToRadians(degrees), TwoPi);
}

float Sky::GetLocalSiderealTime() const {
    float angle = GetSiderealTimeAtGreenwich() + m_Longitude;
    angle = Wrap(angle + Pi, TwoPi) - Pi;
    return angle;
}

void Sky::AscensionDeclinationToAzimuthElevation(float declination, float rightAscension, float& azimuth,
                                                 float& elevation) const {
    // The hour angle H = LST − α counts from the meridian; the sun's horizon formula counts it from
    // local midnight (c = H + π). Its azimuth A counts from the south towards the west; the moon's
    // counts towards the east, so a = −A.
    const float c = GetLocalSiderealTime() - rightAscension + Pi;
    float sunStyleAzimuth;
    GetSunPosition(sunStyleAzimuth, elevation, m_Latitude, declination, 12.0f * c / Pi);
    azimuth = -sunStyleAzimuth;
}

void Sky::GetMoonPosition(float& azimuth, float& elevation) const {
    azimuth = 0.0f;
    elevation = 0.0f;
    // Mean orbital elements of the moon (degrees, and Earth radii for the distance), advancing with
    // the day number; one Newton step solves Kepler's equation.
    const float d = GetDayNumber();
    const auto reduced = [](float degrees) { return math::DegreesToRadians(Wrap(degrees, 360.0f)); };
    const float node = reduced(125.1228f - 0.0529538083f * d);
    const float inclination = math::DegreesToRadians(5.1454f);
    const float perigee = reduced(318.0634f + 0.1643573223f * d);
    const float meanDistance = 60.2666f;
    const float e = 0.0549f;
    const float meanAnomaly = reduced(115.3654f + 13.0649929509f * d);

    const float e0 = meanAnomaly + e * std::sin(meanAnomaly) * (1.0f + e * std::cos(meanAnomaly));
    const float e1 = e0 - (e0 - e * std::sin(e0) - meanAnomaly) / (1.0f - e * std::cos(e0));
    const float xv = meanDistance * (std::cos(e1) - e);
    const float yv = meanDistance * std::sqrt(1.0f - e * e) * std::sin(e1);
    const float trueAnomaly = std::atan2(yv, xv);

    // Unit direction in ecliptic coordinates.
    const float u = trueAnomaly + perigee;
    const float xh = std::cos(node) * std::cos(u) - std::sin(node) * std::sin(u) * std::cos(inclination);
    const float yh = std::sin(node) * std::cos(u) + std::cos(node) * std::sin(u) * std::cos(inclination);
    const float zh = std::sin(u) * std::sin(inclination);

    // To equatorial coordinates through the obliquity of the ecliptic.
    const float t = (d - 1.5f) / 36525.0f;
    const float obliquity =
        math::DegreesToRadians(23.439291f - (46.815f * t + 0.00059f * t * t - 0.001813f * t * t * t) / 3600.0f);
    const float xe = xh;
    const float ye = yh * std::cos(obliquity) - zh * std::sin(obliquity);
    const float ze = yh * std::sin(obliquity) + zh * std::cos(obliquity);
    const float equatorial = std::sqrt(std::max(1.0f - ze * ze, 0.0f));
    const float declination = std::atan2(ze, equatorial);
    const float rightAscension = 2.0f * std::atan2(ye, xe + equatorial);
    AscensionDeclinationToAzimuthElevation(declination, rightAscension, azimuth, elevation);
}

} // namespace velk::sky

VELK_PUBLISH_CLASS(velk::sky::Sky) {
    using velk::sky::Sky;
    publish.Base<velk::sky::SkyInterface>();
    publish.Destructor();
    VELK_PUBLISH_PROPERTIES(velk::sky::Sky, VELK_SKY_PROPERTIES)
    // Getters of values without setter: read-only rows.
    publish.Function("GetAtmosphericChecksum", &Sky::GetAtmosphericChecksum);
    publish.Function("GetTimeInSeconds", &Sky::GetTimeInSeconds);
    publish.Function("GetSunAzimuth", &Sky::GetSunAzimuth);
    publish.Function("GetSunElevation", &Sky::GetSunElevation);
    publish.Function("GetDayNumber", &Sky::GetDayNumber);
    publish.Function("GetSiderealTimeAtGreenwich", &Sky::GetSiderealTimeAtGreenwich);
    publish.Function("GetLocalSiderealTime", &Sky::GetLocalSiderealTime);
}
