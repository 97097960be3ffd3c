// The sky node: time stepping through the graph, its node streams, copies, the node factory and
// its settings file.

#include "sky/SkyNode.h"

#include "base/SmartPtr.h"
#include "base/TemporaryDirectory.h"
#include "graph/camera/Camera.h"
#include "graph/meta/Group.h"
#include "graph/meta/NodeVisitor.h"
#include "graph/xml/XMLNode.h"
#include "reflection/NodeFactory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

namespace velk::testing {
namespace {

using base::SmartPtr;
using sky::float4;
using sky::Sky;
using sky::SkyNode;

// Node header: marker 0, name length, the qualified class name, end marker 1.
constexpr std::size_t kHeaderBytes = 4 + 4 + sizeof("velk::sky::SkyNode") - 1 + 4;
// Byte offsets of two definition properties within the sky's 116 bytes.
constexpr std::size_t kHazeOffset = 68;
// Both offsets follow the property order that reflection lists: five floats and three float4
// values (20 + 48 bytes) put Haze at 68, and Haze, LowLevelHaze and xxxxxxxxxxxxxxxxxx add 12 more
// bytes to put Steps at 80.
constexpr std::size_t kStepsOffset = 80;

// Captures the node's definition bytes in a string, so tests can compare whole streams and patch
// single fields by offset.
std::string DefinitionStream(const SkyNode& node) {
    std::ostringstream out;
    node.RecursiveStreamOut(out, false);
    return out.str();
}

// Captures the state bytes the same way; for a SkyNode they come to 40 bytes.
std::string StateStream(const SkyNode& node) {
    std::ostringstream out;
    node.RecursiveStateStreamOut(out, false);
    return out.str();
}

// A sky node with every definition and state property away from its default.
SmartPtr<SkyNode> UnusualSky() {
    SmartPtr<SkyNode> node(new SkyNode);
    // A negative multiplier, which the stream and settings tests expect back unchanged.
    node->SetTimeMultiplier(-7.5f);
    node->Setatmosphere_thickness(50.0f);
    node->SetDensity(1.5f);
    node->SetMieEccentricity(0.7f);
    node->SetGroundHazeEccentricity(0.2f);
    node->SetMieWavelengthExponent(-1.1f);
    node->SetSunRadiance(float4{20.0f, 21.0f, 22.0f, 0.0f});
    node->SetDefaultRayleigh(float4{0.006f, 0.01f, 0.02f, 0.0f});
    node->SetHaze(12.0f);
    node->SetLowLevelHaze(3.0f);
    node->Setxxxxxxxxxxxxxxxxxx(1.0f);
    // 9 lies inside the Steps range of 1 to 50, so it is stored as given.
    node->SetSteps(9);
    node->SetOzoneLevel(0.02f);
    node->SetOzoneLayerAltitude(25.0f);
    node->SetTimezone(-5.0f);
    node->SetPlanetRadius(3390.0f);
    node->SetOzone(float4{0.01f, 0.009f, 0.002f, 0.0f});
    // Year, day, hour, latitude and longitude are the state values; everything above them goes
    // into the definition stream.
    node->SetYear(1987);
    node->SetDayOfTheYear(40);
    node->SetHourOfTheDay(8.25f);
    node->SetLatitude(-0.6f);
    node->SetLongitude(2.0f);
    return node;
}

TEST(SkyNode, TimeMultiplierRunsTheSkyClockThroughTheGraph) {
    SmartPtr<graph::meta::Group> root(new graph::meta::Group);
    SmartPtr<SkyNode> node(new SkyNode);
    // The node hangs under the group, so each root->Accept carries the step down to it.
    root->AddChild(node.get());
    // 3600 sky seconds per graph second: each 1-second step moves the clock on by one hour.
    node->SetTimeMultiplier(3600.0f);
    const float startSeconds = node->GetTimeInSeconds();
    graph::meta::TimeStepVisitor step;
    step.SetTimeStep(1.0f);
    // Thirteen steps from the default 12:00 give 12 + 13 = 25.
    for (int i = 0; i < 13; ++i)
        root->Accept(step);
    // One hour per second of graph time, past 24 without wrapping.
    EXPECT_FLOAT_EQ(node->GetHourOfTheDay(), 25.0f);
    // The total time has moved 13 × 3600 = 46,800 seconds.
    EXPECT_NEAR(node->GetTimeInSeconds() - startSeconds, 13.0f * 3600.0f, 1.0f);
    // The sun follows the clock: 25:00 stands where 01:00 does.
    Sky reference;
    // A plain Sky at 01:00 with otherwise default date and place gives the sun position that the
    // unwrapped 25:00 must match.
    reference.SetHourOfTheDay(1.0f);
    EXPECT_NEAR(node->GetSunElevation(), reference.GetSunElevation(), 1e-4f);
}

TEST(SkyNode, DefaultMultiplierHoldsTheClockButRefreshesTheSky) {
    SmartPtr<SkyNode> node(new SkyNode);
    // With the default multiplier of 0, a step moves no sky time.
    EXPECT_EQ(node->GetTimeMultiplier(), 0.0f);
    EXPECT_STREQ(SkyNode::GetInfoForTimeMultiplier(), "How fast time flows relative to real time.");
    EXPECT_EQ(SkyNode::GetOrdinalOfTimeMultiplier(), 656u);
    node->SetDensity(2.0f); // βR follows only at the next step
    // Ten graph seconds times 0 leave the hour at 12, yet the step still returns true and
    // recomputes βR from the new density.
    EXPECT_TRUE(node->TimeStep(10.0f));
    EXPECT_EQ(node->GetHourOfTheDay(), 12.0f);
    // βR is Density × DefaultRayleigh, so 2 × x once the step has run.
    EXPECT_FLOAT_EQ(node->GetRayleighCoefficients().x, 2.0f * node->GetDefaultRayleigh().x);
}

TEST(SkyNode, DefinitionStreamRoundTripsEveryValue) {
    const SmartPtr<SkyNode> source = UnusualSky();
    const std::string bytes = DefinitionStream(*source);
    // 30 header bytes (4 + 4 + 18 name characters + 4), then the 4-byte multiplier, then the sky's
    // 116 definition bytes: 150 in all.
    ASSERT_EQ(bytes.size(), kHeaderBytes + 4 + 116);

    SmartPtr<SkyNode> copy(new SkyNode);
    std::istringstream in(bytes);
    // A fresh default node that reads the bytes must write them back identically.
    copy->RecursiveStreamIn(in, false);
    EXPECT_EQ(DefinitionStream(*copy), bytes);
    EXPECT_EQ(copy->GetTimeMultiplier(), -7.5f);
    EXPECT_EQ(copy->GetSteps(), 9);
    EXPECT_EQ(copy->GetPlanetRadius(), 3390.0f);
    EXPECT_EQ(copy->GetTimezone(), -5.0f);
    EXPECT_EQ(copy->GetOzone().y, 0.009f);
    // State is not part of the definition stream.
    EXPECT_EQ(copy->GetDayOfTheYear(), 277);
}

TEST(SkyNode, DefinitionStreamComesBackClamped) {
    // The default node's definition, patched in place; each offset skips the 30-byte header and
    // the 4-byte multiplier.
    std::string bytes = DefinitionStream(SkyNode());
    const float haze = 500.0f;
    const int steps = 99;
    // Haze 500 and Steps 99 both lie above their maxima.
    std::memcpy(&bytes[kHeaderBytes + 4 + kHazeOffset], &haze, 4);
    std::memcpy(&bytes[kHeaderBytes + 4 + kStepsOffset], &steps, 4);
    const float multiplier = 1.0e6f; // no range: stored as read
    // The multiplier sits directly after the header, ahead of the sky's bytes.
    std::memcpy(&bytes[kHeaderBytes], &multiplier, 4);

    SmartPtr<SkyNode> node(new SkyNode);
    std::istringstream in(bytes);
    node->RecursiveStreamIn(in, false);
    // Reading applies the same upper limits that the setters apply.
    EXPECT_EQ(node->GetHaze(), Sky::GetMaximumOfHaze());
    EXPECT_EQ(node->GetSteps(), Sky::GetMaximumOfSteps());
    EXPECT_EQ(node->GetTimeMultiplier(), 1.0e6f);
}

TEST(SkyNode, StateStreamHoldsTheFiveValuesTwice) {
    const SmartPtr<SkyNode> source = UnusualSky();
    const std::string bytes = StateStream(*source);
    // 40 bytes: the sky's 20-byte state written twice, which the next line checks half against
    // half.
    ASSERT_EQ(bytes.size(), 40u);
    EXPECT_EQ(bytes.substr(0, 20), bytes.substr(20));
    int day = 0, year = 0;
    float hour = 0.0f;
    // Within each 20-byte half the day sits at byte 0, the hour at 4 and the year at 16.
    std::memcpy(&day, &bytes[0], 4);
    std::memcpy(&hour, &bytes[4], 4);
    std::memcpy(&year, &bytes[16], 4);
    EXPECT_EQ(day, 40);
    EXPECT_EQ(hour, 8.25f);
    EXPECT_EQ(year, 1987);

    // Read into a sky with the source's time zone: the sun lands where the source's stands.
    SmartPtr<SkyNode> copy(new SkyNode);
    // Timezone is part of the definition rather than the state, so it has to be set by hand before
    // the state is read.
    copy->SetTimezone(-5.0f);
    std::istringstream in(bytes);
    // Reading the state recomputes the sun, so azimuth and elevation match the source without a
    // time step.
    copy->RecursiveStateStreamIn(in, false);
    EXPECT_EQ(copy->GetYear(), 1987);
    EXPECT_EQ(copy->GetLatitude(), -0.6f);
    EXPECT_EQ(copy->GetLongitude(), 2.0f);
    EXPECT_FLOAT_EQ(copy->GetSunAzimuth(), source->GetSunAzimuth());
    EXPECT_FLOAT_EQ(copy->GetSunElevation(), source->GetSunElevation());
}

TEST(SkyNode, CopiesTakeNodeSkyAndMultiplierButOnlyFromSkyNodes) {
    const SmartPtr<SkyNode> source = UnusualSky();
    const std::string expected = DefinitionStream(*source) + StateStream(*source);
    // Joins both streams so that a single comparison covers definition and state.
    const auto both = [](const SkyNode& node) { return DefinitionStream(node) + StateStream(node); };

    // Clone returns a base Node; the dynamic_cast checks that its dynamic type is SkyNode.
    SmartPtr<graph::meta::Node> clone(source->Clone());
    auto* cloned = dynamic_cast<SkyNode*>(clone.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(both(*cloned), expected);
    // The clone is not attached to the source's parents.
    EXPECT_EQ(cloned->GetNumParents(), 0u);

    SmartPtr<SkyNode> assigned(new SkyNode);
    // Assignment through base Node references copies the sky and the multiplier when the source is
    // a SkyNode.
    static_cast<graph::meta::Node&>(*assigned) = static_cast<const graph::meta::Node&>(*source);
    EXPECT_EQ(both(*assigned), expected);

    // From another class: nothing changes.
    SmartPtr<graph::camera::Camera> camera(new graph::camera::Camera);
    const std::string before = both(*assigned);
    // Assignment from a Camera leaves the target exactly as it was.
    static_cast<graph::meta::Node&>(*assigned) = static_cast<const graph::meta::Node&>(*camera);
    EXPECT_EQ(both(*assigned), before);
    // Construction from a Camera yields a node equal to a default SkyNode.
    SmartPtr<SkyNode> fromCamera(new SkyNode(*camera));
    EXPECT_EQ(both(*fromCamera), both(SkyNode()));
    SmartPtr<SkyNode> fromSky(new SkyNode(static_cast<const graph::meta::Node&>(*source)));
    EXPECT_EQ(both(*fromSky), expected);

    // GetSky of null gives null.
    EXPECT_EQ(SkyNode::GetSky(nullptr), nullptr);
    EXPECT_EQ(source->testSkyNode(), 1);
}

TEST(SkyNode, NodeFactoryCreatesSkyAndCamera) {
    auto& factory = reflection::NodeFactory::GetInstance();
    // The factory creates nodes from the qualified class name, the same string that the stream
    // header carries.
    SmartPtr<graph::meta::Node> sky(factory.Create("velk::sky::SkyNode"));
    EXPECT_NE(dynamic_cast<SkyNode*>(sky.get()), nullptr);
    SmartPtr<graph::meta::Node> camera(factory.Create("velk::graph::camera::Camera"));
    EXPECT_NE(dynamic_cast<graph::camera::Camera*>(camera.get()), nullptr);
}

// The settings file goes through the published properties: the sky's own and the multiplier.
TEST(SkyNode, SettingsFileRoundTripsThroughReflection) {
    base::tests::TemporaryDirectory directory;
    // The file lives inside the temporary directory.
    const std::string file = (directory.Path() / "sky.xml").string();
    const SmartPtr<SkyNode> source = UnusualSky();
    SmartPtr<graph::xml::XMLNode> xml(new graph::xml::XMLNode);
    const base::Result saved = xml->SaveNode(source.get(), file, false);
    // On failure, Message gives the reason.
    ASSERT_TRUE(saved) << saved.Message();

    SmartPtr<SkyNode> loaded(new SkyNode);
    const base::Result result = xml->LoadNode(loaded.get(), file, false);
    EXPECT_TRUE(result) << result.Message();
    EXPECT_EQ(loaded->GetTimeMultiplier(), -7.5f);
    EXPECT_EQ(loaded->GetSteps(), 9);
    EXPECT_EQ(loaded->GetDayOfTheYear(), 40);
    // Latitude and planet radius are compared with a tolerance; the multiplier, steps and day must
    // match exactly.
    EXPECT_NEAR(loaded->GetLatitude(), -0.6f, 1e-6f);
    EXPECT_NEAR(loaded->GetPlanetRadius(), 3390.0f, 1e-3f);
}

} // namespace
} // namespace velk::testing
