/*
 * Tests a selection property interface against a recording client. Selecting a node rebuilds the
 * property rows through the client only when the selected node changes, and the first row then
 * names the node's class. Double-clicking a class row, including a base-class part, asks for a
 * help topic prefixed "NodeHelp."; property, category and unknown rows are not handled. Cut,
 * delete and paste leave the selection unchanged.
 */
#include "ui/SelectionMetaPropertyInterface.h"

#include "base/SmartPtr.h"
#include "clouds/CellularCloudNode.h"
#include "sky/SkyNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using velk::base::SmartPtr;

namespace {

// Counts rebuild requests and keeps each help topic in order, so the tests can check how often and
// with what the interface called its client.
struct RecordingClient : PropertyInterfaceClient {
    void RebuildProperties() override { ++rebuilds; }
    void ShowHelp(const std::string& topic) override { topics.push_back(topic); }
    int rebuilds = 0;
    std::vector<std::string> topics;
};

TEST(SelectionMetaPropertyInterface, SelectingANodeRebuildsOnlyWhenItChanges) {
    SmartPtr<velk::clouds::CellularCloudNode> cloud(new velk::clouds::CellularCloudNode);
    SmartPtr<velk::sky::SkyNode> sky(new velk::sky::SkyNode);
    RecordingClient client;
    SmartPtr<SelectionMetaPropertyInterface> selection(new SelectionMetaPropertyInterface(&client));
    EXPECT_EQ(selection->Size(), 0);

    // Clearing first means the modified flag seen after Select comes from this selection alone.
    selection->ClearModified();
    selection->Select(cloud.get());
    EXPECT_EQ(selection->GetNode(), cloud.get());
    EXPECT_TRUE(selection->IsModified());
    EXPECT_EQ(client.rebuilds, 1);
    EXPECT_EQ(selection->GetName(0), "velk::clouds::CellularCloudNode"); // rows rebuilt for the node

    selection->ClearModified();
    // Selecting the same node again must neither rebuild nor set the modified flag.
    selection->Select(cloud.get());
    EXPECT_EQ(client.rebuilds, 1);
    EXPECT_FALSE(selection->IsModified());

    selection->Select(sky.get());
    EXPECT_EQ(client.rebuilds, 2);
    EXPECT_EQ(selection->GetName(0), "velk::sky::SkyNode");
}

TEST(SelectionMetaPropertyInterface, DoubleClickOnAClassRowAsksForItsHelpPage) {
    SmartPtr<velk::clouds::CellularCloudNode> cloud(new velk::clouds::CellularCloudNode);
    RecordingClient client;
    SmartPtr<SelectionMetaPropertyInterface> selection(new SelectionMetaPropertyInterface(&client));
    selection->Select(cloud.get());

    struct Case {
        const char* ident;
        bool handled;
    };
    const Case cases[] = {
        {"velk::clouds::CellularCloudNode", true},
        {"velk::clouds::CellularCloudGrid", true}, // a base-class part
        {"Property-Humidity", false},
        {"Category-Lighting", false},
        {"velk::clouds::NoSuchClass", false},
    };
    // Only the node's own class and its base-class part are handled; every other ident returns
    // false and asks for no help.
    for (const Case& c : cases)
        EXPECT_EQ(selection->OnMouseDoubleClick(c.ident, 0), c.handled) << c.ident;
    EXPECT_EQ(client.topics, (std::vector<std::string>{"NodeHelp.velk::clouds::CellularCloudNode",
                                                       "NodeHelp.velk::clouds::CellularCloudGrid"}));
    // A single click on a class row is not handled, so no help topic is added.
    EXPECT_FALSE(selection->OnMouseUp("velk::clouds::CellularCloudNode", 0));

    // The selection operations are not offered: the node stays selected and unchanged.
    selection->CutSelected();
    selection->DeleteSelected();
    selection->PasteAsChildOfSelected();
    EXPECT_EQ(selection->GetNode(), cloud.get());
}

} // namespace
