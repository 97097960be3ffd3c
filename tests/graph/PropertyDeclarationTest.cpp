/*
 * Checks the members that the property declaration generates for SampleGrid and SampleCloud: the
 * static describing members, the setters with their hooks and range clamps, and the definition and
 * state streams. Expected streams are built byte by byte with Le32 and compared through Hex, so a
 * mismatch prints both byte images. Setter cases read the hook log kept by the sample classes,
 * whose entries snapshot the hooked values at the moment each hook ran; that snapshot is how the
 * order store, hook, clamp is observed. Stream tests read back a stream written by a filled grid,
 * sometimes after editing, truncating or corrupting its bytes.
 */
#include "graph/LargestAllocation.h"
#include "graph/ReflectionSamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <type_traits>

namespace velk::testing {
namespace {

// The generated members are found by name and signature through the export table, so their
// shapes are part of the contract: scalars by value, compound values by const reference, and the
// describing members static.
static_assert(std::is_same_v<decltype(&SampleGrid::GetHumidity), float (SampleGrid::*)() const>);
static_assert(std::is_same_v<decltype(&SampleGrid::SetHumidity), void (SampleGrid::*)(float)>);
static_assert(std::is_same_v<decltype(&SampleGrid::GetLabel), const std::string& (SampleGrid::*)() const>);
static_assert(std::is_same_v<decltype(&SampleGrid::SetLabel), void (SampleGrid::*)(const std::string&)>);
// Taking the address of a static member gives a plain function pointer, so these asserts fail to
// compile if a describing member stops being static or changes its return type.
static_assert(std::is_same_v<decltype(&SampleGrid::GetMinimumOfMarchSteps), unsigned int (*)()>);
static_assert(std::is_same_v<decltype(&SampleGrid::GetMaximumOfHumidity), float (*)()>);
static_assert(std::is_same_v<decltype(&SampleGrid::GetInfoForWrap), const char* (*)()>);
static_assert(std::is_same_v<decltype(&SampleGrid::GetOrdinalOfWrap), unsigned int (*)()>);
static_assert(std::is_same_v<decltype(&SampleGrid::BeginOrdinalOfCategoryDetail), unsigned int (*)()>);

// Little-endian byte images, spelled out rather than copied from memory, so that the expected
// streams pin the encoding itself.
std::string Le32(std::uint32_t value) {
    // Converting to char keeps the low eight bits, so no mask is needed: Le32(7) is 07 00 00 00
    // and Le32(0xFFFFFFFE) is FE FF FF FF.
    return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
            static_cast<char>(value >> 24)};
}

constexpr std::uint32_t kQuarterBits = 0x3E800000; // 0.25f in IEEE single precision

std::string Hex(const std::string& bytes) {
    std::string text;
    // Two hex digits and a space per byte, plus the terminator that snprintf always writes.
    char digits[4];
    for (unsigned char byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02X ", byte);
        text += digits;
    }
    return text;
}

// A grid with a value other than the default in every property.
void FillDistinctValues(SampleGrid& grid) {
    // Each value lies inside its range, so no clamp alters it and the stream shows the values
    // exactly as set.
    grid.SetGridLength(128);
    grid.SetGridWidth(256);
    grid.SetGridHeight(20);
    grid.SetMarchSteps(42);
    grid.SetRandomSeed(999);
    grid.SetHumidity(0.25f);
    grid.SetWrap(false);
    grid.SetLabel("cumulus");
    grid.SetStep(-2);
    grid.SetPreview(true);
}

// The definition stream of FillDistinctValues: the seven grid properties, then the label.
const std::string kDistinctDefinition = Le32(128) + Le32(256) + Le32(20) + Le32(42) + Le32(999) + Le32(kQuarterBits) +
                                        std::string(1, '\0') + Le32(7) + "cumulus";

// Writes only the auto-property definition stream, with no node header, so the result compares
// directly with kDistinctDefinition.
std::string DefinitionOf(const SampleGrid& grid) {
    std::ostringstream stream;
    grid.StreamOutAutoPropertiesDefinition(stream);
    return stream.str();
}

// Reads into an existing grid, so anything the stream does not supply keeps the value the grid
// already had.
void ReadDefinition(SampleGrid& grid, const std::string& bytes) {
    std::istringstream stream(bytes);
    grid.StreamInAutoPropertiesDefinition(stream);
}

TEST(PropertyDeclaration, DescribingMembersFollowTheDeclaration) {
    EXPECT_STREQ(SampleGrid::GetInfoForHumidity(), "Humidity coefficient: more humid = more clouds");
    // Ordinals and category bounds come back exactly as written in
    // VELK_TESTING_SAMPLE_GRID_PROPERTIES.
    EXPECT_EQ(SampleGrid::GetOrdinalOfHumidity(), 336u);
    EXPECT_EQ(SampleGrid::GetMinimumOfHumidity(), 0.0f);
    EXPECT_EQ(SampleGrid::GetMaximumOfHumidity(), 1.0f);
    EXPECT_EQ(SampleGrid::GetMinimumOfGridHeight(), 4u);
    EXPECT_EQ(SampleGrid::GetMaximumOfGridHeight(), 32u);
    EXPECT_EQ(SampleGrid::BeginOrdinalOfCategoryGeneration(), 321u);
    EXPECT_EQ(SampleGrid::EndOrdinalOfCategoryGeneration(), 371u);

    struct Member {
        const char* name;
        unsigned ordinal, begin, end;
    };
    const Member members[] = {
        {"GridLength", SampleGrid::GetOrdinalOfGridLength(), SampleGrid::BeginOrdinalOfCategoryDetail(),
         SampleGrid::EndOrdinalOfCategoryDetail()},
        {"GridHeight", SampleGrid::GetOrdinalOfGridHeight(), SampleGrid::BeginOrdinalOfCategoryDetail(),
         SampleGrid::EndOrdinalOfCategoryDetail()},
        {"MarchSteps", SampleGrid::GetOrdinalOfMarchSteps(), SampleGrid::BeginOrdinalOfCategoryGeneration(),
         SampleGrid::EndOrdinalOfCategoryGeneration()},
        {"Wrap", SampleGrid::GetOrdinalOfWrap(), SampleGrid::BeginOrdinalOfCategoryGeneration(),
         SampleGrid::EndOrdinalOfCategoryGeneration()},
    };
    // Each sampled property must lie strictly inside its category's bounds, e.g. GridLength 301
    // between Detail's 296 and 316, and MarchSteps 326 between Generation's 321 and 371.
    for (const Member& member : members) {
        EXPECT_LT(member.begin, member.ordinal) << member.name;
        EXPECT_LT(member.ordinal, member.end) << member.name;
    }
}

// Set<P>: store, run the hook (which sees the stored, unclamped value), then clamp.
TEST(PropertyDeclaration, SetterStoresRunsTheHookThenClamps) {
    using Values = SampleGrid::Values;
    // field picks one member of a Values snapshot and widens it to double, so float, unsigned and
    // bool cases share one table; 4294967295 is exact in a double.
    struct Case {
        const char* what;
        std::function<void(SampleGrid&)> set;
        std::function<double(const Values&)> field;
        const char* hook;
        double seenByHook;
        double stored;
    };
    const auto humidity = [](const Values& v) { return double(v.humidity); };
    const auto marchSteps = [](const Values& v) { return double(v.marchSteps); };
    const auto randomSeed = [](const Values& v) { return double(v.randomSeed); };
    const auto gridHeight = [](const Values& v) { return double(v.gridHeight); };
    const auto wrap = [](const Values& v) { return double(v.wrap); };
    // clang-format off
    const Case cases[] = {
        {"humidity above the maximum", [](SampleGrid& g) { g.SetHumidity(1.5f); }, humidity, "NeedRecalculate", 1.5, 1.0},
        {"humidity below the minimum", [](SampleGrid& g) { g.SetHumidity(-0.5f); }, humidity, "NeedRecalculate", -0.5, 0.0},
        {"humidity at the minimum", [](SampleGrid& g) { g.SetHumidity(0.0f); }, humidity, "NeedRecalculate", 0.0, 0.0},
        {"humidity at the maximum", [](SampleGrid& g) { g.SetHumidity(1.0f); }, humidity, "NeedRecalculate", 1.0, 1.0},
        {"march steps above the maximum", [](SampleGrid& g) { g.SetMarchSteps(250); }, marchSteps, "NeedRecalculate", 250, 100},
        {"march steps at the maximum", [](SampleGrid& g) { g.SetMarchSteps(100); }, marchSteps, "NeedRecalculate", 100, 100},
        {"march steps at a minimum of 0", [](SampleGrid& g) { g.SetMarchSteps(0); }, marchSteps, "NeedRecalculate", 0, 0},
        // Compared as unsigned: the largest value is above the maximum, not a negative number.
        {"march steps at the largest unsigned", [](SampleGrid& g) { g.SetMarchSteps(0xFFFFFFFFu); }, marchSteps,
         "NeedRecalculate", 4294967295.0, 100},
        {"random seed below the minimum", [](SampleGrid& g) { g.SetRandomSeed(0); }, randomSeed, "NeedRecalculate", 0, 1},
        {"random seed at the minimum", [](SampleGrid& g) { g.SetRandomSeed(1); }, randomSeed, "NeedRecalculate", 1, 1},
        {"random seed just above the maximum", [](SampleGrid& g) { g.SetRandomSeed(1001); }, randomSeed,
         "NeedRecalculate", 1001, 1000},
        {"grid height just below the minimum", [](SampleGrid& g) { g.SetGridHeight(3); }, gridHeight, "ChangedGrid", 3, 4},
        {"grid height just above the maximum", [](SampleGrid& g) { g.SetGridHeight(33); }, gridHeight, "ChangedGrid", 33, 32},
        // No equality test: storing the value already held still runs the hook.
        {"wrap unchanged", [](SampleGrid& g) { g.SetWrap(true); }, wrap, "NeedRecalculate", 1, 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SampleGrid grid;
        c.set(grid);
        // Every case makes one set on a fresh grid, so exactly one hook entry is expected; seen is
        // the snapshot taken inside the hook and Current() the value left afterwards, e.g.
        // humidity 1.5 seen and 1.0 stored.
        ASSERT_EQ(grid.HookCalls().size(), 1u);
        EXPECT_EQ(grid.HookCalls()[0].hook, c.hook);
        EXPECT_EQ(c.field(grid.HookCalls()[0].seen), c.seenByHook);
        EXPECT_EQ(c.field(grid.Current()), c.stored);
    }
}

TEST(PropertyDeclaration, SignedRangeClampsBothWays) {
    SampleGrid grid;
    // Step has no hook and a range of -10 to 10, so both ends clamp, and a value at the bound is
    // stored as it is.
    grid.SetStep(-11);
    EXPECT_EQ(grid.GetStep(), -10);
    grid.SetStep(11);
    EXPECT_EQ(grid.GetStep(), 10);
    grid.SetStep(-10);
    EXPECT_EQ(grid.GetStep(), -10);
}

TEST(PropertyDeclaration, NaNPassesTheRangeUnchanged) {
    SampleGrid grid;
    // Every comparison with NaN is false, so neither bound applies; the test expects NaN to be
    // both stored and seen by the hook.
    grid.SetHumidity(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(std::isnan(grid.GetHumidity()));
    ASSERT_EQ(grid.HookCalls().size(), 1u);
    EXPECT_TRUE(std::isnan(grid.HookCalls()[0].seen.humidity));
}

TEST(PropertyDeclaration, HookDispatchesToTheDerivedClass) {
    SampleCloud cloud;
    // GridWidth's range starts at 8, so 4 is clamped; the count shows that the ChangedGrid run by
    // the setter is SampleCloud's override, which then logs through the grid's own.
    cloud.SetGridWidth(4);
    EXPECT_EQ(cloud.CloudChangedGridCalls(), 1);
    EXPECT_EQ(cloud.GetGridWidth(), 8u);
}

TEST(PropertyDeclaration, DefinitionStreamHoldsRawValuesInDeclarationOrder) {
    SampleGrid grid;
    FillDistinctValues(grid);
    EXPECT_EQ(Hex(DefinitionOf(grid)), Hex(kDistinctDefinition));

    grid.SetLabel("");
    // Drops the 4-byte length and the 7 bytes of "cumulus"; an empty label is written as its zero
    // length alone.
    const std::string withoutLabel = kDistinctDefinition.substr(0, kDistinctDefinition.size() - 4 - 7);
    EXPECT_EQ(Hex(DefinitionOf(grid)), Hex(withoutLabel + Le32(0)));
}

TEST(PropertyDeclaration, StateStreamHoldsOnlyStateProperties) {
    SampleGrid grid;
    FillDistinctValues(grid);
    std::ostringstream state;
    grid.StreamOutAutoPropertiesState(state);
    // Step is the only State property, and -2 in two's complement is 0xFFFFFFFE; Preview is not
    // streamed, and the definition properties go to the other stream.
    EXPECT_EQ(Hex(state.str()), Hex(Le32(0xFFFFFFFE)));

    SampleGrid other;
    std::istringstream in(state.str());
    other.StreamInAutoPropertiesState(in);
    EXPECT_EQ(other.GetStep(), -2);
    EXPECT_EQ(other.GetGridLength(), 64u) << "a state read must leave definition properties alone";

    // SampleCloud declares no state property of its own.
    SampleCloud cloud;
    std::ostringstream cloudState;
    cloud.StreamOutAutoPropertiesState(cloudState);
    // The empty result shows that the cloud's generated state writer covers only its own
    // declaration list, where Density is a definition property, and not the Step it inherits.
    EXPECT_EQ(cloudState.str().size(), 0u);
}

TEST(PropertyDeclaration, DefinitionStreamReadsBackThroughTheSetters) {
    SampleGrid written;
    FillDistinctValues(written);
    SampleGrid read;
    read.SetLabel("stratus");
    // Clears the log so only the read's hooks are counted: three ChangedGrid for the grid sizes
    // and four NeedRecalculate, since Label has no hook.
    read.ForgetHookCalls();
    ReadDefinition(read, DefinitionOf(written));

    EXPECT_EQ(read.GetGridLength(), 128u);
    EXPECT_EQ(read.GetGridWidth(), 256u);
    EXPECT_EQ(read.GetGridHeight(), 20u);
    EXPECT_EQ(read.GetMarchSteps(), 42u);
    EXPECT_EQ(read.GetRandomSeed(), 999u);
    EXPECT_EQ(read.GetHumidity(), 0.25f);
    EXPECT_FALSE(read.GetWrap());
    EXPECT_EQ(read.GetLabel(), "cumulus");
    EXPECT_EQ(read.GetStep(), 0) << "state properties are not in the definition stream";
    EXPECT_FALSE(read.GetPreview()) << "a property that is not streamed keeps its value";
    // One hook call per streamed property that has a hook.
    EXPECT_EQ(read.HookCalls().size(), 7u);

    // A stored length of 0 gives the empty string.
    written.SetLabel("");
    // Reading again into the same grid replaces "cumulus" with the empty string.
    ReadDefinition(read, DefinitionOf(written));
    EXPECT_EQ(read.GetLabel(), "");
}

TEST(PropertyDeclaration, OutOfRangeValueInAStreamIsClampedAfterItsHook) {
    SampleGrid written;
    FillDistinctValues(written);
    std::string bytes = DefinitionOf(written);
    // Offset 12 is the fourth u32, after GridLength, GridWidth and GridHeight at offsets 0, 4 and
    // 8.
    bytes.replace(12, 4, Le32(250)); // MarchSteps

    SampleGrid read;
    ReadDefinition(read, bytes);
    EXPECT_EQ(read.GetMarchSteps(), 100u);

    // The hooks run in stream order; MarchSteps' hook saw 250, and the clamp happened before the
    // next property's hook.
    const auto& calls = read.HookCalls();
    ASSERT_EQ(calls.size(), 7u);
    // Index 3 is the fourth hooked property in stream order, MarchSteps; index 4 is RandomSeed's
    // hook, which already sees its own 999 stored.
    EXPECT_EQ(calls[3].hook, "NeedRecalculate");
    EXPECT_EQ(calls[3].seen.marchSteps, 250u);
    EXPECT_EQ(calls[4].seen.marchSteps, 100u);
    EXPECT_EQ(calls[4].seen.randomSeed, 999u);
}

// A stream that ends early applies what it holds whole and leaves every later field as it was.
TEST(PropertyDeclaration, TruncatedStreamLeavesLaterFieldsUnchanged) {
    SampleGrid written;
    FillDistinctValues(written);
    const std::string bytes = DefinitionOf(written);

    SampleGrid inHeight;
    inHeight.SetLabel("stratus");
    inHeight.ForgetHookCalls();
    // Ten bytes hold the length and width whole and two bytes of the height, so the height and
    // every later field keep their defaults (16, 10, 0.5, true) and only two ChangedGrid hooks
    // run.
    ReadDefinition(inHeight, bytes.substr(0, 10)); // length, width and half of the height
    EXPECT_EQ(inHeight.GetGridLength(), 128u);
    EXPECT_EQ(inHeight.GetGridWidth(), 256u);
    EXPECT_EQ(inHeight.GetGridHeight(), 16u);
    EXPECT_EQ(inHeight.GetMarchSteps(), 10u);
    EXPECT_EQ(inHeight.GetHumidity(), 0.5f);
    EXPECT_TRUE(inHeight.GetWrap());
    EXPECT_EQ(inHeight.GetLabel(), "stratus");
    EXPECT_EQ(inHeight.HookCalls().size(), 2u);

    SampleGrid inLabel;
    inLabel.SetLabel("stratus");
    // Dropping three bytes leaves a label length of 7 with only 4 characters present, so Wrap
    // before it is applied but the label is left as it was.
    ReadDefinition(inLabel, bytes.substr(0, bytes.size() - 3)); // "cumu" of "cumulus"
    EXPECT_FALSE(inLabel.GetWrap());
    EXPECT_EQ(inLabel.GetLabel(), "stratus");
}

TEST(PropertyDeclaration, StringLengthBeyondTheDataIsRefusedWithoutAllocatingIt) {
    SampleGrid written;
    FillDistinctValues(written);
    std::string bytes = DefinitionOf(written);
    // Size minus 11 is the label's length field; 0xFFFFFFF0 claims far more bytes than the 7 that
    // follow it.
    bytes.replace(bytes.size() - 4 - 7, 4, Le32(0xFFFFFFF0)); // a label of almost 4 GiB, 7 bytes present

    SampleGrid read;
    read.SetLabel("stratus");
    std::size_t largest = 0;
    {
        // The test takes watch.Bytes() as the largest allocation seen during the read and requires
        // it to stay below 1 MiB (1u << 20), so the claimed length must not be reserved up front.
        testsupport::LargestAllocation watch;
        ReadDefinition(read, bytes);
        largest = watch.Bytes();
    }
    EXPECT_EQ(read.GetLabel(), "stratus");
    EXPECT_FALSE(read.GetWrap()) << "the fields before the string are applied";
    EXPECT_LT(largest, 1u << 20);
}

} // namespace
} // namespace velk::testing
