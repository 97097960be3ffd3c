#include "ui/SingleNodeTypePropertyHandler.h"

#include "base/SmartPtr.h"
#include "base/TextFunctions.h"
#include "clouds/CellularCloudNode.h"
#include "clouds/CloudInterface.h"
#include "graph/camera/Camera.h"
#include "graph/camera/CameraInterface.h"
#include "sky/SkyNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using velk::base::SmartPtr;
using velk::graph::meta::Group;
using velk::graph::meta::Node;

namespace {

using CloudHandler = SingleNodeTypePropertyHandler<velk::clouds::CloudInterface>;
using CameraHandler = SingleNodeTypePropertyHandler<velk::graph::camera::CameraInterface>;
using SkyHandler = SingleNodeTypePropertyHandler<velk::sky::SkyNode>;

struct RecordingClient : PropertyInterfaceClient {
    void RebuildProperties() override { ++rebuilds; }
    void ShowHelp(const std::string& topic) override { topics.push_back(topic); }
    int rebuilds = 0;
    std::vector<std::string> topics;
};

// The scene as the main window builds it: a root holding the cloud, camera and sky, added as a
// child of each handler.
struct Scene {
    SmartPtr<Group> root{new Group};
    SmartPtr<velk::clouds::CellularCloudNode> cloud{new velk::clouds::CellularCloudNode};
    SmartPtr<velk::graph::camera::Camera> camera{new velk::graph::camera::Camera};
    SmartPtr<velk::sky::SkyNode> sky{new velk::sky::SkyNode};
};

TEST(SingleNodeTypePropertyHandler, EachHandlerFindsTheNodeOfItsTypeBelowTheRoot) {
    Scene scene;
    SmartPtr<CloudHandler> clouds(new CloudHandler);
    SmartPtr<CameraHandler> cameras(new CameraHandler);
    SmartPtr<SkyHandler> skies(new SkyHandler);
    RecordingClient cloudClient;
    clouds->SetClient(&cloudClient);

    scene.root->AddChild(scene.cloud.get());
    scene.root->AddChild(scene.camera.get());
    for (Group* handler : std::vector<Group*>{clouds.get(), cameras.get(), skies.get()})
        handler->AddChild(scene.root.get());
    scene.root->AddChild(scene.sky.get()); // found through the root, which tells its parents

    EXPECT_EQ(clouds->GetNode(), scene.cloud.get());
    EXPECT_EQ(cameras->GetNode(), scene.camera.get());
    EXPECT_EQ(skies->GetNode(), scene.sky.get());
    for (std::size_t tracked : {clouds->GetNumTracked(), cameras->GetNumTracked(), skies->GetNumTracked()})
        EXPECT_EQ(tracked, 1u);
    EXPECT_EQ(cloudClient.rebuilds, 1);
    EXPECT_EQ(clouds->GetEditor(), static_cast<velk::share::ShareEditor*>(clouds.get()));
    EXPECT_EQ(clouds->GetProperty("Property-Humidity"), velk::base::stringof(scene.cloud->GetHumidity()));
    EXPECT_EQ(scene.root->GetNumParents(), 3u);
}

// Writes 0.01, 0.02, ... 0.31: each write first keeps the value before it, and the oldest copy
// goes when there are more than thirty.
TEST(SingleNodeTypePropertyHandler, UndoHistoryKeepsTheLastThirtyStates) {
    Scene scene;
    SmartPtr<CloudHandler> handler(new CloudHandler);
    RecordingClient client;
    handler->SetClient(&client);
    handler->AddChild(scene.cloud.get());
    auto humidity = [](int hundredths) { return velk::base::stringof(hundredths / 100.0f); };

    for (int i = 1; i <= 31; ++i)
        handler->SetProperty("Property-Humidity", humidity(i));
    EXPECT_EQ(handler->GetNumSnapshots(), 30u);
    EXPECT_EQ(handler->GetProperty("Property-Humidity"), humidity(31));

    client.rebuilds = 0;
    for (int i = 30; i >= 1; --i) {
        ASSERT_TRUE(handler->CanUndo());
        handler->Undo();
        EXPECT_EQ(handler->GetProperty("Property-Humidity"), humidity(i));
    }
    EXPECT_EQ(client.rebuilds, 30);
    EXPECT_FALSE(handler->CanUndo());
    handler->Undo(); // the first state was dropped: nothing left to restore
    EXPECT_EQ(handler->GetProperty("Property-Humidity"), humidity(1));
    EXPECT_EQ(client.rebuilds, 30);

    handler->SetProperty("Property-Humidity", humidity(50));
    handler->ClearHistory();
    EXPECT_FALSE(handler->CanUndo());
}

// Unsaved means another state than the saved one: undoing or redoing back to it is saved again.
TEST(SingleNodeTypePropertyHandler, EditsSinceMarkFollowTheStateNotTheNumberOfWrites) {
    Scene scene;
    SmartPtr<CloudHandler> handler(new CloudHandler);
    handler->SetProperty("Property-Humidity", "0.5"); // no node yet: nothing is written
    EXPECT_FALSE(handler->HasEditsSinceMark());

    handler->AddChild(scene.cloud.get());
    EXPECT_FALSE(handler->HasEditsSinceMark());
    handler->SetProperty("Property-Humidity", "0.5");
    EXPECT_TRUE(handler->HasEditsSinceMark());
    handler->Undo();
    EXPECT_FALSE(handler->HasEditsSinceMark()) << "undone back to the saved state";
    handler->Redo();
    EXPECT_TRUE(handler->HasEditsSinceMark());

    handler->SetProperty("Action-MarchOneStep", "");
    handler->MarkSaved(); // saving keeps the history
    EXPECT_FALSE(handler->HasEditsSinceMark());
    EXPECT_EQ(handler->GetNumSnapshots(), 2u);
    handler->Undo(); // undoing a saved edit changes the document again
    EXPECT_TRUE(handler->HasEditsSinceMark());
    handler->Redo();
    EXPECT_FALSE(handler->HasEditsSinceMark());

    // An edit after an undo is a state of its own, even with the values of the saved one.
    handler->Undo();
    handler->SetProperty("Action-MarchOneStep", "");
    EXPECT_TRUE(handler->HasEditsSinceMark());
    handler->MarkSaved();
    handler->ClearHistory();
    EXPECT_FALSE(handler->HasEditsSinceMark());
}

// Redo takes back undos, newest first, until a new edit leaves nothing to redo.
TEST(SingleNodeTypePropertyHandler, RedoTakesBackUndosUntilTheNextEdit) {
    Scene scene;
    SmartPtr<CloudHandler> handler(new CloudHandler);
    RecordingClient client;
    handler->SetClient(&client);
    handler->AddChild(scene.cloud.get());
    const std::string start = handler->GetProperty("Property-Humidity");
    for (const char* value : {"0.1", "0.2", "0.3"})
        handler->SetProperty("Property-Humidity", value);
    EXPECT_FALSE(handler->CanRedo());

    handler->Undo();
    handler->Undo();
    EXPECT_EQ(handler->GetProperty("Property-Humidity"), velk::base::stringof(0.1f));
    ASSERT_TRUE(handler->CanRedo());
    client.rebuilds = 0;
    handler->Redo();
    EXPECT_EQ(handler->GetProperty("Property-Humidity"), velk::base::stringof(0.2f));
    EXPECT_EQ(client.rebuilds, 1);
    handler->Redo();
    EXPECT_EQ(handler->GetProperty("Property-Humidity"), velk::base::stringof(0.3f));
    EXPECT_FALSE(handler->CanRedo());
    handler->Redo(); // nothing left: no change
    EXPECT_EQ(handler->GetProperty("Property-Humidity"), velk::base::stringof(0.3f));

    handler->Undo();
    handler->SetProperty("Property-Humidity", "0.9");
    EXPECT_FALSE(handler->CanRedo()) << "a new edit leaves nothing to redo";
    for (int i = 0; i < 3; ++i)
        handler->Undo();
    EXPECT_EQ(handler->GetProperty("Property-Humidity"), start);
    EXPECT_FALSE(handler->CanUndo());
}

// The writes of one action (a slider drag) are one step; the thirty steps count actions.
TEST(SingleNodeTypePropertyHandler, TheWritesOfOneActionAreOneStep) {
    Scene scene;
    SmartPtr<CloudHandler> handler(new CloudHandler);
    handler->AddChild(scene.cloud.get());
    const std::string start = handler->GetProperty("Property-Humidity");

    handler->BeginAction();
    for (int hundredths = 10; hundredths <= 90; hundredths += 10)
        handler->SetProperty("Property-Humidity", velk::base::stringof(hundredths / 100.0f));
    handler->EndAction();
    EXPECT_EQ(handler->GetNumSnapshots(), 1u);
    handler->SetProperty("Property-Humidity", "0.95"); // an action of its own
    EXPECT_EQ(handler->GetNumSnapshots(), 2u);

    handler->Undo();
    EXPECT_EQ(handler->GetProperty("Property-Humidity"), velk::base::stringof(0.9f));
    handler->Undo();
    EXPECT_EQ(handler->GetProperty("Property-Humidity"), start);
    handler->Redo();
    EXPECT_EQ(handler->GetProperty("Property-Humidity"), velk::base::stringof(0.9f));

    for (int action = 0; action < 31; ++action) {
        handler->BeginAction();
        handler->SetProperty("Property-Humidity", "0.3");
        handler->SetProperty("Property-Humidity", "0.4");
        handler->EndAction();
    }
    EXPECT_EQ(handler->GetNumSnapshots(), 30u);
}

// The tracker hears of removals, the interface does not: it keeps showing the node until another
// cloud is found or the node is destroyed.
TEST(SingleNodeTypePropertyHandler, ARemovedCloudLeavesTheTrackerButStaysBound) {
    Scene scene;
    SmartPtr<CloudHandler> handler(new CloudHandler);
    scene.root->AddChild(scene.cloud.get());
    handler->AddChild(scene.root.get());
    handler->SetProperty("Property-Humidity", "0.25");

    scene.root->RemoveChild(scene.cloud.get());
    EXPECT_EQ(handler->GetNumTracked(), 0u);
    EXPECT_EQ(handler->GetTrackedNode(), nullptr);
    EXPECT_EQ(handler->GetNode(), scene.cloud.get());
    EXPECT_EQ(handler->GetProperty("Property-Humidity"), "0.25");

    handler->SetProperty("Property-Humidity", "0.75"); // still written, but no snapshot is taken
    EXPECT_EQ(scene.cloud->GetHumidity(), 0.75f);
    EXPECT_EQ(handler->GetNumSnapshots(), 1u);
    handler->Undo(); // nothing tracked to restore into
    EXPECT_EQ(scene.cloud->GetHumidity(), 0.75f);

    SmartPtr<velk::clouds::CellularCloudNode> other(new velk::clouds::CellularCloudNode);
    scene.root->AddChild(other.get());
    EXPECT_EQ(handler->GetNode(), other.get());
    EXPECT_FALSE(handler->CanUndo()); // the copies were of the other cloud

    scene.root->RemoveChild(other.get());
    other = nullptr;
    EXPECT_EQ(handler->GetNode(), nullptr);
    EXPECT_EQ(handler->GetProperty("Property-Humidity"), "");
}

TEST(SingleNodeTypePropertyHandler, CameraAndSkyAreRestoredByUndo) {
    Scene scene;
    SmartPtr<CameraHandler> cameras(new CameraHandler);
    SmartPtr<SkyHandler> skies(new SkyHandler);
    scene.root->AddChild(scene.camera.get());
    scene.root->AddChild(scene.sky.get());
    cameras->AddChild(scene.root.get());
    skies->AddChild(scene.root.get());

    const float fieldOfView = scene.camera->GetVerticalFieldOfViewInRadians();
    cameras->SetProperty("Property-VerticalFieldOfViewDegrees", "30"); // the camera pane's row
    EXPECT_NEAR(scene.camera->GetVerticalFieldOfViewDegrees(), 30.0f, 1e-4f);
    cameras->Undo();
    EXPECT_EQ(scene.camera->GetVerticalFieldOfViewInRadians(), fieldOfView);

    skies->SetProperty("Property-TimeMultiplier", "60");
    EXPECT_EQ(scene.sky->GetTimeMultiplier(), 60.0f);
    skies->Undo();
    EXPECT_EQ(scene.sky->GetTimeMultiplier(), 0.0f);
}

} // namespace
