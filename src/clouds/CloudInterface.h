#pragma once

#include "math/Vector3.h"

namespace velk::clouds {

// What every renderer, the texture generator and the slice geometry ask of a cloud, without
// knowing its class. Positions are world metres (x east, y north, z up); light values are
// fractions in [0, 1]; the light direction is a unit vector pointing toward the light.
class CloudInterface {
public:
    virtual ~CloudInterface() = default;
    // Regenerates the cells if they need it; true when done.
    virtual bool Generate() = 0;
    // Relights for the given direction toward the light; false when cancelled or not done.
    virtual bool ReLight(const math::Vector3& direction) = 0;
    // Relights with the stored light direction.
    virtual bool ReLight() = 0;
    // Metres of cloud along a ray from `start` along the unit `direction`; 0 while the cells need
    // recalculation.
    virtual float GetOpticalPathLength(const math::Vector3& start, const math::Vector3& direction) = 0;
    virtual float GetAmbient(const math::Vector3& position) = 0;
    virtual float GetLight(const math::Vector3& position) const = 0;
    virtual float GetSecondaryLight(const math::Vector3& position) const = 0;
    // A copy of the light direction, valid until the next call.
    virtual const math::Vector3& GetLightDir() = 0;
    // The cloud box in metres.
    virtual void GetExtents(math::Vector3& minimum, math::Vector3& maximum) const = 0;
    // 1 inside a cloudy cell, 0 elsewhere.
    virtual float GetCloudDensity(const math::Vector3& position) const = 0;
    virtual float GetOpticalDensity() const = 0;
    virtual float GetLightExtinction() const = 0;
    // The cell (x, y, z): its cloud bit, and the bytes (0–255, as floats) of the direct and
    // ambient light grids at index x + GridWidth·(y + GridLength·z).
    virtual void GetGridValues(float& cloud, float& light, float& ambient, unsigned x, unsigned y,
                               unsigned z) const = 0;
    // Cells along x, y and z.
    virtual void GetGrid(unsigned& width, unsigned& length, unsigned& height) const = 0;
    virtual float GetFractalScale() const = 0;
    virtual float GetNoiseScale() const = 0;
    virtual float GetLightResponse() const = 0;
    virtual float GetSecondaryResponse() const = 0;
    virtual float GetAnisotropicLight() const = 0;
    virtual float GetAmbientLight() const = 0;
    virtual float GetAlphaSharpness() const = 0;
    virtual bool DoesWrap() const = 0;
    virtual bool NeedsRecalculation() const = 0;
    // Sets the needs-recalculation flag and restarts a sliced march; tells nobody.
    virtual void SetRecalculate(bool recalculate) = 0;
    virtual bool IsRealtime() const = 0;
    // One more automaton step now (also a property-panel action).
    virtual void DoActionMarchOneStep() = 0;
    virtual void SetLightDirection(const math::Vector3& direction) = 0;
    // Advances a sliced march step to `fraction` of the step (absolute within it); false when the
    // step is complete (or there was none to do).
    virtual bool MarchPartial(float fraction) = 0;
    // Advances a sliced relight to `fraction`; false when it is complete (or none was pending).
    virtual bool ReLightPartial(float fraction) = 0;
};

} // namespace velk::clouds
