/*
 * Copying and assignment carry the node part, the sky part and the time multiplier together, and
 * each graph time step is scaled before the sky gets it. Definition streaming writes and reads the
 * node header, then the multiplier, then the sky's properties, in that fixed order. State
 * streaming keeps time and place in a raw block, read back through setters, after which the sun is
 * placed again.
 */
#include "sky/SkyNode.h"

#include "graph/meta/RawStream.h"

#include <istream>
#include <ostream>

namespace velk::sky {

using graph::meta::ReadRaw;
using graph::meta::WriteRaw;

SkyNode::SkyNode(const SkyNode& other) : Node(other), Sky(other), m_TimeMultiplier(other.m_TimeMultiplier) {}

// Members keep their defaults first; only a SkyNode source is copied, through the SkyNode
// assignment further down.
SkyNode::SkyNode(const graph::meta::Node& other) {
    if (const auto* sky = dynamic_cast<const SkyNode*>(&other))
        *this = *sky;
}

graph::meta::Node* SkyNode::Creator() { return new SkyNode; }

graph::meta::Node* SkyNode::Clone() const { return new SkyNode(*this); }

bool SkyNode::TimeStep(float seconds) {
    // With the default multiplier of 0 the sky still gets a zero-length step; the result is true
    // in every case.
    Sky::TimeStep(m_TimeMultiplier * seconds);
    return true;
}

graph::meta::Node& SkyNode::operator=(const Node& other) {
    if (const auto* sky = dynamic_cast<const SkyNode*>(&other))
        *this = *sky;
    return *this;
}

SkyNode& SkyNode::operator=(const SkyNode& other) {
    if (this != &other) {
        // The qualified call reaches Node's own assignment, not the Node-taking override in this
        // class.
        Node::operator=(static_cast<const Node&>(other));
        Sky::operator=(other);
        m_TimeMultiplier = other.m_TimeMultiplier;
    }
    return *this;
}

std::ostream& SkyNode::RecursiveStreamOut(std::ostream& stream, bool recursive) const {
    // Reading must follow this same order: node header, multiplier, then the sky's definition
    // properties.
    Node::RecursiveStreamOut(stream, recursive);
    StreamOutAutoPropertiesDefinition(stream);
    return Sky::StreamOutAutoPropertiesDefinition(stream);
}

std::istream& SkyNode::RecursiveStreamIn(std::istream& stream, bool recursive) {
    // The multiplier is stored as read (it has no range); each sky property goes through its
    // setter, so it is clamped and its side effects run.
    Node::RecursiveStreamIn(stream, recursive);
    StreamInAutoPropertiesDefinition(stream);
    return Sky::StreamInAutoPropertiesDefinition(stream);
}

std::ostream& SkyNode::RecursiveStateStreamOut(std::ostream& stream, bool recursive) const {
    Node::RecursiveStateStreamOut(stream, recursive);
    Sky::StreamOutAutoPropertiesState(stream);
    return StateStreamOut(stream);
}

std::istream& SkyNode::RecursiveStateStreamIn(std::istream& stream, bool recursive) {
    Node::RecursiveStateStreamIn(stream, recursive);
    // Reads both 20-byte blocks the write side produces; the values of the second block are the
    // ones kept.
    StateStreamIn(stream);
    return StateStreamIn(stream);
}

std::ostream& SkyNode::StateStreamOut(std::ostream& stream) const {
    WriteRaw(stream, m_DayOfTheYear);
    WriteRaw(stream, m_HourOfTheDay);
    WriteRaw(stream, m_Latitude);
    WriteRaw(stream, m_Longitude);
    WriteRaw(stream, m_Year);
    return stream;
}

std::istream& SkyNode::StateStreamIn(std::istream& stream) {
    // Each value starts as the current one and goes through its setter only if its read succeeds,
    // so a short stream leaves the remaining values unchanged.
    int day = m_DayOfTheYear;
    if (ReadRaw(stream, day))
        SetDayOfTheYear(day);
    float hour = m_HourOfTheDay;
    if (ReadRaw(stream, hour))
        SetHourOfTheDay(hour);
    float latitude = m_Latitude;
    if (ReadRaw(stream, latitude))
        SetLatitude(latitude);
    float longitude = m_Longitude;
    if (ReadRaw(stream, longitude))
        SetLongitude(longitude);
    ReadRaw(stream, m_Year);
    // Runs even when reads fail, so the sun always matches the time and place now held.
    UpdateSunPosition();
    return stream;
}

} // namespace velk::sky

#include "graph/exporttable/Publication.h"

VELK_PUBLISH_CLASS(velk::sky::SkyNode) {
    using velk::sky::SkyNode;
    publish.Base<velk::graph::meta::Node>();
    publish.Base<velk::sky::Sky>();
    publish.Destructor();
    publish.Function("Creator", &SkyNode::Creator);
    publish.Function("Clone", &SkyNode::Clone);
    publish.Function("TimeStep", &SkyNode::TimeStep);
    publish.Function("testSkyNode", &SkyNode::testSkyNode);
    VELK_PUBLISH_PROPERTIES(velk::sky::SkyNode, VELK_SKY_NODE_PROPERTIES)
}
