// The cloud node's lighting: light frames and grid dimensions, direct transmittance, quicklight
// (whole and sliced), Monte-Carlo secondary scattering, the light lookups and the optical path
// length.
//
// PLACEHOLDER: the lighting is not written yet. Every function below keeps its designed signature
// and does the least that leaves callers safe: no light grid is filled, every relight reports that
// it did not finish (so needs-relight stays set), and every lookup answers 0.

#include "clouds/CellularCloudNode.h"

namespace velk::clouds {

void CellularCloudNode::SetLightDirection(const math::Vector3& direction) { m_LightDirection = direction; }

bool CellularCloudNode::ReLight(const math::Vector3& direction) {
    SetLightDirection(direction);
    return false;
}

bool CellularCloudNode::ReLight() { return ReLight(m_LightDirection); }

bool CellularCloudNode::ReLightPartial(float) { return false; }

float CellularCloudNode::GetOpticalPathLength(const math::Vector3& start, const math::Vector3& direction) {
    return InternalCalcOpticalPathLength(start, direction);
}

float CellularCloudNode::GetAmbient(const math::Vector3&) { return 0.0f; }

float CellularCloudNode::GetLight(const math::Vector3&) const { return 0.0f; }

float CellularCloudNode::GetSecondaryLight(const math::Vector3&) const { return 0.0f; }

void CellularCloudNode::CalcLightParameters(const math::Vector3&, geometry::VelkOrientation&, math::Vector3&, unsigned*,
                                            unsigned) {}

bool CellularCloudNode::FillLightGrid(unsigned char*, const math::Vector3&, geometry::VelkOrientation&, math::Vector3&,
                                      const unsigned*) {
    return false;
}

bool CellularCloudNode::DoQuicklight(unsigned char*, unsigned char*, bool, const geometry::VelkOrientation&,
                                     const unsigned*, float) {
    return false;
}

void CellularCloudNode::DoQuicklightStep(unsigned, unsigned, unsigned char*, unsigned char*, bool,
                                         const geometry::VelkOrientation&, const unsigned*, float) {}

bool CellularCloudNode::SecondaryScattering(unsigned char*, const unsigned char*, const geometry::VelkOrientation&,
                                            const math::Vector3&, const unsigned*) {
    return false;
}

float CellularCloudNode::GetLightFromGrid(const math::Vector3&, const geometry::VelkOrientation&, const math::Vector3&,
                                          const unsigned char*, const unsigned*) const {
    return 0.0f;
}

math::Vector3 CellularCloudNode::ProjectToEdge(const math::Vector3& point, const math::Vector3&, const math::Vector3&,
                                               const math::Vector3&) {
    return point;
}

float CellularCloudNode::InternalCalcOpticalPathLength(const math::Vector3&, const math::Vector3&) const {
    return 0.0f;
}

} // namespace velk::clouds
