#pragma once

#include "graph/meta/Node.h"
#include "graph/meta/PropertyDeclaration.h"
#include "sky/Sky.h"

#include <iosfwd>

namespace velk::sky {

// The one property the sky node adds to the sky: how fast its clock runs.
// clang-format off
#define VELK_SKY_NODE_PROPERTIES(CATEGORY, RANGED, PLAIN)                                                                \
    PLAIN(float, TimeMultiplier, 656, Definition, 0.0f, NoHook, , "How fast time flows relative to real time.")
// clang-format on

// The atmospheric sky as a scene-graph node: found, time-stepped, streamed, cloned and edited like
// any node, and reached by the renderer through SkyInterface. Each graph time step of dt seconds
// advances the sky's clock by TimeMultiplier·dt seconds (0 by default: the clock stands still, but
// the derived quantities are still refreshed).
//
// Node streams (little-endian; float4 values 16 bytes):
//   definition: node header, TimeMultiplier (4 bytes), the sky's 17 definition properties in
//               ordinal order (116 bytes);
//   state:      DayOfTheYear, HourOfTheDay, Latitude, Longitude, Year (20 bytes), written twice.
class SkyNode : public graph::meta::Node, public Sky {
    VELK_DECLARE_PROPERTIES(VELK_SKY_NODE_PROPERTIES)

public:
    SkyNode() = default;
    SkyNode(const SkyNode& other);
    // A copy when `other` is a SkyNode, else a default sky node.
    explicit SkyNode(const graph::meta::Node& other);
    ~SkyNode() override = default;

    // Creates a default sky node for the node factory.
    static graph::meta::Node* Creator();

    // The sky part; null for a null node.
    static Sky* GetSky(SkyNode* node) { return node; }
    Sky* GetSky() { return this; }

    Node* Clone() const override;
    bool TimeStep(float seconds) override;
    // Copies node part, sky part and multiplier when `other` is a SkyNode; otherwise nothing.
    Node& operator=(const Node& other) override;
    SkyNode& operator=(const SkyNode& other);

    std::ostream& RecursiveStreamOut(std::ostream& stream, bool recursive) const override;
    std::istream& RecursiveStreamIn(std::istream& stream, bool recursive) override;
    std::ostream& RecursiveStateStreamOut(std::ostream& stream, bool recursive) const override;
    std::istream& RecursiveStateStreamIn(std::istream& stream, bool recursive) override;

    // Tells a sky node apart through the node's dispatch table; always 1.
    virtual int testSkyNode() { return 1; }

protected:
    // The five state properties (20 bytes): DayOfTheYear, HourOfTheDay, Latitude, Longitude, Year.
    std::ostream& StateStreamOut(std::ostream& stream) const;
    // Reads them back: the first four through their setters, Year as stored, then the sun is
    // placed again.
    std::istream& StateStreamIn(std::istream& stream);
};

} // namespace velk::sky
