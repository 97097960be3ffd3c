// The realtime cloud slices: spherical shells around the camera in bands of radii, scrolled with
// the camera's forward motion, cut to the cloud layer and the view frustum, and tessellated into
// rings of vertices on an elevation × azimuth grid:
//
//     elevation index i = 0 … E   at (i/E)·π − π/2          (nadir … zenith)
//     azimuth index   j           at (j mod A)/A·2π         (from east toward north)
//
// A slice's rings are stored one after another in the vertex array, each ring running over the
// frustum's azimuth indices first … last; the strip of ring i stitches it to ring i + 1.

#include "clouds/CloudGeometryHelper.h"

#include "math/Angles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace velk::clouds {

namespace {

using math::Vector3;

using math::HalfPi;
using math::Pi;
using math::TwoPi;
// Just below 2π, so that a full circle of azimuth indices ends at index A (closing the ring onto
// index 0) and not at A + 1.
constexpr float kFullCircle = 6.2830853f;
constexpr int kElevationSteps = static_cast<int>(CloudGeometryHelper::ElevationSteps);
constexpr int kAzimuthSteps = static_cast<int>(CloudGeometryHelper::AzimuthSteps);
constexpr float kElevationStep = Pi / static_cast<float>(kElevationSteps); // radians between rings
constexpr int kRandomSeed = 13561;
// Bands whose slices are closer together than this (metres) no longer scroll.
constexpr float kMinimumScrollStep = 0.1f;

// A slice has at most E + 1 rings (nadir to zenith) of at most A + 1 vertices (a full circle
// closes onto its first vertex), and a strip per ring.
constexpr std::size_t kVerticesPerSlice = std::size_t{kElevationSteps + 1} * (kAzimuthSteps + 1);
constexpr std::size_t kStripsPerSlice = kElevationSteps + 1;

float Elevation(int ring) { return static_cast<float>(ring) / static_cast<float>(kElevationSteps) * Pi - HalfPi; }

float Azimuth(int index) {
    return static_cast<float>(index % kAzimuthSteps) / static_cast<float>(kAzimuthSteps) * TwoPi;
}

float ClampUnit(float value) { return std::clamp(value, -1.0f, 1.0f); }

} // namespace

CloudGeometryHelper::CloudGeometryHelper() {
    m_Random.Seed(kRandomSeed);
    m_PreviousPosition.Zero();
    m_PreviousOffset.Zero();
    m_ViewDirection.Zero();
    m_Up.Zero();
    constexpr std::size_t entries = std::size_t{ElevationSteps + 1} * AzimuthSteps;
    m_NoiseCoords.assign(2 * entries, 0.0f);
    m_UpdateStamps.assign(entries, 0);
    m_UpdateCounter = 10;
}

void CloudGeometryHelper::FreshOffsets(RealtimeSlice& slice) {
    const float r1 = m_Random.FRand(0.0f, 1.0f);
    const float r2 = m_Random.FRand(0.0f, 1.0f);
    slice.noiseU = slice.distance * r2;
    slice.noiseV = slice.distance * r1;
}

void CloudGeometryHelper::Renew(RealtimeSlice& slice, float radius) {
    slice.distance = radius;
    slice.zero = 0.0f;
    slice.quadStrips.clear();
    FreshOffsets(slice);
}

// Bands from far to near: the first spans the whole distance with 2c slices, each further band
// holds c slices over half the range of the one before, starting at half its start, until the
// slice count would be reached.
void CloudGeometryHelper::Initialize(unsigned sliceCount, float maxDistance) {
    m_SliceCount = sliceCount;
    m_MaxDistance = maxDistance;
    m_QuadStrips.resize(sliceCount * kStripsPerSlice);
    m_Vertices.resize(sliceCount * kVerticesPerSlice);
    m_VertexCount = 0;
    m_QuadStripCount = 0;
    m_Bands.clear();
    m_Slices.clear();

    const unsigned c = std::max(sliceCount / 6, 1u);
    unsigned count = 2 * c;
    float range = maxDistance;
    float start = maxDistance / static_cast<float>(2 * c);
    unsigned total = 0;
    while (total + count < sliceCount) {
        Band& band = m_Bands.emplace_back();
        band.step = range / static_cast<float>(count);
        band.count = count;
        band.start = start;
        band.startCopy = start;
        band.slices.resize(count);
        for (unsigned i = 0; i < count; ++i) {
            RealtimeSlice& slice = band.slices[i];
            slice.distance = start + static_cast<float>(i) * band.step;
            FreshOffsets(slice);
        }
        total += count;
        range /= 2.0f;
        count = c;
        start /= 2.0f;
    }
    m_FirstUpdate = true;
}

void CloudGeometryHelper::Update(const Vector3& cameraPosition, const Vector3& cameraOffset,
                                 const Vector3& viewDirection, const Vector3& up) {
    const Vector3 motion = (cameraPosition + cameraOffset) - (m_PreviousPosition + m_PreviousOffset);
    const float forward = m_ViewDirection * motion;
    m_PreviousOffset = cameraOffset;
    m_ViewDirection = viewDirection;
    m_Up = up;
    if (m_FirstUpdate)
        m_FirstUpdate = false;
    else
        m_Offset += forward;
    m_PreviousPosition = cameraPosition;

    ScrollBands(forward);

    m_Slices.clear();
    for (Band& band : m_Bands)
        for (RealtimeSlice& slice : band.slices)
            m_Slices.push_back(&slice);
    std::stable_sort(m_Slices.begin(), m_Slices.end(),
                     [](const RealtimeSlice* a, const RealtimeSlice* b) { return a->distance > b->distance; });

    FollowViewWithNoiseFrame(motion);
}

// Moving forward brings every band's slices nearer; a slice passing behind the camera comes back
// at the far end of its band, and one passing beyond the far end comes back in front. The band's
// far slice fades in as the band moves toward the camera, and slices nearer than the finest band's
// spacing fade out toward the camera, so that no slice appears or vanishes at full strength.
void CloudGeometryHelper::ScrollBands(float forward) {
    if (!std::isfinite(forward))
        return;
    const float finestStep = m_Bands.empty() ? 0.0f : m_Bands.back().step;
    for (Band& band : m_Bands) {
        if (band.step < kMinimumScrollStep)
            break;
        std::vector<RealtimeSlice>& slices = band.slices;
        band.start -= forward;
        // (The second conditions stop a move too large for the float to step through.)
        while (band.start < 0.0f && band.start + band.step > band.start) {
            band.start += band.step;
            std::rotate(slices.begin(), slices.begin() + 1, slices.end());
            Renew(slices.back(), band.start + static_cast<float>(band.count - 1) * band.step);
        }
        while (band.start > band.step && band.start - band.step < band.start) {
            band.start -= band.step;
            std::rotate(slices.begin(), slices.end() - 1, slices.end());
            Renew(slices.front(), band.start);
        }
        band.lastFade = 1.0f - band.start / band.step;
        for (unsigned i = 0; i < band.count; ++i) {
            RealtimeSlice& slice = slices[i];
            const float radius = band.start + static_cast<float>(i) * band.step;
            float fade = i + 1 == band.count ? band.lastFade : 1.0f;
            if (radius < finestStep)
                fade *= radius / finestStep;
            slice.distance = radius;
            slice.fade = fade;
            slice.step = band.step;
            slice.fadeStep = fade * band.step;
        }
    }
}

// The noise frame turns so that its z axis follows the view. The noise coordinates of a direction
// are its angles from that axis, so the turn alone would drag the noise across the sky; each slice's
// offsets take up the turn (its angles times the slice radius) and the camera's sideways motion, so
// that the noise stays where it is in the world.
void CloudGeometryHelper::FollowViewWithNoiseFrame(const Vector3& motion) {
    Vector3 d;
    m_NoiseOrientation.GlobalToLocalDirection(d, m_ViewDirection);
    const float sideways = motion * m_NoiseOrientation.Tx();
    const float upways = motion * m_NoiseOrientation.Ty();

    const Vector3 axis(-d.y, d.x, 0.0f); // (0, 0, 1) × d
    const float sineSquared = axis.SquareSize();
    if (sineSquared > 1e-8f) {
        const float sine = std::sqrt(sineSquared);
        m_NoiseOrientation.LocalRotate(std::asin(std::min(sine, 1.0f)), axis / sine);
    }

    const float turnX = std::asin(ClampUnit(d.x));
    const float turnY = std::asin(ClampUnit(d.y));
    m_NoiseOffsetX += turnX;
    m_NoiseOffsetY += turnY;
    for (RealtimeSlice* slice : m_Slices) {
        slice->noiseU += slice->distance * turnX + sideways;
        slice->noiseV += slice->distance * turnY + upways;
    }
}

// The corners of the view bound the elevations (their z both as unit directions and on the image
// plane at distance 1, whose edges may rise above the corners) and the azimuths seen; a view that
// holds the zenith or the nadir sees every azimuth.
void CloudGeometryHelper::GetFrustumLimits(float tanHalfX, float tanHalfY, float& minElevation, float& maxElevation,
                                           float& minAzimuth, float& maxAzimuth) {
    geometry::VelkOrientation camera;
    camera.DefineFromYZ(m_Up, m_ViewDirection);
    const float viewAzimuth = std::atan2(m_ViewDirection.y, m_ViewDirection.x);

    float lowZ = 1e30f, highZ = -1e30f;
    float lowAzimuth = 1e30f, highAzimuth = -1e30f;
    for (const float sx : {-1.0f, 1.0f})
        for (const float sy : {-1.0f, 1.0f}) {
            Vector3 corner;
            camera.LocalToGlobalDirection(corner, Vector3(sx * tanHalfX, sy * tanHalfY, 1.0f));
            lowZ = std::min(lowZ, corner.z);
            highZ = std::max(highZ, corner.z);
            float azimuth = std::atan2(corner.y, corner.x) - viewAzimuth;
            while (azimuth >= Pi)
                azimuth -= TwoPi;
            while (azimuth < -Pi)
                azimuth += TwoPi;
            lowAzimuth = std::min(lowAzimuth, azimuth);
            highAzimuth = std::max(highAzimuth, azimuth);
            corner.Unit();
            lowZ = std::min(lowZ, corner.z);
            highZ = std::max(highZ, corner.z);
        }
    minElevation = std::asin(ClampUnit(lowZ));
    maxElevation = std::asin(ClampUnit(highZ));
    minAzimuth = lowAzimuth + viewAzimuth;
    maxAzimuth = highAzimuth + viewAzimuth;

    // The nadir in camera space is the zenith negated, so one test serves both.
    Vector3 zenith;
    camera.GlobalToLocalDirection(zenith, Vector3(0.0f, 0.0f, 1.0f));
    if (std::fabs(zenith.x) < tanHalfX && std::fabs(zenith.y) < tanHalfY) {
        minAzimuth = 0.0f;
        maxAzimuth = kFullCircle;
    }
    while (minAzimuth < 0.0f) {
        minAzimuth += TwoPi;
        maxAzimuth += TwoPi;
    }

    m_MinElevation = minElevation;
    m_MaxElevation = maxElevation;
    const float steps = static_cast<float>(kAzimuthSteps);
    m_FirstAzimuthIndex = static_cast<int>(steps * minAzimuth / TwoPi);
    m_LastAzimuthIndex = static_cast<int>(steps * maxAzimuth / TwoPi) + 1;
    // A ring never needs more than the full circle and its closing vertex; a wider window would
    // overrun the vertices kept per slice.
    m_LastAzimuthIndex = std::min(m_LastAzimuthIndex, m_FirstAzimuthIndex + kAzimuthSteps);
}

// Noise coordinates of the grid directions inside the frustum window (with a ring's margin in
// elevation): the direction's angles from the noise frame's z axis toward its x and y axes.
void CloudGeometryHelper::Update2DNoiseCoords() {
    ++m_UpdateCounter;
    const geometry::VelkOrientation& frame = m_NoiseOrientation;
    for (int i = 0; i <= kElevationSteps; ++i) {
        const float elevation = Elevation(i);
        if (elevation < m_MinElevation - kElevationStep || elevation > m_MaxElevation + kElevationStep)
            continue;
        const float cosElevation = std::cos(elevation);
        const float sinElevation = std::sin(elevation);
        for (int j = m_FirstAzimuthIndex; j <= m_LastAzimuthIndex; ++j) {
            const std::size_t entry =
                static_cast<std::size_t>(i) * AzimuthSteps + static_cast<std::size_t>(j % kAzimuthSteps);
            if (m_UpdateStamps[entry] == m_UpdateCounter)
                continue; // the same direction as an index a full circle away
            const float azimuth = Azimuth(j);
            const Vector3 direction(std::cos(azimuth) * cosElevation, std::sin(azimuth) * cosElevation, sinElevation);
            Vector3 local;
            frame.GlobalToLocalDirection(local, direction);
            m_NoiseCoords[2 * entry] = std::atan2(local.x, local.z);
            m_NoiseCoords[2 * entry + 1] = std::atan2(local.y, local.z);
            m_UpdateStamps[entry] = m_UpdateCounter;
        }
    }
}

void CloudGeometryHelper::GetNoiseCoord(unsigned i, unsigned j, float& u, float& v) const {
    const std::size_t entry = std::size_t{i} * AzimuthSteps + j % AzimuthSteps;
    u = m_NoiseCoords[2 * entry];
    v = m_NoiseCoords[2 * entry + 1];
}

// Each slice is cut to the elevations where its shell lies within the cloud layer (widened by the
// fractal offsets that may push cloud beyond it), after lowering the shell by the earth's curvature
// at its radius, and to the frustum window.
void CloudGeometryHelper::Make3DGeometry(const CloudInterface* cloud) {
    m_VertexCount = 0;
    m_QuadStripCount = 0;
    for (RealtimeSlice* slice : m_Slices)
        slice->quadStrips.clear();
    if (!cloud)
        return;

    Vector3 minimum, maximum;
    cloud->GetExtents(minimum, maximum);
    unsigned gridWidth = 0, gridLength = 0, gridHeight = 0;
    cloud->GetGrid(gridWidth, gridLength, gridHeight);
    const Vector3& camera = m_PreviousPosition;

    // The earth radius for which the cloud base meets the horizon at the maximum distance, unless
    // one was given. A radius that is not positive (base at or above that distance, or below the
    // ground) means a flat earth.
    float earthRadius = m_EffectiveEarthRadius;
    if (earthRadius == 0.0f) {
        const float base = minimum.z;
        earthRadius = (m_MaxDistance * m_MaxDistance - base * base) / (2.0f * base);
    }
    const bool curved = earthRadius > 0.0f;

    const float inset = gridLength > 0 ? (maximum.z - minimum.z) / static_cast<float>(gridLength) : 0.0f;
    const float fractalScale = cloud->GetFractalScale();
    const float layerBase = minimum.z - camera.z + inset - fractalScale;
    const float layerTop = maximum.z - camera.z - inset + fractalScale;
    // Noise coordinates count fractal repeat lengths; without one the noise stands still.
    const float repeatLength = cloud->GetNoiseScale();
    const float perRepeat = repeatLength > 0.0f ? 1.0f / repeatLength : 0.0f;

    const int firstAzimuth = m_FirstAzimuthIndex;
    const int ringLength = m_LastAzimuthIndex - m_FirstAzimuthIndex + 1;
    std::array<float, AzimuthSteps + 1> cosAzimuth{}, sinAzimuth{};
    for (int k = 0; k < ringLength; ++k) {
        const float azimuth = Azimuth(firstAzimuth + k);
        cosAzimuth[static_cast<std::size_t>(k)] = std::cos(azimuth);
        sinAzimuth[static_cast<std::size_t>(k)] = std::sin(azimuth);
    }

    for (RealtimeSlice* slice : m_Slices) {
        const float s = slice->distance;
        // sqrt(R² − s²) − R, the fall of the sphere below its tangent plane at distance s, in the
        // form that does not cancel; held at −R (the sphere's edge) for s beyond R.
        const float reach = std::min(s, earthRadius);
        const float drop =
            curved ? -(reach * reach) / (std::sqrt(earthRadius * earthRadius - reach * reach) + earthRadius) : 0.0f;
        const float base = layerBase + drop;
        const float top = layerTop + drop;
        float lower = m_MinElevation;
        float upper = m_MaxElevation;
        if (std::fabs(base) < s)
            lower = std::max(lower, std::asin(base / s));
        if (std::fabs(top) < s)
            upper = std::min(upper, std::asin(top / s));
        if (upper < lower)
            continue;
        if (std::fabs(base) > s && std::fabs(top) > s && (base > 0.0f) == (top > 0.0f))
            continue; // the shell lies wholly above or below the layer

        // From the ring at or below the lower limit to the ring at or above the upper one: the
        // strips cover the whole cut, and a shell that holds the zenith closes over it.
        const int firstRing = static_cast<int>((lower / HalfPi + 1.0f) * kElevationSteps / 2.0f);
        const int lastRing =
            std::min(kElevationSteps, static_cast<int>((upper / HalfPi + 1.0f) * kElevationSteps / 2.0f) + 1);
        const int endRing = lastRing + 1;
        for (int ring = firstRing; ring < endRing; ++ring) {
            const float elevation = Elevation(ring);
            const float horizontal = s * std::cos(elevation);
            const float flatZ = camera.z + s * std::sin(elevation);
            const unsigned ringStart = m_VertexCount;
            for (int k = 0; k < ringLength; ++k) {
                float u = 0.0f, v = 0.0f;
                GetNoiseCoord(static_cast<unsigned>(ring), static_cast<unsigned>(firstAzimuth + k), u, v);
                Vertex& vertex = m_Vertices[m_VertexCount++];
                vertex.x = camera.x + horizontal * cosAzimuth[static_cast<std::size_t>(k)];
                vertex.y = camera.y + horizontal * sinAzimuth[static_cast<std::size_t>(k)];
                vertex.z = flatZ + drop;
                vertex.x2 = vertex.x;
                vertex.y2 = vertex.y;
                vertex.flatZ = flatZ;
                vertex.u = (u * s + slice->noiseU) * perRepeat;
                vertex.v = (v * s + slice->noiseV) * perRepeat;
            }
            QuadStrip& strip = m_QuadStrips[m_QuadStripCount++];
            strip.indices.clear();
            strip.radius = s;
            strip.radius2 = s;
            strip.elevation = elevation;
            strip.elevation2 = elevation + kElevationStep;
            if (ring + 1 < endRing) {
                const auto length = static_cast<unsigned>(ringLength);
                for (unsigned k = 0; k < length; ++k) {
                    strip.indices.push_back(ringStart + k);
                    strip.indices.push_back(ringStart + length + k);
                }
            }
            slice->quadStrips.push_back(&strip);
        }
    }
}

} // namespace velk::clouds
