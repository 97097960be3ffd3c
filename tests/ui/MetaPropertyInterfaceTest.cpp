/*
 * Tests a panel model that builds a tree of rows from a node's metadata (classes, base-class
 * parts, categories, properties, actions) and reads and writes property values as text. The
 * fixture binds a fresh Cloud sample node to a MetaPropertyInterface, and Flatten and FindRow walk
 * the resulting tree. Later tests run real cloud and sky nodes to check that their getters without
 * setters become read-only rows. CountingInterface drives the base PropertyInterface directly to
 * check unique idents, nesting and building rows on demand.
 */
#include "PanelSamples.h"

#include "base/SmartPtr.h"
#include "base/TextFunctions.h"
#include "clouds/CellularCloudNode.h"
#include "sky/SkyNode.h"
#include "ui/MetaPropertyInterface.h"

#include <gtest/gtest.h>

#include <cmath>

using velk::testing::panels::Cloud;

namespace {

// The tree as "ident" lines, indented by depth.
void Flatten(const std::vector<PropertyInterface::Row>& rows, int depth, std::vector<std::string>& out) {
    for (const auto& row : rows) {
        // Each row's children follow it directly, two spaces deeper, so the flat list shows the
        // nesting just as the expected tree below does.
        out.push_back(std::string(depth * 2, ' ') + row->ident);
        Flatten(row->children, depth + 1, out);
    }
}

class MetaPropertyInterfaceTest : public ::testing::Test {
protected:
    MetaPropertyInterfaceTest() : cloud(new Cloud) { panel.SetNode(cloud.get()); }
    // Declared before panel, so it is constructed first and destroyed after panel.
    velk::base::SmartPtr<Cloud> cloud;
    MetaPropertyInterface panel;
};

TEST_F(MetaPropertyInterfaceTest, RowTreeFollowsClassesCategoriesAndOrdinals) {
    std::vector<std::string> tree;
    Flatten(panel.GetProperties(), 0, tree);
    const std::vector<std::string> expected = {
        "velk::testing::panels::Cloud",
        "  velk::testing::panels::Field",
        "    Category-Detail",
        "    Property-GridLength",
        "    Property-GridWidth",
        "    Property-GridHeight",
        "    CategoryEnd-Detail",
        "    Category-Generation",
        "    Property-MarchSteps",
        "    Property-Humidity",
        "    Property-Wrap",
        "  Action-MarchOneStep",
        "  Property-MemoryUsage", // no ordinal: placed first
        "  Category-Position",
        "  Property-Centre",
        "  Property-Offset",
        "  Property-Title",
        "  CategoryEnd-Position",
        "  Property-Fragile",
    };
    // The whole order matters: a base-class part comes before the class's own rows, and each
    // category's rows sit between its Category and CategoryEnd lines.
    EXPECT_EQ(tree, expected);
    // Size counts only top-level rows: here the single row for the Cloud class.
    EXPECT_EQ(panel.Size(), 1);
}

TEST_F(MetaPropertyInterfaceTest, RowsCarryTypesRangesHelpAndReadOnlyMarks) {
    panel.InitializeIfNecessary();
    struct Case {
        const char* ident;
        const char* type;
        const char* minimum;
        const char* maximum;
        bool readOnly;
    };
    const Case cases[] = {
        {"Property-GridLength", "unsigned int", "8", "512", false},
        {"Property-Humidity", "float", "0", "1", false},
        {"Property-Offset", "int", "-50", "50", false},
        {"Property-Wrap", "bool", "", "", false},
        {"Property-Centre", "velk::math::Vector3", "", "", false},
        {"Property-Title", "std::string", "", "", false},
        {"Property-MemoryUsage", "unsigned int", "", "", true},
    };
    // Searches the top row's children and grandchildren, so it covers both the class's own rows
    // and those nested under its Field part. The loop does not stop early, so the last match wins.
    for (const Case& c : cases) {
        const InterfaceProperty* row = nullptr;
        for (const auto& top : panel.GetProperties())
            for (const auto& child : top->children) {
                if (child->ident == c.ident)
                    row = child.get();
                for (const auto& grandchild : child->children)
                    if (grandchild->ident == c.ident)
                        row = grandchild.get();
            }
        ASSERT_NE(row, nullptr) << c.ident;
        EXPECT_EQ(row->type, c.type) << c.ident;
        // Properties without a declared range report empty text for both minimum and maximum.
        EXPECT_EQ(row->minimum, c.minimum) << c.ident;
        EXPECT_EQ(row->maximum, c.maximum) << c.ident;
        EXPECT_EQ(row->readOnly, c.readOnly) << c.ident;
    }
}

TEST_F(MetaPropertyInterfaceTest, ValuesAreWrittenAndReadAsText) {
    panel.SetProperty("Property-Humidity", "0.75");
    EXPECT_FLOAT_EQ(cloud->GetHumidity(), 0.75f);
    EXPECT_EQ(panel.GetProperty("Property-Humidity"), "0.75");

    // The text is passed through the property's setter, so what is read back is the clamped value
    // and not the text that was written.
    panel.SetProperty("Property-Humidity", "7"); // the setter clamps
    EXPECT_EQ(panel.GetProperty("Property-Humidity"), "1");

    // Parsing picks the number out of surrounding text: "abc12x" yields 12, and "x=-12;" below
    // yields −12.
    panel.SetProperty("Property-GridLength", "abc12x");
    EXPECT_EQ(cloud->GetGridLength(), 12u);
    panel.SetProperty("Property-Offset", "x=-12;");
    EXPECT_EQ(panel.GetProperty("Property-Offset"), "-12");

    // Text values round-trip unchanged, with markup and quote characters left unescaped.
    panel.SetProperty("Property-Title", "a <b> & \"c\"");
    EXPECT_EQ(cloud->GetTitle(), "a <b> & \"c\"");
    EXPECT_EQ(panel.GetProperty("Property-Title"), "a <b> & \"c\"");

    // An unknown ident reads as no text. A "Class_" ident reads as the class name that follows the
    // prefix.
    EXPECT_EQ(panel.GetProperty("Property-Nothing"), "");
    EXPECT_EQ(panel.GetProperty("Class_velk::Thing"), "velk::Thing");
}

TEST_F(MetaPropertyInterfaceTest, BooleanTexts) {
    const std::pair<const char*, bool> cases[] = {
        {"true", true}, {"false", false}, {"1", true}, {"0", false}, {"yes", false}};
    for (const auto& [text, expected] : cases) {
        // Each case first sets the opposite value, so a passing check proves the write happened.
        // Only "true" and "1" count as true, so "yes" gives false, and the value always reads back
        // as "1" or "0".
        cloud->SetWrap(!expected);
        panel.SetProperty("Property-Wrap", text);
        EXPECT_EQ(cloud->GetWrap(), expected) << text;
        EXPECT_EQ(panel.GetProperty("Property-Wrap"), expected ? "1" : "0");
    }
}

TEST_F(MetaPropertyInterfaceTest, VectorsTravelThroughTheirConverters) {
    panel.SetProperty("Property-Centre", "1,2,3");
    EXPECT_EQ(cloud->GetCentre(), velk::math::Vector3(1, 2, 3));
    panel.SetProperty("Property-Centre", "(4,5,6)"); // five pieces: unchanged
    EXPECT_EQ(cloud->GetCentre(), velk::math::Vector3(1, 2, 3));
    panel.SetProperty("Property-Centre", "0.5, 1 ,2");
    // Each component is written padded to four characters and joined by commas, so 0.5, 1, 2 read
    // back as " 0.5,   1,   2".
    EXPECT_EQ(panel.GetProperty("Property-Centre"), " 0.5,   1,   2");
}

TEST_F(MetaPropertyInterfaceTest, ActionsReadOnlyRowsAndFailingSetters) {
    // Setting an action row runs the action. The text is ignored, and the sample's step count ends
    // at 11.
    panel.SetProperty("Action-MarchOneStep", "");
    EXPECT_EQ(cloud->GetMarchSteps(), 11u);

    panel.SetProperty("Property-MemoryUsage", "5"); // no setter: nothing happens
    EXPECT_EQ(panel.GetProperty("Property-MemoryUsage"), "1234");

    // An exception from a setter is not passed on. The panel prints the ident, then the
    // exception's message, to stderr.
    testing::internal::CaptureStderr();
    panel.SetProperty("Property-Fragile", "-1");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Exception setting Property-Fragile\nnegative fragility\n");
    panel.SetProperty("Property-Fragile", "0.5"); // the interface stays usable
    EXPECT_EQ(panel.GetProperty("Property-Fragile"), "0.5");
}

TEST_F(MetaPropertyInterfaceTest, EditorHearsBeforeEveryWriteAndModifiedFlagIsSet) {
    struct Recorder : velk::share::ShareEditor {
        // Records humidity before each write: first the sample's starting 0.4, then the 0.25 left
        // by the first write. This proves BeforeChange runs before the value changes.
        void BeforeChange() override { values.push_back(node->GetHumidity()); }
        Cloud* node = nullptr;
        std::vector<float> values;
    } editor;
    editor.node = cloud.get();
    panel.SetEditor(&editor);
    // Clears the flag first, so IsModified can only be true because of these writes.
    panel.ClearModified();
    panel.SetProperty("Property-Humidity", "0.25");
    panel.SetProperty("Property-Humidity", "0.5");
    EXPECT_EQ(editor.values, (std::vector<float>{0.4f, 0.25f}));
    EXPECT_TRUE(panel.IsModified());
}

TEST_F(MetaPropertyInterfaceTest, ForgetsADestroyedNode) {
    panel.InitializeIfNecessary();
    // Releasing the fixture's pointer destroys the node, and the panel then reports no node and
    // empty values. So the panel does not keep the node alive.
    cloud = nullptr;
    EXPECT_EQ(panel.GetNode(), nullptr);
    EXPECT_EQ(panel.GetProperty("Property-Humidity"), "");
    panel.UnInitialize();
    // With no node left, nothing is built, and no top-level rows remain.
    EXPECT_EQ(panel.Size(), 0);
}

// The row and the part (the class row) it stands in, or null.
const InterfaceProperty* FindRow(const std::vector<PropertyInterface::Row>& rows, const std::string& ident,
                                 const InterfaceProperty* part, const InterfaceProperty** foundIn) {
    for (const auto& row : rows) {
        // A match reports the nearest enclosing BaseClass row passed down from above. A match at
        // the top level reports the part given by the caller.
        if (row->ident == ident) {
            *foundIn = part;
            return row.get();
        }
        // Depth-first search: each row's children are searched before its next sibling.
        if (const InterfaceProperty* found =
                FindRow(row->children, ident, row->type == "BaseClass" ? row.get() : part, foundIn))
            return found;
    }
    return nullptr;
}

// The getters without setter of the node classes are read-only rows of the part of the class that
// publishes them; setting one calls nothing. The cloud node keeps the grid part as its only base
// part: the graph core publishes no such values.
TEST(MetaPropertyInterfaceNodes, GettersWithoutSetterAreReadOnlyRows) {
    velk::base::SmartPtr<velk::clouds::CellularCloudNode> cloud(new velk::clouds::CellularCloudNode);
    cloud->SetGridWidth(32);
    cloud->SetGridLength(16);
    cloud->SetGridHeight(4);
    // Sizes and generates the grid so that memory usage and plane width have settled values; plane
    // width 32 comes from SetGridWidth(32).
    cloud->Generate();
    velk::base::SmartPtr<velk::sky::SkyNode> sky(new velk::sky::SkyNode);
    struct Case {
        velk::graph::meta::Node* node;
        const char* part;
        const char* ident;
        const char* type;
        std::string value;
    };
    // Values that depend on the node's state are taken from its own getters, so the case only
    // checks that the panel reports them faithfully.
    const Case cases[] = {
        // The grid's row shows the node's override (the grid's planes plus the light grids).
        {cloud.get(), "velk::clouds::CellularCloudGrid", "Property-MemoryUsage", "unsigned int",
         std::to_string(cloud->GetMemoryUsage())},
        {cloud.get(), "velk::clouds::CellularCloudGrid", "Property-PlaneWidth", "unsigned int", "32"},
        {cloud.get(), "velk::clouds::CellularCloudNode", "Property-NumLines", "unsigned int", "12"},
        {cloud.get(), "velk::clouds::CellularCloudNode", "Property-OpticalDensity", "float", "0.002"},
        {cloud.get(), "velk::clouds::CellularCloudNode", "Property-LightDir", "velk::math::Vector3", "   0,   0,   1"},
        {sky.get(), "velk::sky::Sky", "Property-AtmosphericChecksum", "unsigned int",
         std::to_string(static_cast<int>(sky->GetAtmosphericChecksum()))},
        {sky.get(), "velk::sky::Sky", "Property-TimeInSeconds", "float", velk::base::stringof(sky->GetTimeInSeconds())},
    };
    for (const Case& c : cases) {
        // A fresh panel for each case, so no row state carries over between nodes.
        MetaPropertyInterface panel;
        panel.SetNode(c.node);
        const InterfaceProperty* part = nullptr;
        const InterfaceProperty* row = FindRow(panel.GetProperties(), c.ident, nullptr, &part);
        ASSERT_NE(row, nullptr) << c.ident;
        EXPECT_EQ(part->ident, c.part) << c.ident;
        EXPECT_EQ(row->type, c.type) << c.ident;
        EXPECT_TRUE(row->readOnly) << c.ident;
        EXPECT_EQ(panel.GetProperty(c.ident), c.value) << c.ident;
        // The value must read the same after a write attempt, because a read-only row calls no
        // setter.
        panel.SetProperty(c.ident, "5");
        EXPECT_EQ(panel.GetProperty(c.ident), c.value) << c.ident << ": setting it called something";
    }

    MetaPropertyInterface panel;
    panel.SetNode(cloud.get());
    std::vector<std::string> parts;
    // Only the cloud class row's direct children are checked, so the grid must be its only
    // BaseClass part.
    for (const auto& row : panel.GetProperties().at(0)->children)
        if (row->type == "BaseClass")
            parts.push_back(row->ident);
    EXPECT_EQ(parts, std::vector<std::string>{"velk::clouds::CellularCloudGrid"});
}

// The row bookkeeping of the panel model itself.
class CountingInterface : public PropertyInterface {
public:
    int builds = 0;
    // Returns a member by reference, so the reference stays valid after the call.
    const std::string& GetProperty(int) const override { return m_Text; }
    using PropertyInterface::Add;
    using PropertyInterface::GetPropertyByIdent;

protected:
    bool AddPropertyNames() override {
        ++builds;
        // Add with a parent returns the new row, which becomes the parent of the next one. This
        // gives the chain a → b → c → deep, plus "second" at the top level.
        InterfaceProperty* a = Add(nullptr, "BaseClass", "a", "a", false);
        InterfaceProperty* b = Add(a, "BaseClass", "b", "b", false);
        InterfaceProperty* c = Add(b, "BaseClass", "c", "c", false);
        Add(c, "float", "deep", "deep", false);
        Add("float", "second");
        return true;
    }

private:
    std::string m_Text;
};

TEST(PropertyInterfaceTest, RowsAreUniqueNestedAndRebuiltOnDemand) {
    CountingInterface panel;
    // The first query builds the rows, so builds becomes 1. Only "a" and "second" count, since the
    // rest are nested.
    EXPECT_EQ(panel.Size(), 2);
    // A duplicate ident is refused with null even when its type differs, and the row count does
    // not change.
    EXPECT_EQ(panel.Add("int", "second"), nullptr);
    EXPECT_EQ(panel.Size(), 2);
    // Lookup by ident reaches rows at any depth: "deep" sits three levels down.
    ASSERT_NE(panel.GetPropertyByIdent("deep"), nullptr);
    EXPECT_EQ(panel.GetPropertyByIdent("deep")->type, "float");
    EXPECT_EQ(panel.builds, 1);

    // UnInitialize drops the rows, and the next query builds them again, so builds becomes 2.
    panel.UnInitialize();
    EXPECT_EQ(panel.Size(), 2);
    EXPECT_EQ(panel.builds, 2);

    // The base interface's defaults: keypresses and mouse events are not handled. GetLabel returns
    // the label of a known ident and empty text for an unknown one.
    EXPECT_FALSE(panel.HandleKeypress(13, false, false, false));
    EXPECT_FALSE(panel.OnMouseUp("a", 0));
    EXPECT_FALSE(panel.OnMouseDoubleClick("a", 0));
    EXPECT_EQ(panel.GetLabel("second"), "second");
    EXPECT_EQ(panel.GetLabel("missing"), "");
}

} // namespace
