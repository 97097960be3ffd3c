#pragma once

#include "clouds/CloudInterface.h"
#include "geometry/VelkOrientation.h"
#include "math/RandomNumberGenerator.h"
#include "math/Vector3.h"

#include <vector>

namespace velk::clouds {

// The geometry of the realtime cloud renderer: concentric spherical shells ("slices") around the
// camera, cut to the cloud layer and the view frustum, drawn as quad strips back to front.
// Slice radii lie in bands that are denser near the camera and scroll as the camera moves: a slice
// passing behind the camera returns at the far end of its band with fresh noise offsets, and
// slices fade in and out at band ends so that nothing pops. Vertices carry noise coordinates from
// view directions through a noise frame that follows the view.
//
// Per frame: Update, GetFrustumLimits, Update2DNoiseCoords, Make3DGeometry; then draw GetSlices()
// through GetVertices() and GetQuadStrips(). All arrays are sized by Initialize.
class CloudGeometryHelper {
public:
    static constexpr unsigned ElevationSteps = 24; // E
    static constexpr unsigned AzimuthSteps = 36;   // A

    struct Vertex {
        float x, y, z;       // world position with the earth-curvature drop
        float x2, y2, flatZ; // the same without the drop
        float u, v;          // noise texture coordinates
    };

    struct QuadStrip {
        std::vector<unsigned> indices; // into GetVertices(), drawn as a triangle strip
        float radius;
        float radius2;
        float elevation;  // of the strip's lower ring
        float elevation2; // elevation + π/E
    };

    struct RealtimeSlice {
        float distance = 0.0f; // radius, metres from the camera
        float fade = 1.0f;     // 0 … 1
        float noiseU = 0.0f;
        float noiseV = 0.0f;
        float zero = 0.0f;
        float step = 0.0f;                  // the band's step: the slab the slice stands for, metres
        float fadeStep = 0.0f;              // fade × band step
        std::vector<QuadStrip*> quadStrips; // built for it this frame
    };

    CloudGeometryHelper();
    CloudGeometryHelper(const CloudGeometryHelper&) = delete;
    CloudGeometryHelper& operator=(const CloudGeometryHelper&) = delete;

    void Initialize(unsigned sliceCount, float maxDistance);
    void SetCurvedEarth(bool curved) { m_CurvedEarth = curved; }
    // 0 derives the radius from the cloud base (Make3DGeometry).
    void SetEffectiveEarthRadius(float radius) { m_EffectiveEarthRadius = radius; }

    void Update(const math::Vector3& cameraPosition, const math::Vector3& cameraOffset,
                const math::Vector3& viewDirection, const math::Vector3& up);
    void GetFrustumLimits(float tanHalfX, float tanHalfY, float& minElevation, float& maxElevation, float& minAzimuth,
                          float& maxAzimuth);
    void Update2DNoiseCoords();
    void Make3DGeometry(const CloudInterface* cloud);

    // Sorted far to near after Update.
    const std::vector<RealtimeSlice*>& GetSlices() const { return m_Slices; }
    const std::vector<Vertex>& GetVertices() const { return m_Vertices; }
    const std::vector<QuadStrip>& GetQuadStrips() const { return m_QuadStrips; }
    // Vertices and strips written by the last Make3DGeometry (the arrays keep their full size).
    unsigned GetVertexCount() const { return m_VertexCount; }
    unsigned GetQuadStripCount() const { return m_QuadStripCount; }
    const geometry::VelkOrientation& GetNoiseOrientation() const { return m_NoiseOrientation; }
    float GetNoiseOffsetX() const { return m_NoiseOffsetX; }
    float GetNoiseOffsetY() const { return m_NoiseOffsetY; }
    // Accumulated forward motion of the camera.
    float GetOffset() const { return m_Offset; }
    unsigned GetSliceCount() const { return m_SliceCount; }
    // The table entry (u, v) for elevation index i (0 … E) and azimuth index j (taken mod A).
    void GetNoiseCoord(unsigned i, unsigned j, float& u, float& v) const;
    // The last frustum window (GetFrustumLimits): elevations in radians, azimuth indices of 2π/A
    // each, first … last inclusive.
    float GetMinElevation() const { return m_MinElevation; }
    float GetMaxElevation() const { return m_MaxElevation; }
    int GetFirstAzimuthIndex() const { return m_FirstAzimuthIndex; }
    int GetLastAzimuthIndex() const { return m_LastAzimuthIndex; }
    // The bands of slices, coarsest first: the radius of a band's nearest slice, the spacing of its
    // slices (metres), and its slices, nearest first.
    unsigned GetBandCount() const { return static_cast<unsigned>(m_Bands.size()); }
    float GetBandStart(unsigned band) const { return m_Bands[band].start; }
    float GetBandStep(unsigned band) const { return m_Bands[band].step; }
    const std::vector<RealtimeSlice>& GetBandSlices(unsigned band) const { return m_Bands[band].slices; }

private:
    struct Band {
        float start = 0.0f;
        float lastFade = 1.0f;
        float startCopy = 0.0f;
        float step = 0.0f;
        unsigned count = 0;
        std::vector<RealtimeSlice> slices; // increasing radius
    };

    void FreshOffsets(RealtimeSlice& slice);
    // A slice that replaces one passed out of its band: new radius, fresh offsets, no strips.
    void Renew(RealtimeSlice& slice, float radius);
    void ScrollBands(float forward);
    void FollowViewWithNoiseFrame(const math::Vector3& motion);

    float m_NoiseOffsetX = 0.0f;
    float m_NoiseOffsetY = 0.0f;
    math::RandomNumberGenerator m_Random;
    bool m_FirstUpdate = true;
    geometry::VelkOrientation m_NoiseOrientation;
    math::Vector3 m_PreviousPosition;
    math::Vector3 m_PreviousOffset;
    math::Vector3 m_ViewDirection;
    math::Vector3 m_Up;
    std::vector<Band> m_Bands;
    float m_Offset = 0.0f;
    std::vector<RealtimeSlice*> m_Slices;
    std::vector<Vertex> m_Vertices;
    std::vector<QuadStrip> m_QuadStrips;
    std::vector<unsigned> m_UpdateStamps;
    unsigned m_UpdateCounter = 0;
    unsigned m_VertexCount = 0;
    unsigned m_QuadStripCount = 0;
    unsigned m_SliceCount = 0;
    float m_MinElevation = 0.0f;
    float m_MaxElevation = 0.0f;
    int m_FirstAzimuthIndex = 0;
    int m_LastAzimuthIndex = 0;
    bool m_CurvedEarth = true;
    float m_EffectiveEarthRadius = 0.0f;
    float m_MaxDistance = 20000.0f;
    std::vector<float> m_NoiseCoords; // (E + 1)·A pairs
};

} // namespace velk::clouds
