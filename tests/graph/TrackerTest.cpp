/*
 * Exercises the trackers that a graph owner keeps in a TrackerList. ViewOwner passes each added,
 * removed or modified child to its trackers before Group forwards it upward, and runs their passes
 * from TimeStep. The trackers call back into ViewOwner through InitNode, HandleNode, RemovingNode
 * and NodeFound overloads chosen by link or interface type, each of which appends to m_Log. The
 * fixture gives two routes below the owner, so the tests can check route counting, client
 * registration on clouds, path capture for cameras, single-node holding for skies, pass order, and
 * nodes removed or destroyed while tracked or during a pass.
 */
#include "base/ObserverPtr.h"
#include "base/SmartPtr.h"
#include "graph/meta/ClientUser.h"
#include "graph/meta/Group.h"
#include "graph/meta/NodeVisitor.h"
#include "graph/meta/Trackers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace velk::graph::meta {
namespace {

using base::ObserverPtr;
using base::SmartPtr;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Log = std::vector<std::string>;

// The interfaces a view-like owner looks for, and what it is to its clouds.
class CloudLike {
public:
    virtual ~CloudLike() = default;
};
class SkyLike {
public:
    virtual ~SkyLike() = default;
};
class CameraLike {
public:
    virtual ~CameraLike() = default;
};
class MarkerLike { // the owner has no operations for it: its tracker only holds the node
public:
    virtual ~MarkerLike() = default;
};
// The owner implements this, so a ClientTracker can register it as a client of each cloud it
// tracks.
class CloudClient {
public:
    virtual ~CloudClient() = default;
};

// Test nodes carry a name for the owner's log.
template <class... Interfaces> class Named : public Node, public Interfaces... {
public:
    explicit Named(std::string name) : m_Name(std::move(name)) {}
    std::string m_Name;
};
using CloudNode = Named<CloudLike, ClientUser<CloudClient>>;
using SkyNode = Named<SkyLike>;
using CameraNode = Named<CameraLike>;
using MarkerNode = Named<MarkerLike>;
using ClientOnlyNode = Named<ClientUser<CloudClient>>; // has clients but is no cloud

// Per-node data the tracker keeps for each cloud; it is empty because the tests only need it to
// exist, checked through GetLink.
struct CloudLink {};
// Holds the path handed to InitNode when the camera is first found.
struct CameraLink {
    std::vector<Node*> path;
};

// dynamic_cast picks the concrete test type to read the name; during a base destructor the
// object's dynamic type is no longer the Named class, so every cast fails.
std::string NameOf(Node* node) {
    if (auto* cloud = dynamic_cast<CloudNode*>(node))
        return cloud->m_Name;
    if (auto* sky = dynamic_cast<SkyNode*>(node))
        return sky->m_Name;
    if (auto* camera = dynamic_cast<CameraNode*>(node))
        return camera->m_Name;
    return "?"; // e.g. a node in the middle of its destruction
}

// An owner high in the graph, shaped like the 3D view: trackers declared in order, notifications
// handed to them before they go on upward, and their passes run on each time step.
class ViewOwner : public Group, public CloudClient {
public:
    // The trackers see the notification first, then Group sends it on, so owners higher up are
    // told as well.
    void ChildAdded(Node* node, std::vector<Node*>& path) override {
        m_Trackers.ChildAdded(node, path);
        Group::ChildAdded(node, path);
    }
    void ChildRemoved(Node* node) override {
        m_Trackers.ChildRemoved(node);
        Group::ChildRemoved(node);
    }
    void ChildModified(Node* node) override {
        m_Trackers.ChildModified(node);
        Group::ChildModified(node);
    }
    // Runs each tracker's pass in the order the trackers joined m_Trackers.
    bool TimeStep(float) override {
        m_Trackers.Update();
        return true;
    }

    // Only the camera overload takes the path, which PathTracker supplies: the nodes between the
    // camera and the owner, nearest first.
    void InitNode(Node* node, CameraLink* link, std::vector<Node*>& path) {
        link->path = path;
        m_Log.push_back("InitNode camera " + NameOf(node));
    }
    void HandleNode(Node* node, CameraLink*) { m_Log.push_back("HandleNode camera " + NameOf(node)); }
    void RemovingNode(Node* node, CameraLink*) { m_Log.push_back("RemovingNode camera " + NameOf(node)); }

    void InitNode(Node* node, CloudLink*) { m_Log.push_back("InitNode cloud " + NameOf(node)); }
    // m_OnHandleCloud lets a test act in the middle of the pass, such as taking nodes out of the
    // graph.
    void HandleNode(Node* node, CloudLink*) {
        m_Log.push_back("HandleNode cloud " + NameOf(node));
        if (m_OnHandleCloud)
            m_OnHandleCloud(node);
    }
    void RemovingNode(Node* node, CloudLink*) { m_Log.push_back("RemovingNode cloud " + NameOf(node)); }

    void InitNode(Node* node, SkyLike*) { m_Log.push_back("InitNode sky " + NameOf(node)); }
    void HandleNode(Node* node, SkyLike*) { m_Log.push_back("HandleNode sky " + NameOf(node)); }

    void NodeFound(Node* node, SkyLike*) { m_Log.push_back("NodeFound sky " + NameOf(node)); }

    Log m_Log;
    std::function<void(Node*)> m_OnHandleCloud;

    // Declared before the trackers, so it is constructed before they register with it; their
    // declaration order is the pass order that the time-step test expects: cameras, then clouds,
    // then sky.
    TrackerList m_Trackers;
    PathTracker<ViewOwner, CameraLike, CameraLink> m_Cameras{this, m_Trackers};
    ClientTracker<ViewOwner, CloudLike, CloudClient, CloudLink> m_Clouds{this, m_Trackers};
    SingleTracker<ViewOwner, SkyLike> m_Sky{this, m_Trackers};
    SingleTracker<ViewOwner, MarkerLike> m_Marker{this, m_Trackers};
    SimpleTracker<ViewOwner, SkyLike> m_SkyFinder{this, m_Trackers};
};

struct TrackerFixture : ::testing::Test {
    // root -> owner -> {left, right}: two routes below the owner.
    TrackerFixture() : root(new Group), owner(new ViewOwner), left(new Group), right(new Group) {
        root->AddChild(owner);
        owner->AddChild(left);
        owner->AddChild(right);
    }

    // Clears the log, then sends one time-step visitor down from the root, so the result holds
    // only that step's calls.
    Log Step() {
        owner->m_Log.clear();
        TimeStepVisitor visitor;
        visitor.SetTimeStep(1.0f / 30.0f);
        root->Accept(visitor);
        return owner->m_Log;
    }

    // Maps each client to its registration count, one per route by which the cloud reached the
    // owner.
    std::map<CloudClient*, unsigned> ClientsOf(CloudNode* cloud) { return cloud->GetClients(); }

    SmartPtr<Group> root;
    ViewOwner* owner;
    Group* left;
    Group* right;
};

TEST_F(TrackerFixture, NodeOnTwoRoutesIsInitialisedOnceAndRemovedAfterTheLastRoute) {
    auto* cloud = new CloudNode("cloud");
    left->AddChild(cloud);
    right->AddChild(cloud);

    EXPECT_THAT(owner->m_Log, ElementsAre("InitNode cloud cloud"));
    EXPECT_EQ(owner->m_Clouds.GetRouteCount(cloud), 2u);
    EXPECT_EQ(ClientsOf(cloud), (std::map<CloudClient*, unsigned>{{owner, 2}})); // one AddClient per route

    // keep holds the cloud, so it survives both removals and can still be queried.
    SmartPtr<Node> keep(cloud);
    left->RemoveChild(cloud);
    // After the first removal one route is left: there is no RemovingNode, the link is kept and
    // the client count drops to 1.
    EXPECT_THAT(owner->m_Log, ElementsAre("InitNode cloud cloud"));
    EXPECT_NE(owner->m_Clouds.GetLink(cloud), nullptr);
    EXPECT_EQ(ClientsOf(cloud), (std::map<CloudClient*, unsigned>{{owner, 1}}));

    right->RemoveChild(cloud);
    EXPECT_THAT(owner->m_Log, ElementsAre("InitNode cloud cloud", "RemovingNode cloud cloud"));
    EXPECT_EQ(owner->m_Clouds.GetLink(cloud), nullptr);
    EXPECT_EQ(owner->m_Clouds.GetNumTracked(), 0u);
    EXPECT_THAT(ClientsOf(cloud), IsEmpty());
}

TEST_F(TrackerFixture, SubtreeIsTrackedNodeByNode) {
    SmartPtr<Group> subtree(new Group);
    auto* first = new CloudNode("first");
    auto* camera = new CameraNode("camera");
    auto* second = new CloudNode("second");
    subtree->AddChild(first);
    subtree->AddChild(camera);
    subtree->AddChild(second);

    left->AddChild(subtree.get());
    // The nodes are initialised in the order they sit in the subtree, each by its own tracker.
    EXPECT_THAT(owner->m_Log, ElementsAre("InitNode cloud first", "InitNode camera camera", "InitNode cloud second"));
    EXPECT_THAT(owner->m_Cameras.GetLink(camera)->path, ElementsAre(subtree.get(), left));

    owner->m_Log.clear();
    left->RemoveChild(subtree.get());
    EXPECT_THAT(owner->m_Log,
                ElementsAre("RemovingNode cloud first", "RemovingNode camera camera", "RemovingNode cloud second"));
}

TEST_F(TrackerFixture, PathTrackerKeepsThePathOfTheFirstRoute) {
    auto* camera = new CameraNode("camera");
    owner->AddChild(camera);
    // The second route, via left, raises the route count but keeps the empty path of the first.
    left->AddChild(camera);

    EXPECT_THAT(owner->m_Log, ElementsAre("InitNode camera camera"));
    EXPECT_THAT(owner->m_Cameras.GetLink(camera)->path, IsEmpty()); // a direct child of the owner
    EXPECT_EQ(owner->m_Cameras.GetRouteCount(camera), 2u);
}

TEST_F(TrackerFixture, NodesWithoutTheTrackedInterfacesCauseNoCall) {
    auto* clientOnly = new ClientOnlyNode("client only");
    left->AddChild(new Node);
    left->AddChild(new Group);
    left->AddChild(clientOnly);

    EXPECT_THAT(owner->m_Log, IsEmpty());
    // ClientOnlyNode is a ClientUser but not CloudLike, so the cloud tracker does not register the
    // owner with it.
    EXPECT_THAT(clientOnly->GetClients(), IsEmpty());
    EXPECT_EQ(owner->m_Clouds.GetNumTracked(), 0u);
    EXPECT_EQ(owner->m_Sky.GetCount(), 0u);
    EXPECT_THAT(Step(), IsEmpty());

    left->ClearChildren();
    EXPECT_THAT(owner->m_Log, IsEmpty());
}

TEST_F(TrackerFixture, ModificationOnlyLooksTheNodeUp) {
    auto* cloud = new CloudNode("cloud");
    left->AddChild(cloud);
    owner->m_Log.clear();

    // A modification of a tracked node makes no callback and leaves routes and clients as they
    // were.
    left->ChildModified(cloud);
    EXPECT_THAT(owner->m_Log, IsEmpty());
    EXPECT_EQ(owner->m_Clouds.GetRouteCount(cloud), 1u);
    EXPECT_EQ(ClientsOf(cloud), (std::map<CloudClient*, unsigned>{{owner, 1}}));
}

TEST_F(TrackerFixture, TimeStepRunsThePassesInDeclarationOrderAndNodeAddressOrder) {
    auto* first = new CloudNode("first");
    auto* second = new CloudNode("second");
    left->AddChild(new SkyNode("sky"));
    left->AddChild(first);
    right->AddChild(second);
    right->AddChild(new CameraNode("camera"));
    right->AddChild(first); // a second route does not mean a second pass
    left->AddChild(new MarkerNode("marker"));

    // std::less gives a total order on pointers, so the expected order of the two clouds follows
    // their addresses.
    const bool firstIsLower = std::less<Node*>()(first, second);
    const std::string lower = firstIsLower ? "first" : "second";
    const std::string higher = firstIsLower ? "second" : "first";
    // Only one HandleNode sky is expected although two trackers watch SkyLike, and the marker adds
    // none.
    EXPECT_THAT(Step(), ElementsAre("HandleNode camera camera", "HandleNode cloud " + lower,
                                    "HandleNode cloud " + higher, "HandleNode sky sky"));
}

TEST_F(TrackerFixture, HandleNodeMayTakeTrackedNodesOutOfTheGraph) {
    auto* first = new CloudNode("first");
    auto* second = new CloudNode("second");
    left->AddChild(first);
    left->AddChild(second);
    // Whichever cloud is handled first takes the other and then itself out of the graph (which
    // destroys both) in the middle of the pass: the pass must neither visit a dead node nor trip
    // over its own position.
    bool removed = false;
    // Only the first call acts; it removes the other cloud before the current one, so the other
    // cloud is never handled.
    owner->m_OnHandleCloud = [&](Node* node) {
        if (removed)
            return;
        removed = true;
        left->RemoveChild(node == first ? static_cast<Node*>(second) : first);
        left->RemoveChild(node);
    };
    const Log log = Step();
    // Three entries: one HandleNode, then the removal of the other cloud, then the removal of the
    // handled one.
    ASSERT_EQ(log.size(), 3u);
    const std::string handled = log[0].substr(std::string("HandleNode cloud ").size());
    const std::string other = handled == "first" ? "second" : "first";
    EXPECT_EQ(log[1], "RemovingNode cloud " + other);
    EXPECT_EQ(log[2], "RemovingNode cloud " + handled);
    EXPECT_EQ(owner->m_Clouds.GetNumTracked(), 0u);
}

TEST_F(TrackerFixture, SingleTrackerKeepsTheLastAddedUntilTheCountReachesZero) {
    SmartPtr<SkyNode> first(new SkyNode("first"));
    SmartPtr<SkyNode> second(new SkyNode("second"));
    left->AddChild(first.get());
    left->AddChild(second.get());
    right->AddChild(second.get()); // the held node again: counted, not re-initialised
    EXPECT_THAT(owner->m_Log, ElementsAre("InitNode sky first", "NodeFound sky first", "InitNode sky second",
                                          "NodeFound sky second"));
    // The held node is the last one initialised, second, and the count sums routes over both
    // skies: one for first and two for second.
    EXPECT_EQ(owner->m_Sky.Get(), static_cast<SkyLike*>(second.get()));
    EXPECT_EQ(owner->m_Sky.GetCount(), 3u);

    owner->m_Log.clear();
    left->RemoveChild(second.get());
    right->RemoveChild(second.get());
    // One route of first remains, so the held node stays second although second is no longer below
    // the owner.
    EXPECT_EQ(owner->m_Sky.GetCount(), 1u);
    EXPECT_EQ(owner->m_Sky.GetNode(), second.get()); // cleared only when no sky is left

    left->RemoveChild(first.get());
    EXPECT_EQ(owner->m_Sky.GetCount(), 0u);
    EXPECT_EQ(owner->m_Sky.Get(), nullptr);
    EXPECT_EQ(owner->m_Sky.GetNode(), nullptr);
    EXPECT_THAT(owner->m_Log, IsEmpty()); // removal makes no call
    EXPECT_THAT(Step(), IsEmpty());
}

TEST_F(TrackerFixture, SingleTrackerForgetsAHeldNodeThatIsDestroyed) {
    left->AddChild(new SkyNode("staying"));
    SmartPtr<SkyNode> leaving(new SkyNode("leaving"));
    left->AddChild(leaving.get());
    // leaving was added last, so it is held, and the count is still one because of staying, so the
    // removal does not clear it.
    left->RemoveChild(leaving.get());
    ASSERT_EQ(owner->m_Sky.GetNode(), leaving.get());

    // Releasing the last SmartPtr destroys leaving; Get then returns null and the pass makes no
    // HandleNode for it.
    leaving = nullptr;
    EXPECT_EQ(owner->m_Sky.Get(), nullptr);
    EXPECT_THAT(Step(), IsEmpty()); // no HandleNode on a dead node
}

TEST_F(TrackerFixture, SingleTrackerWithoutOwnerOperationsOnlyHoldsTheNode) {
    auto* marker = new MarkerNode("marker");
    left->AddChild(marker);
    EXPECT_EQ(owner->m_Marker.GetNode(), marker);
    EXPECT_THAT(owner->m_Log, IsEmpty());
}

TEST_F(TrackerFixture, SimpleTrackerReportsEachNodeOnceWhileItIsBelow) {
    SmartPtr<SkyNode> sky(new SkyNode("sky"));
    left->AddChild(sky.get());
    right->AddChild(sky.get());
    // Two routes give one NodeFound; once both routes are gone, adding the sky again reports it a
    // second time.
    EXPECT_EQ(std::count(owner->m_Log.begin(), owner->m_Log.end(), "NodeFound sky sky"), 1);

    left->RemoveChild(sky.get());
    right->RemoveChild(sky.get());
    EXPECT_EQ(owner->m_SkyFinder.GetNumTracked(), 0u);
    left->AddChild(sky.get());
    EXPECT_EQ(std::count(owner->m_Log.begin(), owner->m_Log.end(), "NodeFound sky sky"), 2);
}

TEST_F(TrackerFixture, ExplicitlyDestroyedNodeLeavesNoLinkBehind) {
    auto* cloud = new CloudNode("cloud");
    left->AddChild(cloud);
    right->AddChild(cloud);
    owner->m_Log.clear();

    // Deleted while still under two routes, so the tracker must drop it during destruction, when
    // NameOf can only give "?".
    delete cloud;

    EXPECT_EQ(owner->m_Clouds.GetNumTracked(), 0u);
    EXPECT_THAT(owner->m_Log, ElementsAre("RemovingNode cloud ?"));
    EXPECT_THAT(Step(), IsEmpty());
}

} // namespace
} // namespace velk::graph::meta
