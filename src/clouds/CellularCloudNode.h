#pragma once

#include "clouds/CellularCloudGrid.h"
#include "clouds/CloudClientInterface.h"
#include "clouds/CloudInterface.h"
#include "clouds/MemoryBlock.h"
#include "clouds/Noise3D.h"
#include "geometry/VelkOrientation.h"
#include "graph/meta/ClientUser.h"
#include "graph/meta/MemoryInterface.h"
#include "graph/meta/Node.h"
#include "graph/meta/PropertyDeclaration.h"
#include "graph/meta/Resource.h"
#include "graph/standardnodes/ShowProgressInterface.h"
#include "graph/standardnodes/VisualDebugInterface.h"
#include "math/RandomNumberGenerator.h"
#include "math/Vector3.h"

#include <iosfwd>
#include <string>

namespace velk::clouds {

// The node's properties: (Type, Name, Ordinal, Kind, Default, [Minimum, Maximum,] Hook, Virtual,
// Help). Positions and sizes in metres, x east, y north, z up.
#define VELK_CLOUDS_CELLULAR_CLOUD_NODE_PROPERTIES(CATEGORY, RANGED, PLAIN)                                            \
    CATEGORY(Position, 378, 398)                                                                                       \
    RANGED(float, CentreX, 383, Definition, 0.0f, -50000.0f, 50000.0f, NeedRegen, ,                                    \
           "X (Eastward) centre of cloud volume (metres)")                                                             \
    RANGED(float, CentreY, 388, Definition, 0.0f, -50000.0f, 50000.0f, NeedRegen, ,                                    \
           "Y (Northward) centre of cloud volume (metres)")                                                            \
    RANGED(float, CloudBaseZ, 393, Definition, 1000.0f, 0.0f, 40000.0f, NeedRegen, ,                                   \
           "Z (Vertical) base of cloud volume (metres)")                                                               \
    CATEGORY(Size, 403, 423)                                                                                           \
    RANGED(float, CloudWidth, 408, Definition, 80000.0f, 2000.0f, 400000.0f, NeedRegen, ,                              \
           "Width in X (East-West) direction (metres)")                                                                \
    RANGED(float, CloudLength, 413, Definition, 80000.0f, 2000.0f, 400000.0f, NeedRegen, ,                             \
           "Length in Y (North-South) direction (metres)")                                                             \
    RANGED(float, CloudHeight, 418, Definition, 1200.0f, 0.0f, 15000.0f, NeedRegen, ,                                  \
           "Height of cloud volume(metres)")                                                                           \
    CATEGORY(Lighting, 428, 478)                                                                                       \
    PLAIN(bool, Quicklight, 433, Definition, true, ChangedQuicklight, ,                                                \
          "If checked, lighting is done using Quicklight, much faster than full lighting.")                            \
    RANGED(float, Extinction, 438, Definition, 0.005f, 0.0f, 0.02f, NeedRelight, ,                                     \
           "Density for lighting calculations (usually close to Density value)")                                       \
    RANGED(unsigned int, ScatteringStep, 443, Definition, 6u, 2u, 16u, NeedRelight, ,                                  \
           "Step size for scattering calculations")                                                                    \
    RANGED(unsigned int, ScatteringSamples, 448, Definition, 18u, 0u, 64u, NeedRelight, ,                              \
           "Number of Monte-Carlo (random) samples for internal scattering")                                           \
    RANGED(float, LightResponseMultiplier, 453, Definition, 1.0f, 0.0f, 2.0f, NeedRender, ,                            \
           "How brightly the cloud scatters sunlight in all directions")                                               \
    RANGED(float, AnisotropicLightMultiplier, 458, Definition, 1.0f, 0.0f, 2.0f, NeedRender, ,                         \
           "How brightly the cloud scatters sunlight in the light direction")                                          \
    RANGED(float, AmbientLightMultiplier, 463, Definition, 1.0f, 0.0f, 5.0f, NeedRender, ,                             \
           "How brightly the cloud scatters ambient light")                                                            \
    RANGED(float, SecondaryLightMultiplier, 468, Definition, 1.0f, 0.0f, 2.0f, ChangedSecondaryLightMultiplier, ,      \
           "Light contribution from secondary (internal) scattering")                                                  \
    PLAIN(bool, SeparateSecondaryLight, 473, Definition, false, ChangedSeparateSecondaryLight, ,                       \
          "Secondary direct lighting is put in a separate buffer.")                                                    \
    CATEGORY(Appearance, 483, 508)                                                                                     \
    RANGED(float, Density, 488, Definition, 0.002f, 0.0f, 0.01f, NeedRender, , "Density of clouds for rendering")      \
    RANGED(float, FractalOffsetScale, 493, Definition, 1200.0f, 0.0f, 5000.0f, NeedRender, ,                           \
           "Size of fractal offsets")                                                                                  \
    RANGED(float, FractalRepeatLength, 498, Definition, 20000.0f, 0.0f, 60000.0f, NeedRender, ,                        \
           "Repeat length of fractal offsets")                                                                         \
    RANGED(float, AlphaSharpnessMultiplier, 503, Definition, 0.0f, 0.0f, 0.8f, NeedRender, ,                           \
           "How sharply defined the cloud edges are")                                                                  \
    CATEGORY(Animation, 513, 523)                                                                                      \
    RANGED(unsigned int, NoisePeriod, 518, Definition, 8u, 1u, 65536u, NoHook, ,                                       \
           "Period (in march steps) over which noise changes")

// The cloud as the rest of the system sees it: a node that owns a cellular cloud grid, places it
// in the world as a box (centre, base altitude, size in metres), generates it whole or in slices
// spread over frames, animates its noise, lights it, tells its clients (the view node) when they
// must regenerate, relight or redraw, and saves and loads itself.
//
// Binary node stream (RecursiveStreamOut with recursive false), 233 bytes, little-endian:
//   offset   0  node header, 43 bytes: u32 0, u32 31, "velk::clouds::CellularCloudNode", u32 1
//   offset  43  the node's 20 properties in ordinal order, 74 bytes (bool 1 byte, others 4)
//   offset 117  the grid's 12 properties, 42 bytes
//   offset 159  the node's 20 properties again, 74 bytes (on reading, this copy wins)
// There is no state payload. A ".cloudgrid" file is this stream followed by the grid part
// (CellularCloudGrid::SaveGrid), which therefore starts at byte 233.
class CellularCloudNode : public CellularCloudGrid,
                          public graph::meta::Node,
                          public CloudInterface,
                          public graph::standardnodes::VisualDebugInterface,
                          public graph::meta::ResourceUser<graph::standardnodes::ShowProgressInterface>,
                          public graph::meta::ClientUser<CloudClientInterface>,
                          public graph::meta::ResourceUser<graph::meta::MemoryInterface> {
public:
    CellularCloudNode();
    // Copies travel through the node stream (operator=); the cells are not copied.
    CellularCloudNode(const CellularCloudNode&) = delete;
    ~CellularCloudNode() override;

    static graph::meta::Node* Creator();

    VELK_DECLARE_PROPERTIES(VELK_CLOUDS_CELLULAR_CLOUD_NODE_PROPERTIES)

    // CellularCloudGrid
    unsigned GetMemoryUsage() const override;
    void Recalculate() override;
    void ChangedGrid() override;
    // The node stream, the (empty) state stream, then the grid part.
    void SaveGrid(std::ostream& stream) const override;
    // Reads what SaveGrid writes. The node stream and the grid part are read into scratch state
    // and checked first (the node header must name this class, no property may be a NaN, the grid
    // part must be whole and its dimensions valid); only then are the properties applied as a node
    // stream read would apply them and the cells replaced. A refused stream leaves the node exactly
    // as it was and says why in `reason`. Afterwards a relight is requested.
    bool LoadGrid(std::istream& stream, std::string* reason = nullptr) override;
    // Reads what a ".cloud" document holds: the node stream and the (empty) state stream, checked in
    // scratch state as LoadGrid checks them before anything changes. A stream that does not start
    // with this class's node header, ends inside the properties or holds a NaN is refused, leaves the
    // node as it was and says why in `reason`; bytes after the state stream are not read.
    bool LoadStream(std::istream& stream, std::string* reason = nullptr);

    // Node
    Node* Clone() const override;
    bool TimeStep(float seconds) override;
    Node& operator=(const Node& other) override;
    CellularCloudNode& operator=(const CellularCloudNode& other);
    std::ostream& RecursiveStreamOut(std::ostream& stream, bool recursive) const override;
    std::istream& RecursiveStreamIn(std::istream& stream, bool recursive) override;
    std::ostream& RecursiveStateStreamOut(std::ostream& stream, bool recursive) const override;
    std::istream& RecursiveStateStreamIn(std::istream& stream, bool recursive) override;

    // CloudInterface
    bool Generate() override;
    bool ReLight(const math::Vector3& direction) override;
    bool ReLight() override;
    float GetOpticalPathLength(const math::Vector3& start, const math::Vector3& direction) override;
    float GetAmbient(const math::Vector3& position) override;
    float GetLight(const math::Vector3& position) const override;
    float GetSecondaryLight(const math::Vector3& position) const override;
    const math::Vector3& GetLightDir() override;
    void GetExtents(math::Vector3& minimum, math::Vector3& maximum) const override;
    float GetCloudDensity(const math::Vector3& position) const override;
    float GetOpticalDensity() const override { return m_Density; }
    float GetLightExtinction() const override { return m_Extinction; }
    void GetGridValues(float& cloud, float& light, float& ambient, unsigned x, unsigned y, unsigned z) const override;
    void GetGrid(unsigned& width, unsigned& length, unsigned& height) const override;
    float GetFractalScale() const override { return m_FractalOffsetScale; }
    // The repeat length of the fractal offsets (metres); the grid's noise scale is
    // CellularCloudGrid::GetNoiseScale.
    float GetNoiseScale() const override { return m_FractalRepeatLength; }
    float GetLightResponse() const override { return m_LightResponseMultiplier; }
    float GetSecondaryResponse() const override { return m_SecondaryLightMultiplier; }
    float GetAnisotropicLight() const override { return m_AnisotropicLightMultiplier; }
    float GetAmbientLight() const override { return m_AmbientLightMultiplier; }
    float GetAlphaSharpness() const override { return m_AlphaSharpnessMultiplier; }
    bool DoesWrap() const override { return m_Wrap; }
    bool NeedsRecalculation() const override { return m_NeedsRecalculation; }
    void SetRecalculate(bool recalculate) override;
    bool IsRealtime() const override { return m_Realtime; }
    void DoActionMarchOneStep() override;
    void SetLightDirection(const math::Vector3& direction) override;
    bool MarchPartial(float fraction) override;
    bool ReLightPartial(float fraction) override;

    // VisualDebugInterface: the twelve edges of the cloud box as GetExtents gives it now.
    unsigned GetNumLines() override { return 12; }
    void GetLine(unsigned index, float* start, float* end) override;

    void SetRelight(bool relight);
    bool NeedsRelight() const { return m_NeedsRelight; }

    // The two noises of the animation: the one the grid samples and the one it drifts toward.
    const Noise3D& GetCurrentNoise() const { return m_CurrentNoise; }
    const Noise3D& GetNextNoise() const { return m_NextNoise; }
    float GetNoisePhase() const { return m_NoisePhase; }
    unsigned GetMarchProgress() const { return m_MarchProgress; }
    // The progress and memory services attached by the groups above the node (or null).
    graph::standardnodes::ShowProgressInterface* GetProgressService();
    graph::meta::MemoryInterface* GetMemoryService();

protected:
    // Notifications of the clients, in their list order.
    void NeedRegen();
    void NeedRelight();
    void NeedRender();
    // Property hooks.
    void ChangedQuicklight();
    void ChangedSecondaryLightMultiplier();
    void ChangedSeparateSecondaryLight();

    // Moves the current noise along its straight path toward the next noise, one march step of
    // NoisePeriod; at the end of the path the next noise becomes current and a new one is drawn.
    void MixNoiseFunction();

    // The node's own fields after the grid's part: its stream composes the grid's chain with its own.
    std::ostream& StreamOut(std::ostream& stream) const;
    std::istream& StreamIn(std::istream& stream);
    std::ostream& StateStreamOut(std::ostream& stream) const { return stream; }
    std::istream& StateStreamIn(std::istream& stream) { return stream; }

    void PrepareToDestroy() override;

    // Lighting (CellularCloudNodeLighting.cpp). dims are the light grid's cells along the X, Y and
    // Z axes of its frame; a grid is indexed k + nz·(j + ny·i) with k counting toward the light.
    // The light frame for `direction` (a unit vector toward the light): Z along it, origin at the
    // corner of the light box (the cloud box reaching down to altitude 0) least along every axis,
    // axes scaled to the box's extents. Returns the box's extent along Z in metres.
    float DefineLightFrame(const math::Vector3& direction, geometry::VelkOrientation& frame) const;
    // The mix of transmittance and thinned transmittance in a combined quicklight grid.
    float QuicklightMix() const;
    void CalcLightParameters(const math::Vector3& direction, geometry::VelkOrientation& frame, math::Vector3& scale,
                             unsigned* dims, unsigned cellCount);
    bool FillLightGrid(unsigned char* grid, const math::Vector3& direction, geometry::VelkOrientation& frame,
                       math::Vector3& scale, const unsigned* dims);
    bool DoQuicklight(unsigned char* grid, unsigned char* second, bool separate, const geometry::VelkOrientation& frame,
                      const unsigned* dims, float mix);
    void DoQuicklightStep(unsigned i, unsigned j, unsigned char* grid, unsigned char* second, bool separate,
                          const geometry::VelkOrientation& frame, const unsigned* dims, float mix);
    bool SecondaryScattering(unsigned char* out, const unsigned char* in, const geometry::VelkOrientation& frame,
                             const math::Vector3& scale, const unsigned* dims);
    float GetLightFromGrid(const math::Vector3& position, const geometry::VelkOrientation& frame,
                           const math::Vector3& scale, const unsigned char* grid, const unsigned* dims) const;
    static math::Vector3 ProjectToEdge(const math::Vector3& point, const math::Vector3& direction,
                                       const math::Vector3& minimum, const math::Vector3& maximum);
    float InternalCalcOpticalPathLength(const math::Vector3& start, const math::Vector3& direction) const;

    unsigned m_SecondaryLightSize = 0;              // bytes of the secondary light buffer
    math::RandomNumberGenerator m_ScatteringRandom; // Monte-Carlo directions of the full lighting
    // The cloud box in metres, recorded by Generate (and by LoadGrid): the cells span it.
    math::Vector3 m_BoxMinimum{0.0f, 0.0f, 0.0f};
    math::Vector3 m_BoxMaximum{0.0f, 0.0f, 0.0f};
    math::Vector3 m_BoxSize{0.0f, 0.0f, 0.0f};
    Noise3D m_CurrentNoise; // the noise the grid samples
    Noise3D m_NextNoise;    // the noise it drifts toward
    bool m_NeedsRelight = true;
    unsigned m_DirectLightCount = 0;                  // allocated cells of the direct light grid
    unsigned m_AmbientLightCount = 0;                 // allocated cells of the ambient light grid
    math::Vector3 m_LightDirection{0.0f, 0.0f, 1.0f}; // unit vector toward the light
    math::Vector3 m_LightDirectionCopy{0.0f, 0.0f, 1.0f};
    MemoryBlock m_DirectLight;    // bytes, v/255 = transmittance of sunlight
    MemoryBlock m_AmbientLight;   // bytes, v/255 = transmittance of light from straight above
    MemoryBlock m_SecondaryLight; // bytes, light scattered once more inside the cloud
    geometry::VelkOrientation m_DirectLightFrame;
    geometry::VelkOrientation m_AmbientLightFrame;
    math::Vector3 m_DirectLightScale{1.0f, 1.0f, 1.0f};
    math::Vector3 m_AmbientLightScale{1.0f, 1.0f, 1.0f};
    unsigned m_DirectLightDims[3] = {0, 0, 0};
    unsigned m_AmbientLightDims[3] = {0, 0, 0};
    float m_NoisePhase = 0.0f;       // position on the path from the current noise to the next, 0 … 1
    unsigned m_MarchProgress = 0;    // the next slice of a sliced march
    unsigned m_LightGridDivisor = 1; // cells of the cloud grid per light grid cell along an axis
    unsigned m_RelightProgress = 0;  // the next slice of a sliced relight

private:
    void TellClients(void (CloudClientInterface::*message)());
    // The checked reading of the node and state streams shared by LoadStream and LoadGrid: the bytes
    // taken, once they read whole into a scratch node of this class; then their replay into this one.
    bool ReadCheckedStream(std::istream& stream, std::string& recorded, std::string* reason) const;
    void ReplayStream(const std::string& recorded);
    // The name of the first floating-point property that holds a NaN, or null.
    const char* FirstNaNProperty() const;
};

} // namespace velk::clouds
