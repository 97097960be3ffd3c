/*
 * Tests ExportTable, which files published symbol texts and their call wrappers into per-class
 * records of functions, properties, categories, base classes and string converters. The first
 * group reads the singleton table built from the published classes, including the two sample
 * classes published here, and calls through its records on live objects. The second group feeds
 * signature texts to fresh tables through AddDefinition. It then calls MakeProperties, which pairs
 * Get/Set functions, attaches ranges, ordinals and info, and groups properties into categories.
 * Helpers turn the std::any results of calls into numbers and text for comparison.
 */
#include "graph/exporttable/ExportTable.h"

#include "base/SmartPtr.h"
#include "graph/ReflectionSamples.h"
#include "graph/exporttable/Converters.h"
#include "graph/exporttable/Publication.h"
#include "graph/meta/Group.h"
#include "math/Vector3.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>
#include <limits>
#include <map>
#include <string>
#include <vector>

// The sample classes publish themselves the way every class of the program does.
VELK_PUBLISH_CLASS(velk::testing::SampleGrid) {
    using velk::testing::SampleGrid;
    // Registers Node as a base, so the table records it with its offset and direct flag.
    publish.Base<velk::graph::meta::Node>();
    publish.Destructor();
    publish.Function("Creator", &SampleGrid::Creator);
    publish.Function("GetCellCount", &SampleGrid::GetCellCount);
    publish.Function("DoActionReseed", &SampleGrid::DoActionReseed);
    // Publishes each member named in the sample's property list; the table later builds its
    // property records from these.
    VELK_PUBLISH_PROPERTIES(SampleGrid, VELK_TESTING_SAMPLE_GRID_PROPERTIES)
}

// The override of GetGridLength is deliberately not published: the table must still reach it.
VELK_PUBLISH_CLASS(velk::testing::SampleCloud) {
    using velk::testing::SampleCloud;
    // SampleExtra is published as a base ahead of the grid, and SampleCloud's layout puts it
    // first, which gives the grid part the non-zero offset checked below.
    publish.Base<velk::testing::SampleExtra>();
    publish.Base<velk::testing::SampleGrid>();
    publish.Destructor();
    publish.Function("Creator", &SampleCloud::Creator);
    VELK_PUBLISH_PROPERTIES(SampleCloud, VELK_TESTING_SAMPLE_CLOUD_PROPERTIES)
}

namespace velk::graph::exporttable {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAreArray;
using velk::testing::SampleCloud;
using velk::testing::SampleGrid;

// The fully spelled std::string type as it appears in signature texts; the table reports it as
// std::string.
const char* const kLongString =
    "class std::basic_string<char,struct std::char_traits<char>,class std::allocator<char> >";

// The first group of tests reads the process-wide table through this.
const ExportTable& Table() { return ExportTable::GetSingletonInstance(); }

// A symbol whose call does nothing, and one that returns a fixed ordinal.
SymbolAddress Callable() {
    // The wrapper ignores its object and arguments. Passing it makes HasAddress true, while an
    // empty SymbolAddress{} files a symbol without one.
    return {[](void*, std::span<const std::any>) { return std::any(); }, nullptr};
}
SymbolAddress Returning(unsigned value) {
    // Captures value, so ordinal and category-bound queries return it as an unsigned inside
    // std::any.
    return {[value](void*, std::span<const std::any>) { return std::any(value); }, nullptr};
}

// Accepts the three numeric types that the records return and widens them to double. Anything else
// fails the test and returns NaN, which compares unequal to every expected value.
double Number(const std::any& value) {
    if (const auto* v = std::any_cast<unsigned>(&value))
        return *v;
    if (const auto* v = std::any_cast<int>(&value))
        return *v;
    if (const auto* v = std::any_cast<float>(&value))
        return *v;
    ADD_FAILURE() << "not a number: " << (value.has_value() ? value.type().name() : "empty");
    return std::numeric_limits<double>::quiet_NaN();
}

// A call with one argument, as a property interface makes it to a setter.
std::any CallWith(const ExportTable::ExportFunction& function, void* object, const std::any& argument) {
    // Wraps the single argument in a one-element span, the form Invoke takes.
    return function.Invoke(object, std::span<const std::any>(&argument, 1));
}

std::string Text(const std::any& value) {
    const auto* text = std::any_cast<const char*>(&value);
    // An any that is not a const char*, a null pointer and an empty string all read as "".
    return text && *text ? *text : "";
}

// Maps property records to their names, keeping their order, for the order checks.
std::vector<std::string> Names(const std::vector<const ExportTable::Property*>& properties) {
    std::vector<std::string> names;
    for (const auto* property : properties)
        names.push_back(property->name);
    return names;
}

std::vector<std::string> Keys(const ExportTable::ExportClass& entry) {
    std::vector<std::string> keys;
    for (const auto& [key, function] : entry.functions)
        keys.push_back(key);
    return keys;
}

// Byte distance from the object's start to a base subobject, the same measure the table records as
// a base offset.
std::ptrdiff_t OffsetOf(const void* derived, const void* part) {
    return static_cast<const char*>(part) - static_cast<const char*>(derived);
}

// ---------------------------------------------------------------------------------------------
// The table as the program builds it from its published symbols.

TEST(ExportTable, DeclaredPropertiesBecomePropertyRecords) {
    // Classes are looked up by fully qualified name, without a class or struct keyword.
    const auto* grid = Table().GetClass("velk::testing::SampleGrid");
    ASSERT_NE(grid, nullptr);

    struct Expected {
        const char* name;
        const char* type;
        bool ranged;
        double minimum, maximum;
        unsigned ordinal; // 0: no ordinal function
        const char* info;
        bool readOnly;
    };
    // clang-format off
    const Expected expected[] = {
        {"GridLength", "unsigned int", true, 8, 512, 301, "Y (North-South) axis grid size of volumetric texture", false},
        {"GridWidth", "unsigned int", true, 8, 512, 306, "X (East-West) axis grid size of volumetric texture", false},
        {"GridHeight", "unsigned int", true, 4, 32, 311, "Z (vertical) axis grid size of volumetric texture", false},
        {"MarchSteps", "unsigned int", true, 0, 100, 326, "Number of automaton steps", false},
        {"RandomSeed", "unsigned int", true, 1, 1000, 331, "Seed of the random number generator", false},
        {"Humidity", "float", true, 0, 1, 336, "Humidity coefficient: more humid = more clouds", false},
        {"Wrap", "bool", false, 0, 0, 351, "Wrap the cloud data", false},
        {"Label", "std::string", false, 0, 0, 381, "Name shown for the cloud", false},
        {"Step", "int", true, -10, 10, 386, "Automaton step reached", false},
        {"Preview", "bool", false, 0, 0, 391, "Show a coarse preview while editing", false},
        {"CellCount", "unsigned int", false, 0, 0, 0, "", true},
    };
    // clang-format on

    // Exactly these: the describing members (GetMinimumOf..., GetInfoFor..., GetOrdinalOf...)
    // must not become properties of their own.
    std::vector<std::string> expectedNames, names;
    for (const Expected& e : expected)
        expectedNames.push_back(e.name);
    // Collects every key, so an extra property, such as one made from a describing member, would
    // make the comparison fail.
    for (const auto& [name, property] : grid->properties)
        names.push_back(name);
    EXPECT_THAT(names, UnorderedElementsAreArray(expectedNames));

    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        const auto it = grid->properties.find(e.name);
        ASSERT_NE(it, grid->properties.end());
        const ExportTable::Property& property = it->second;
        EXPECT_EQ(property.name, e.name);
        EXPECT_EQ(property.type, e.type);
        // Each listed property has a getter, only the read-only CellCount lacks a setter, and none
        // of them is marked as an object edited in place.
        EXPECT_TRUE(property.getter);
        EXPECT_EQ(!property.setter, e.readOnly);
        EXPECT_FALSE(property.memberClass);
        // Only the string property travels by reference.
        EXPECT_EQ(property.byReference, std::string(e.type) == "std::string");
        EXPECT_EQ(property.ranged, e.ranged);
        if (e.ranged) {
            ASSERT_TRUE(property.minimum && property.maximum);
            // Range bounds come from static functions, hence Execute without an object.
            EXPECT_EQ(Number(property.minimum->Execute()), e.minimum);
            EXPECT_EQ(Number(property.maximum->Execute()), e.maximum);
        }
        // A missing ordinal or info function reads as 0 or as the empty string, which is how
        // CellCount is expected.
        EXPECT_EQ(property.ordinal ? Number(property.ordinal->Execute()) : 0.0, e.ordinal);
        EXPECT_EQ(property.info ? Text(property.info->Execute()) : "", e.info);
    }
}

TEST(ExportTable, PropertiesAndCategoriesAreOrderedByOrdinal) {
    const auto* grid = Table().GetClass("velk::testing::SampleGrid");
    ASSERT_NE(grid, nullptr);

    // Where values without an ordinal stand is left open; the others follow their ordinals.
    std::vector<const ExportTable::Property*> withOrdinal;
    // Keeps only properties that have an ordinal, since those without one may sit anywhere in the
    // order.
    for (const auto* property : grid->orderedProperties)
        if (property->ordinal)
            withOrdinal.push_back(property);
    EXPECT_EQ(grid->orderedProperties.size(), grid->properties.size());
    // These follow the ascending ordinals 301, 306, 311, 326, 331, 336, 351, 381, 386 and 391.
    EXPECT_THAT(Names(withOrdinal), ElementsAre("GridLength", "GridWidth", "GridHeight", "MarchSteps", "RandomSeed",
                                                "Humidity", "Wrap", "Label", "Step", "Preview"));

    // Detail, which begins at 296, comes first and Generation comes second.
    ASSERT_EQ(grid->orderedCategories.size(), 2u);
    const auto* detail = grid->orderedCategories[0];
    const auto* generation = grid->orderedCategories[1];
    EXPECT_EQ(detail->name, "Detail");
    EXPECT_EQ(Number(detail->begin->Execute()), 296);
    EXPECT_EQ(Number(detail->end->Execute()), 316);
    // Detail's markers 296 and 316 enclose ordinals 301, 306 and 311 and nothing else.
    EXPECT_THAT(Names(detail->properties), ElementsAre("GridLength", "GridWidth", "GridHeight"));
    EXPECT_EQ(generation->name, "Generation");
    // MarchSteps at 326 through Wrap at 351 fall in Generation; Label, Step and Preview belong to
    // neither category.
    EXPECT_THAT(Names(generation->properties), ElementsAre("MarchSteps", "RandomSeed", "Humidity", "Wrap"));
    EXPECT_EQ(grid->categories.size(), 2u);
}

TEST(ExportTable, RecordsCallThePublishedMembers) {
    const auto* grid = Table().GetClass("velk::testing::SampleGrid");
    ASSERT_NE(grid, nullptr);
    SampleGrid object;

    // The setter is the declared one: store, hook, clamp.
    const auto& humidity = grid->properties.at("Humidity");
    // 1.5 exceeds the declared maximum of 1: the hook sees the raw 1.5, and the stored value is
    // clamped to 1.
    CallWith(*humidity.setter, &object, std::any(1.5f));
    EXPECT_EQ(object.GetHumidity(), 1.0f);
    ASSERT_EQ(object.HookCalls().size(), 1u);
    EXPECT_EQ(object.HookCalls()[0].seen.humidity, 1.5f);
    EXPECT_EQ(Number(humidity.getter->ExecuteThisCall(&object)), 1.0);

    // Strings travel by address, both ways.
    const auto& label = grid->properties.at("Label");
    const std::string nimbus = "nimbus";
    // The setter's argument is a pointer to the string, not the string itself.
    CallWith(*label.setter, &object, std::any(&nimbus));
    EXPECT_EQ(object.GetLabel(), "nimbus");
    // The getter returns an address, and AddressAs turns it back into a typed pointer, which must
    // equal the member's own address.
    const std::string* read = AddressAs<std::string>(label.getter->ExecuteThisCall(&object));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read, &object.GetLabel()) << "the getter's reference, not a copy";

    // The published DoActionReseed member is filed as the action Reseed.
    ASSERT_EQ(grid->actions.count("Reseed"), 1u);
    EXPECT_EQ(grid->actions.at("Reseed").name, "Reseed");
    object.SetRandomSeed(5);
    // Reseeding from seed 5 gives 6 in this sample.
    grid->actions.at("Reseed").function->ExecuteThisCall(&object);
    EXPECT_EQ(object.GetRandomSeed(), 6u);

    // Each kind of call refuses the other convention.
    EXPECT_FALSE(humidity.getter->Execute().has_value());
    EXPECT_FALSE(humidity.ordinal->ExecuteThisCall(&object).has_value());
}

TEST(ExportTable, GroupIsCreatableByItsStaticCreator) {
    const auto* group = Table().GetClass("velk::graph::meta::Group");
    ASSERT_NE(group, nullptr);
    // Creator is the static factory that the class publishes.
    const auto* creator = group->GetFunction("Creator");
    ASSERT_NE(creator, nullptr);
    EXPECT_EQ(creator->name, "Creator");
    EXPECT_TRUE(creator->isStatic);
    EXPECT_FALSE(creator->isVirtual);
    EXPECT_TRUE(creator->argumentTypes.empty());
    EXPECT_EQ(creator->returnType, "velk::graph::meta::Node *");
    EXPECT_EQ(creator->convention, "__cdecl");

    const std::any created = creator->Execute();
    ASSERT_NE(std::any_cast<meta::Node*>(&created), nullptr);
    base::SmartPtr<meta::Node> node(std::any_cast<meta::Node*>(created));
    // The factory returns a Node pointer whose dynamic type is Group.
    EXPECT_NE(dynamic_cast<meta::Group*>(node.get()), nullptr);

    // Two overloads of AddChild, both returning bool: the later one stays under bool-AddChild,
    // spelled as the undecorated text would be.
    EXPECT_EQ(group->GetFunction("AddChild")->name, "multiple");
    ASSERT_NE(group->GetFunction("bool-AddChild"), nullptr);
    EXPECT_THAT(group->GetFunction("bool-AddChild")->argumentTypes,
                ElementsAre("velk::base::SmartPtr<velk::graph::meta::Node> &"));

    // Node is a direct base of Group; Referenced is also listed, but only as an indirect base.
    ASSERT_EQ(group->baseClasses.count("velk::graph::meta::Node"), 1u);
    EXPECT_TRUE(group->baseClasses.at("velk::graph::meta::Node").direct);
    ASSERT_EQ(group->baseClasses.count("velk::base::Referenced"), 1u);
    EXPECT_FALSE(group->baseClasses.at("velk::base::Referenced").direct);
}

// SampleCloud puts a polymorphic SampleExtra in front of the grid, so the grid part (and the
// node part inside it) sit at a non-zero offset.
TEST(ExportTable, BaseClassesCarryOffsetsAndDirectFlags) {
    const SampleCloud cloud;
    const std::ptrdiff_t gridOffset = OffsetOf(&cloud, static_cast<const SampleGrid*>(&cloud));
    const std::ptrdiff_t nodeOffset = OffsetOf(&cloud, static_cast<const meta::Node*>(&cloud));
    const std::ptrdiff_t referencedOffset = OffsetOf(&cloud, static_cast<const base::Referenced*>(&cloud));
    // Guards the test's premise: with a zero grid offset, the offset checks would prove nothing.
    ASSERT_NE(gridOffset, 0);

    // SampleExtra is the first base, at offset 0. The grid's own bases are listed with offsets
    // from the start of SampleCloud and marked indirect.
    const std::map<std::string, ExportTable::BaseClass> expected = {
        {"velk::testing::SampleExtra", {0, true}},
        {"velk::testing::SampleGrid", {gridOffset, true}},
        {"velk::graph::meta::Node", {nodeOffset, false}},
        {"velk::base::Referenced", {referencedOffset, false}},
    };
    const auto check = [&](const ExportTable::ExportClass& entry) {
        ASSERT_EQ(entry.baseClasses.size(), expected.size());
        for (const auto& [name, base] : expected) {
            SCOPED_TRACE(name);
            ASSERT_EQ(entry.baseClasses.count(name), 1u);
            EXPECT_EQ(entry.baseClasses.at(name).offset, base.offset);
            EXPECT_EQ(entry.baseClasses.at(name).direct, base.direct);
        }
    };

    const auto* published = Table().GetClass("velk::testing::SampleCloud");
    ASSERT_NE(published, nullptr);
    {
        SCOPED_TRACE("published");
        check(*published);
    }

    // A class met through a live object (a panel bound to a node) is completed from its type: the
    // most derived class, not the static type of the pointer.
    ExportTable table;
    // The pointer's static type is SampleGrid, yet the table files the whole SampleCloud from the
    // object's dynamic type.
    table.AddClassFromPointer(static_cast<const SampleGrid*>(&cloud));
    const auto* fromObject = table.GetClass("velk::testing::SampleCloud");
    ASSERT_NE(fromObject, nullptr);
    SCOPED_TRACE("from a live object");
    check(*fromObject);
}

TEST(ExportTable, VirtualAccessorOfABaseReachesTheDerivedOverride) {
    const auto* grid = Table().GetClass("velk::testing::SampleGrid");
    ASSERT_NE(grid, nullptr);
    const auto& length = grid->properties.at("GridLength");
    // GridLength's accessors are virtual and GridWidth's are not.
    EXPECT_TRUE(length.getter->isVirtual);
    EXPECT_TRUE(length.setter->isVirtual);
    EXPECT_FALSE(grid->properties.at("GridWidth").getter->isVirtual);

    SampleCloud cloud;
    SampleGrid* gridPart = &cloud;
    // Called through the grid part of a SampleCloud, the virtual setter and getter reach the
    // cloud's overrides: 100 goes in, 200 comes out, and the cloud's change hook runs once.
    CallWith(*length.setter, gridPart, std::any(100u));
    EXPECT_EQ(Number(length.getter->ExecuteThisCall(gridPart)), 200) << "SampleCloud doubles the grid length";
    EXPECT_EQ(cloud.CloudChangedGridCalls(), 1);
}

// SampleCloud publishes neither GetGridLength nor SetGridLength; being creatable, it lists the
// virtual functions it inherits, and calls through them take the SampleCloud address.
TEST(ExportTable, CreatableClassListsInheritedVirtualFunctions) {
    const auto* cloudClass = Table().GetClass("velk::testing::SampleCloud");
    ASSERT_NE(cloudClass, nullptr);

    // TimeStep and Clone are inherited virtual functions too, besides the length accessors.
    for (const char* key : {"GetGridLength", "SetGridLength", "TimeStep", "Clone"}) {
        SCOPED_TRACE(key);
        const auto* function = cloudClass->GetFunction(key);
        ASSERT_NE(function, nullptr);
        EXPECT_TRUE(function->isInherited);
        EXPECT_TRUE(function->isVirtual);
    }
    // Non-virtual members and statics of the bases are not inherited into the table.
    EXPECT_EQ(cloudClass->GetFunction("GetGridWidth"), nullptr);
    EXPECT_EQ(cloudClass->GetFunction("GetOrdinalOfGridLength"), nullptr);
    // Creator and GetDensity are SampleCloud's own functions, so they are not marked inherited.
    EXPECT_FALSE(cloudClass->GetFunction("Creator")->isInherited);
    EXPECT_FALSE(cloudClass->GetFunction("GetDensity")->isInherited);

    SampleCloud cloud;
    // After 600 passes through the cloud's setter, the base part holds 512, the top of
    // GridLength's range, and the cloud's getter reports twice that, 1024.
    CallWith(*cloudClass->GetFunction("SetGridLength"), &cloud, std::any(600u));
    EXPECT_EQ(cloud.SampleGrid::GetGridLength(), 512u);
    EXPECT_EQ(Number(cloudClass->GetFunction("GetGridLength")->ExecuteThisCall(&cloud)), 1024);

    // Inherited functions make no properties of the derived class: they belong to the base part.
    std::vector<std::string> names;
    for (const auto& [name, property] : cloudClass->properties)
        names.push_back(name);
    // Only Density, SampleCloud's own property, appears.
    EXPECT_THAT(names, ElementsAre("Density"));
}

// ---------------------------------------------------------------------------------------------
// The filing rules, on tables fed with signature texts.

TEST(ExportTable, OverloadsLeaveAPlaceholderUnderThePlainName) {
    ExportTable table;
    // Two SetValue overloads with the same return type collide under the plain name.
    table.AddDefinition("public: void __thiscall velk::testing::Overloads::SetValue(int)", Callable());
    table.AddDefinition("public: void __thiscall velk::testing::Overloads::SetValue(float)", Callable());
    const auto* overloads = table.GetClass("velk::testing::Overloads");
    ASSERT_NE(overloads, nullptr);
    // The plain key keeps a placeholder named multiple with no address, and the later overload,
    // taking float, sits under its return-type prefix.
    EXPECT_THAT(Keys(*overloads), ElementsAre("SetValue", "void-SetValue"));
    EXPECT_EQ(overloads->GetFunction("SetValue")->name, "multiple");
    EXPECT_FALSE(overloads->GetFunction("SetValue")->HasAddress());
    EXPECT_THAT(overloads->GetFunction("void-SetValue")->argumentTypes, ElementsAre("float"));

    // A third overload joins under its own key; the placeholder stays as it is.
    table.AddDefinition("public: bool __thiscall velk::testing::Overloads::SetValue(bool)", Callable());
    EXPECT_THAT(Keys(*overloads), ElementsAre("SetValue", "bool-SetValue", "void-SetValue"));
    EXPECT_EQ(overloads->GetFunction("SetValue")->name, "multiple");

    // The property pairs the "void-" setter with the getter overload returning its argument type.
    table.AddDefinition("public: float __thiscall velk::testing::Overloads::GetValue(void)const", Callable());
    // GetValue(int) takes an argument and returns int, so it cannot serve as the getter; the float
    // GetValue matches the float argument of void-SetValue.
    table.AddDefinition("public: int __thiscall velk::testing::Overloads::GetValue(int)const", Callable());
    table.MakeProperties();
    ASSERT_EQ(overloads->properties.count("Value"), 1u);
    const auto& value = overloads->properties.at("Value");
    EXPECT_EQ(value.type, "float");
    // Getter and setter point at the overload records, not at the placeholder.
    EXPECT_EQ(value.getter.get(), overloads->GetFunction("float-GetValue"));
    EXPECT_EQ(value.setter.get(), overloads->GetFunction("void-SetValue"));
}

TEST(ExportTable, SignatureTextsParseIntoFunctionRecords) {
    struct Case {
        std::string text;
        std::string key;
        std::string returnType;
        std::vector<std::string> arguments;
        std::string convention;
        bool isStatic, isVirtual;
    };
    // Every case text names this class, so each table holds exactly one function.
    const std::string parsed = "velk::testing::Parsed::";
    // clang-format off
    const Case cases[] = {
        {"public: static unsigned int __cdecl " + parsed + "GetOrdinalOfHumidity(void)", "GetOrdinalOfHumidity",
         "unsigned int", {}, "__cdecl", true, false},
        {"public: static class velk::graph::meta::Node * __cdecl " + parsed + "Creator(void)", "Creator",
         "velk::graph::meta::Node *", {}, "__cdecl", true, false},
        {"public: virtual bool __thiscall " + parsed + "TimeStep(float)", "TimeStep", "bool", {"float"}, "__thiscall",
         false, true},
        {"public: virtual __thiscall " + parsed + "~Parsed(void)", "~Parsed", "", {}, "__thiscall", false, true},
        {"protected: virtual __thiscall " + parsed + "~Parsed(void)", "~Parsed", "", {}, "__thiscall", false, true},
        {"public: void __thiscall " + parsed + "SetLabel(" + kLongString + " const &)", "SetLabel", "void",
         {"std::string const &"}, "__thiscall", false, false},
        {"public: " + std::string(kLongString) + " const & __thiscall " + parsed + "GetLabel(void)const", "GetLabel",
         "std::string const &", {}, "__thiscall", false, false},
        {"public: void __thiscall " + parsed + "Place(class velk::math::Vector3 const &,struct velk::sky::float4 *,int)",
         "Place", "void", {"velk::math::Vector3 const &", "velk::sky::float4 *", "int"}, "__thiscall", false, false},
        {"public: class velk::math::Vector3 & __thiscall " + parsed + "GetPosition(void)", "GetPosition",
         "velk::math::Vector3 &", {}, "__thiscall", false, false},
        {"public: void __thiscall " + parsed + "Merge(class std::map<int,float,struct std::less<int> > const &)",
         "Merge", "void", {"std::map<int,float,std::less<int> > const &"}, "__thiscall", false, false},
        {"public: bool __thiscall " + parsed + "Adopt(class velk::base::SmartPtr<class velk::graph::meta::Node> &)",
         "Adopt", "bool", {"velk::base::SmartPtr<velk::graph::meta::Node> &"}, "__thiscall", false, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ExportTable table;
        // Each text goes into a fresh table, so the key check sees only that text's function.
        table.AddDefinition(c.text, Callable());
        const auto* entry = table.GetClass("velk::testing::Parsed");
        ASSERT_NE(entry, nullptr);
        // The key is the bare function name. The class and struct keywords are dropped from types,
        // the spelled-out std::string shrinks to std::string, and a destructor has an empty return
        // type.
        EXPECT_THAT(Keys(*entry), ElementsAre(c.key));
        const auto* function = entry->GetFunction(c.key);
        ASSERT_NE(function, nullptr);
        EXPECT_EQ(function->name, c.key);
        EXPECT_EQ(function->returnType, c.returnType);
        EXPECT_EQ(function->argumentTypes, c.arguments);
        EXPECT_EQ(function->convention, c.convention);
        EXPECT_EQ(function->isStatic, c.isStatic);
        EXPECT_EQ(function->isVirtual, c.isVirtual);
        // None of these parsed functions is marked inherited, and each keeps the address it was
        // filed with.
        EXPECT_FALSE(function->isInherited);
        EXPECT_TRUE(function->HasAddress());
    }
}

TEST(ExportTable, SymbolsOutsideThePublicInterfaceAreIgnored) {
    const std::string parsed = "velk::testing::Parsed::";
    // These texts are private members, protected non-virtual members and statics, and texts with
    // no calling convention or no class; the protected virtual destructor in the previous test is
    // accepted by contrast.
    const std::string ignored[] = {
        "private: void __thiscall " + parsed + "Hidden(void)",
        "private: virtual __thiscall " + parsed + "~Parsed(void)",
        "protected: void __thiscall " + parsed + "Helper(void)",
        "protected: static unsigned int __cdecl " + parsed + "Counter(void)",
        "public: void " + parsed + "WithoutConvention(void)",
        "public: void __thiscall WithoutClass(void)",
    };
    for (const std::string& text : ignored) {
        SCOPED_TRACE(text);
        ExportTable table;
        table.AddDefinition(text, Callable());
        // Neither a class nor a free function is created.
        EXPECT_TRUE(table.GetClasses().empty());
        EXPECT_EQ(table.GetFunction(text), nullptr);
    }
}

TEST(ExportTable, DispatchTableTextNamesItsClass) {
    ExportTable table;
    // Dispatch-table texts, with or without the {for ...} suffix, create their class with no
    // functions, and an empty SymbolAddress is enough.
    table.AddDefinition("const velk::testing::Parsed::`vftable'", {});
    table.AddDefinition("const velk::testing::Derived::`vftable'{for `velk::testing::Parsed'}", {});
    ASSERT_NE(table.GetClass("velk::testing::Parsed"), nullptr);
    ASSERT_NE(table.GetClass("velk::testing::Derived"), nullptr);
    EXPECT_TRUE(table.GetClass("velk::testing::Parsed")->functions.empty());
    // Parsed is named in both texts but is counted once.
    EXPECT_EQ(table.GetClasses().size(), 2u);
}

TEST(ExportTable, FreeConvertersJoinTheClassTheyConvert) {
    // A converter pair for Vector3 in its own namespace, and one for std::string in the
    // exporttable namespace.
    const std::string toVector = "char const * __cdecl velk::math::ConvertToString(class velk::math::Vector3 const *)";
    const std::string fromVector =
        "void __cdecl velk::math::ConvertFromString(class velk::math::Vector3 *,char const *)";
    const std::string toString =
        "char const * __cdecl velk::graph::exporttable::ConvertToString(" + std::string(kLongString) + " const *)";
    const std::string fromString =
        "void __cdecl velk::graph::exporttable::ConvertFromString(" + std::string(kLongString) + " *,char const *)";
    // Near misses: a non-const pointer, a second argument, a result where none belongs.
    const std::string notConverters[] = {
        "char const * __cdecl velk::math::ConvertToString(class velk::math::Quaternion *)",
        "char const * __cdecl velk::math::ConvertToString(class velk::math::Quaternion const *,int)",
        "int __cdecl velk::math::ConvertFromString(class velk::math::Quaternion *,char const *)",
        "void __cdecl velk::math::ConvertFromString(class velk::math::Quaternion *,int)",
    };

    ExportTable table;
    for (const std::string& text : {toVector, fromVector, toString, fromString})
        table.AddDefinition(text, Callable());
    for (const std::string& text : notConverters)
        table.AddDefinition(text, Callable());

    const auto* vector = table.GetClass("velk::math::Vector3");
    ASSERT_NE(vector, nullptr);
    ASSERT_NE(table.GetFunction(toVector), nullptr);
    // The class record points at the very function filed under the converter's full text.
    EXPECT_EQ(vector->convertToString.get(), table.GetFunction(toVector));
    EXPECT_EQ(vector->convertFromString.get(), table.GetFunction(fromVector));
    // The converter keeps its qualified free-function name.
    EXPECT_EQ(vector->convertToString->name, "velk::math::ConvertToString");
    EXPECT_EQ(vector->convertToString->returnType, "char const *");
    EXPECT_THAT(vector->convertFromString->argumentTypes, ElementsAre("velk::math::Vector3 *", "char const *"));

    const auto* text = table.GetClass("std::string");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->convertToString);
    EXPECT_TRUE(text->convertFromString);

    // Still filed as free functions, but nobody's converters.
    for (const std::string& near : notConverters)
        EXPECT_NE(table.GetFunction(near), nullptr) << near;
    // Only the two real converter targets get converters; none of the near misses attaches one to
    // Quaternion.
    std::vector<std::string> classes;
    for (const auto& [name, entry] : table.GetClasses())
        if (entry.convertToString || entry.convertFromString)
            classes.push_back(name);
    EXPECT_THAT(classes, ElementsAre("std::string", "velk::math::Vector3"));
}

// A vector read from a file: components beyond the float range become infinities, as a float
// property's text does, rather than an undefined conversion.
TEST(ExportTable, VectorTextBeyondTheFloatRangeReadsAsInfinity) {
    velk::math::Vector3 vector;
    // 1e300 and -1e300 overflow float, so the converter sets them to ±infinity.
    velk::graph::exporttable::ConvertFromString(&vector, "1e300, -1e300, 2.5");
    EXPECT_EQ(vector.x, std::numeric_limits<float>::infinity());
    EXPECT_EQ(vector.y, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(vector.z, 2.5f);
}

// A vector's text is whole when the converter reads every piece of it as a number: three pieces
// between separators, each a finite number with nothing but white space around it.
TEST(ExportTable, VectorTextIsWholeWhenItIsThreeNumbers) {
    // The cases accept a doubled separator but refuse a piece of only spaces, and nan or 1e39,
    // which is beyond the float range, does not count as a number.
    const std::pair<const char*, bool> cases[] = {
        {"1,2,3", true},    {" 1 , -2.5 ,3e2 ", true}, {"1,,2,3", true},   {"1,2", false},
        {"1,2,3,4", false}, {"(1,2,3)", false},        {"1,2,abc", false}, {"1,2,3x", false},
        {"1,2,nan", false}, {"1,2,1e39", false},       {"1, ,3", false},   {"", false},
    };
    for (const auto& [text, whole] : cases)
        EXPECT_EQ(velk::graph::exporttable::IsVector3Text(text), whole) << '"' << text << '"';
}

// Whether a Get/Set pair forms a property with a setter.
TEST(ExportTable, AccessorPairsMatchByType) {
    struct Case {
        const char* what;
        std::string getter, setter;
        bool withAddresses;
        bool paired;
        const char* type;
        bool memberClass, byReference;
    };
    const std::string pairs = "velk::testing::Pairs::";
    const std::string longString = kLongString;
    // clang-format off
    const Case cases[] = {
        {"same value type", "public: float __thiscall " + pairs + "GetX(void)const",
         "public: void __thiscall " + pairs + "SetX(float)", true, true, "float", false, false},
        {"types disagree", "public: float __thiscall " + pairs + "GetX(void)const",
         "public: void __thiscall " + pairs + "SetX(int)", true, false, "float", false, false},
        {"two setter arguments", "public: float __thiscall " + pairs + "GetX(void)const",
         "public: void __thiscall " + pairs + "SetX(float,float)", true, false, "float", false, false},
        {"strings by reference", "public: " + longString + " const & __thiscall " + pairs + "GetX(void)const",
         "public: void __thiscall " + pairs + "SetX(" + longString + " const &)", true, true, "std::string", false,
         true},
        {"an object edited in place", "public: class velk::math::Vector3 & __thiscall " + pairs + "GetX(void)",
         "public: void __thiscall " + pairs + "SetX(class velk::math::Vector3 const &)", true, true,
         "velk::math::Vector3", true, true},
        {"virtual, without addresses", "public: virtual float __thiscall " + pairs + "GetX(void)const",
         "public: virtual void __thiscall " + pairs + "SetX(float)", false, true, "float", false, false},
        {"not virtual, without addresses", "public: float __thiscall " + pairs + "GetX(void)const",
         "public: void __thiscall " + pairs + "SetX(float)", false, false, "float", false, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExportTable table;
        // The setter first: the pair must form whichever of the two is filed first.
        table.AddDefinition(c.setter, c.withAddresses ? Callable() : SymbolAddress{});
        // Without addresses only the virtual pair forms, as the last two cases show.
        table.AddDefinition(c.getter, c.withAddresses ? Callable() : SymbolAddress{});
        table.MakeProperties();
        const auto* entry = table.GetClass("velk::testing::Pairs");
        ASSERT_NE(entry, nullptr);
        ASSERT_EQ(entry->properties.count("X"), 1u);
        const auto& property = entry->properties.at("X");
        EXPECT_EQ(property.type, c.type);
        EXPECT_EQ(property.getter.get(), entry->GetFunction("GetX"));
        // In the unpaired cases the getter still forms a read-only property rather than being
        // dropped.
        EXPECT_EQ(property.setter.get(), c.paired ? entry->GetFunction("SetX") : nullptr);
        EXPECT_EQ(property.memberClass, c.memberClass);
        EXPECT_EQ(property.byReference, c.byReference);
        // The setter never becomes a property of its own.
        EXPECT_EQ(entry->properties.size(), 1u);
    }
}

TEST(ExportTable, RangeNeedsBothBounds) {
    const std::string pairs = "velk::testing::Pairs::";
    for (const bool withMaximum : {false, true}) {
        SCOPED_TRACE(withMaximum ? "minimum and maximum" : "minimum alone");
        ExportTable table;
        table.AddDefinition("public: float __thiscall " + pairs + "GetX(void)const", Callable());
        // A minimum alone sets no range and is not kept either.
        table.AddDefinition("public: static float __cdecl " + pairs + "GetMinimumOfX(void)", Callable());
        if (withMaximum)
            table.AddDefinition("public: static float __cdecl " + pairs + "GetMaximumOfX(void)", Callable());
        table.MakeProperties();
        const auto& property = table.GetClass("velk::testing::Pairs")->properties.at("X");
        EXPECT_EQ(property.ranged, withMaximum);
        // minimum is attached only when ranged is true.
        EXPECT_EQ(static_cast<bool>(property.minimum), withMaximum);
    }
}

// A property on a marker's own ordinal belongs to neither side of it.
TEST(ExportTable, CategoryMembersLieStrictlyBetweenItsMarkers) {
    const std::string edges = "velk::testing::Edges::";
    ExportTable table;
    // Begin and end markers at 10 and 20 make up the category Inside.
    table.AddDefinition("public: static unsigned int __cdecl " + edges + "BeginOrdinalOfCategoryInside(void)",
                        Returning(10));
    table.AddDefinition("public: static unsigned int __cdecl " + edges + "EndOrdinalOfCategoryInside(void)",
                        Returning(20));
    const std::pair<const char*, unsigned> properties[] = {{"OnBegin", 10}, {"Within", 15}, {"OnEnd", 20}};
    for (const auto& [name, ordinal] : properties) {
        table.AddDefinition("public: int __thiscall " + edges + "Get" + name + "(void)const", Callable());
        table.AddDefinition("public: static unsigned int __cdecl " + edges + "GetOrdinalOf" + name + "(void)",
                            Returning(ordinal));
    }
    table.MakeProperties();
    const auto* entry = table.GetClass("velk::testing::Edges");
    ASSERT_NE(entry, nullptr);
    // Property order still follows the ordinals 10, 15 and 20.
    EXPECT_THAT(Names(entry->orderedProperties), ElementsAre("OnBegin", "Within", "OnEnd"));
    ASSERT_EQ(entry->orderedCategories.size(), 1u);
    // Only ordinal 15 lies strictly inside (10, 20); the properties on 10 and 20 join no category.
    EXPECT_THAT(Names(entry->orderedCategories[0]->properties), ElementsAre("Within"));
}

TEST(ExportTable, CategoryWithoutBothMarkersIsLeftOut) {
    const std::string loose = "velk::testing::Loose::";
    ExportTable table;
    // Diagnostics are on, so missing markers are reported on stderr.
    table.SetDiagnostics(true);
    table.AddDefinition("public: static unsigned int __cdecl " + loose + "BeginOrdinalOfCategoryWhole(void)",
                        Returning(10));
    table.AddDefinition("public: static unsigned int __cdecl " + loose + "EndOrdinalOfCategoryWhole(void)",
                        Returning(20));
    // An end with no begin, then a begin with no end: both categories are dropped and reported.
    table.AddDefinition("public: static unsigned int __cdecl " + loose + "EndOrdinalOfCategoryHeadless(void)",
                        Returning(30));
    table.AddDefinition("public: static unsigned int __cdecl " + loose + "BeginOrdinalOfCategoryEndless(void)",
                        Returning(40));
    // Filed without addresses: their bounds read as 0, which must not stop the table from building.
    table.AddDefinition("public: static unsigned int __cdecl " + loose + "BeginOrdinalOfCategoryUncallable(void)", {});
    table.AddDefinition("public: static unsigned int __cdecl " + loose + "EndOrdinalOfCategoryUncallable(void)", {});

    ::testing::internal::CaptureStderr();
    ASSERT_NO_THROW(table.MakeProperties());
    const std::string diagnostics = ::testing::internal::GetCapturedStderr();

    const auto* entry = table.GetClass("velk::testing::Loose");
    ASSERT_NE(entry, nullptr);
    std::vector<std::string> listed;
    for (const auto* category : entry->orderedCategories)
        listed.push_back(category->name);
    // Uncallable, whose bounds read as 0, is kept and listed ahead of Whole; Headless and Endless
    // are absent.
    EXPECT_THAT(listed, ElementsAre("Uncallable", "Whole"));
    EXPECT_THAT(diagnostics,
                ::testing::HasSubstr("ERROR: Category Headless of class velk::testing::Loose has no start."));
    EXPECT_THAT(diagnostics, ::testing::HasSubstr("ERROR: Category Endless of class velk::testing::Loose has no end."));
}

} // namespace
} // namespace velk::graph::exporttable
