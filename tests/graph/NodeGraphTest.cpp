/*
 * Checks how groups and nodes share ownership through reference counts, keep parent links in step
 * with child lists, tell their ancestors about added, removed and modified nodes along every
 * route, and are walked by visitors. RecordingGroup logs each notification it receives and hands
 * it on to Group. Stepping logs each time step into a log shared by a whole fixture.
 * RecordingVisitor logs the order of Apply and PostTraversal calls. ChildrenOf turns a group's
 * child list into a vector so that whole orderings can be compared at once. Objects held through
 * ObserverPtr show whether a node is still alive without keeping it alive, as the lifetime tests
 * show when such pointers turn null.
 */
#include "base/ObserverPtr.h"
#include "base/SmartPtr.h"
#include "graph/meta/Group.h"
#include "graph/meta/NodeVisitor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace velk::graph::meta {
namespace {

using base::ObserverPtr;
using base::SmartPtr;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A group that remembers every notification reaching it and then passes it on upward, as every
// override must.
class RecordingGroup : public Group {
public:
    // One ChildAdded call: the node that was announced and a copy of the path as this group
    // received it.
    struct Added {
        Node* node;
        std::vector<Node*> path;
    };

    // The path is copied into m_Added before Group::ChildAdded runs, so the record keeps the path
    // as it arrived here, whatever the base call does with the shared, non-const vector.
    void ChildAdded(Node* node, std::vector<Node*>& path) override {
        m_Added.push_back({node, path});
        Group::ChildAdded(node, path);
    }
    // The hook runs before the base handling, so a test can look at the graph at the moment this
    // group hears of the removal.
    void ChildRemoved(Node* node) override {
        m_Removed.push_back(node);
        if (m_OnRemoved)
            m_OnRemoved(node);
        Group::ChildRemoved(node);
    }
    // Logged once per call, so a group reached along two routes logs the same node twice.
    void ChildModified(Node* node) override {
        m_Modified.push_back(node);
        Group::ChildModified(node);
    }

    std::vector<Added> m_Added;
    std::vector<Node*> m_Removed;
    std::vector<Node*> m_Modified;
    // Optional; when it is empty, ChildRemoved only records the node.
    std::function<void(Node*)> m_OnRemoved;
};

using Log = std::vector<std::string>;

// A node or group that writes its name into a shared log when it is stepped, and may stop the walk.
template <class Base> class Stepping : public Base {
public:
    // m_Log is a reference, so the log must outlive the node. The fixture arranges this by
    // declaring its log before the nodes.
    Stepping(std::string name, Log& log) : m_Name(std::move(name)), m_Log(log) {}
    // Returning m_Continue lets a test close a route: the walk tests show that false keeps the
    // walk out of this object's children.
    bool TimeStep(float seconds) override {
        m_Log.push_back(m_Name);
        m_LastStepInSeconds = seconds;
        return m_Continue;
    }

    std::string m_Name;
    Log& m_Log;
    bool m_Continue = true;
    float m_LastStepInSeconds = 0.0f;
};
using SteppingNode = Stepping<Node>;
using SteppingGroup = Stepping<Group>;

// Reads the children by index from 0 up to GetNumChildren() - 1, so the result keeps the group's
// order and any duplicate entries.
std::vector<Node*> ChildrenOf(Group& group) {
    std::vector<Node*> children;
    for (unsigned i = 0; i < group.GetNumChildren(); ++i)
        children.push_back(group.GetChild(i));
    return children;
}

// --- Ownership and links ---------------------------------------------------------------------

TEST(GroupChildren, GroupTakesTheFirstReferenceOfANewNode) {
    // A freshly made node has no owner. AddChild gives it its first reference and its first parent
    // link, and GetChild returns null for an index past the end.
    SmartPtr<Group> group(new Group);
    Node* node = new Node;
    EXPECT_EQ(node->referenceCount(), 0);
    EXPECT_EQ(node->GetNumParents(), 0u);

    EXPECT_TRUE(group->AddChild(node));
    EXPECT_EQ(node->referenceCount(), 1);
    EXPECT_THAT(node->GetParents(), ElementsAre(group.get()));
    EXPECT_EQ(group->GetChild(0), node);
    EXPECT_EQ(group->GetChild(1), nullptr);
    EXPECT_EQ(group->GetChildPtr(0).get(), node);
}

TEST(GroupChildren, NodeInTwoGroupsSurvivesRemovalFromOne) {
    SmartPtr<Group> first(new Group);
    SmartPtr<Group> second(new Group);
    // Only the two groups hold references, because the ObserverPtr does not. So after the first
    // removal the node lives only through second.
    ObserverPtr<Node> node(new Node);
    first->AddChild(node.get());
    second->AddChild(node.get());
    EXPECT_THAT(node->GetParents(), ElementsAre(first.get(), second.get()));
    EXPECT_TRUE(node->HasAncestor(first.get()));
    EXPECT_TRUE(node->HasAncestor(second.get()));

    EXPECT_TRUE(first->RemoveChild(node.get()));
    ASSERT_NE(node.get(), nullptr);
    // The one remaining reference is second's. The other check confirms that the object was not
    // destroyed.
    EXPECT_EQ(node->referenceCount(), 1);
    EXPECT_THAT(node->GetParents(), ElementsAre(second.get()));
    EXPECT_EQ(second->GetChildIndex(node.get()), 0u);
    EXPECT_FALSE(node->HasAncestor(first.get()));
}

// The graph has two routes to leaf: root->left->leaf and root->right->inner->leaf. So right and
// root are ancestors only by way of inner, and a node is never its own ancestor.
TEST(GroupChildren, HasAncestorLooksThroughEveryRoute) {
    SmartPtr<Group> root(new Group);
    auto* left = new Group;
    auto* right = new Group;
    auto* inner = new Group;
    auto* leaf = new Node;
    root->AddChild(left);
    root->AddChild(right);
    right->AddChild(inner);
    left->AddChild(leaf);
    inner->AddChild(leaf);
    SmartPtr<Group> stranger(new Group);

    EXPECT_TRUE(leaf->HasAncestor(inner));
    EXPECT_TRUE(leaf->HasAncestor(right)); // only through the second parent
    EXPECT_TRUE(leaf->HasAncestor(root.get()));
    EXPECT_FALSE(leaf->HasAncestor(stranger.get()));
    EXPECT_FALSE(leaf->HasAncestor(leaf));
    EXPECT_FALSE(root->HasAncestor(leaf));
}

// Trace: a goes in at index 5 of an empty group and becomes [a]. b at 0 gives [b,a], c at 1 gives
// [b,c,a], and AddChild appends d, giving [b,c,a,d].
TEST(GroupChildren, InsertChildPlacesBeforeTheIndexOrAppends) {
    SmartPtr<Group> group(new Group);
    Node* a = new Node;
    Node* b = new Node;
    Node* c = new Node;
    Node* d = new Node;
    group->InsertChild(5, a); // beyond the end: appended
    group->InsertChild(0, b);
    group->InsertChild(1, c);
    group->AddChild(d);
    EXPECT_THAT(ChildrenOf(*group), ElementsAre(b, c, a, d));

    SmartPtr<Node> none;
    // Both a null SmartPtr and a null raw pointer are refused, and the child count stays at 4.
    EXPECT_FALSE(group->InsertChild(0, none));
    EXPECT_FALSE(group->AddChild(static_cast<Node*>(nullptr)));
    EXPECT_EQ(group->GetNumChildren(), 4u);
}

// Each AddChild adds its own entry, reference and parent link, even when the node is already a
// child of the same group.
TEST(GroupChildren, NodeInsertedTwiceHasTwoEntriesAndTwoParentLinks) {
    SmartPtr<Group> group(new Group);
    Node* node = new Node;
    group->AddChild(node);
    group->AddChild(node);
    EXPECT_EQ(group->GetNumChildren(), 2u);
    EXPECT_EQ(node->referenceCount(), 2);
    EXPECT_THAT(node->GetParents(), ElementsAre(group.get(), group.get()));
    // Every entry counts as its own instance, so two entries in one group give 2.
    EXPECT_EQ(group->CountInstancesOfDescendant(node), 2u);

    // Removal by node takes the first entry only.
    EXPECT_TRUE(group->RemoveChild(node));
    EXPECT_EQ(group->GetNumChildren(), 1u);
    EXPECT_THAT(node->GetParents(), ElementsAre(group.get()));
}

// Each case gives a first index, a count, the expected result and the original indices that
// remain. {2,10} is cut back to indices 2 and 3. {4,1} starts at the size and {0,0} removes
// nothing, so both report false.
TEST(GroupChildren, RemoveChildRanges) {
    const struct {
        unsigned first;
        unsigned count;
        bool removed;
        std::vector<int> remaining; // indices of the original four children
    } cases[] = {
        {2, 10, true, {0, 1}}, // the range is cut at the end
        {4, 1, false, {0, 1, 2, 3}},
        {0, 0, false, {0, 1, 2, 3}},
        {1, 2, true, {0, 3}},
        {3, 1, true, {0, 1, 2}},
        {0, 4, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "RemoveChild(" << c.first << ", " << c.count << ")");
        SmartPtr<Group> group(new Group);
        // ObserverPtrs let each case see which children were destroyed without adding an owner of
        // its own.
        std::vector<ObserverPtr<Node>> children;
        for (int i = 0; i < 4; ++i) {
            children.emplace_back(new Node);
            group->AddChild(children.back().get());
        }

        // The group is the only owner here, so a child removed by this call is destroyed at once.
        EXPECT_EQ(group->RemoveChild(c.first, c.count), c.removed);

        std::vector<Node*> expected;
        for (int index : c.remaining)
            expected.push_back(children[index].get());
        EXPECT_EQ(ChildrenOf(*group), expected);
        // A removed child had no other owner, so it is gone.
        for (int i = 0; i < 4; ++i) {
            // A child should still exist exactly when its index is listed in remaining.
            const bool kept = std::find(c.remaining.begin(), c.remaining.end(), i) != c.remaining.end();
            EXPECT_EQ(children[i].get() != nullptr, kept) << "child " << i;
        }
    }
}

TEST(GroupChildren, RemovingWhatIsNotThereReportsFalse) {
    SmartPtr<Group> group(new Group);
    // Neither call has anything to remove from an empty group, so both return false.
    EXPECT_FALSE(group->RemoveChild(0, 1)); // empty group
    EXPECT_FALSE(group->ClearChildren());

    group->AddChild(new Node);
    group->AddChild(new Node);
    SmartPtr<Node> outsider(new Node);
    // GetChildIndex reports a missing node as an index equal to GetNumChildren().
    EXPECT_EQ(group->GetChildIndex(outsider.get()), group->GetNumChildren());
    EXPECT_FALSE(group->RemoveChild(outsider.get()));
    // The SmartPtr overload also reports false, and the outsider's reference from the test is left
    // alone.
    EXPECT_FALSE(group->RemoveChild(outsider));
    EXPECT_EQ(group->GetNumChildren(), 2u);
}

// The leaf has three routes: root->leaf, root->left->leaf and root->right->left->leaf. left has
// two: root->left and root->right->left. root is not counted as its own descendant, so it gives 0.
TEST(GroupChildren, CountInstancesOfDescendantCountsEveryRoute) {
    SmartPtr<Group> root(new Group);
    auto* left = new Group;
    auto* right = new Group;
    auto* leaf = new Node;
    root->AddChild(left);
    root->AddChild(right);
    root->AddChild(leaf);
    left->AddChild(leaf);
    right->AddChild(left); // left, and the leaf inside it, are reachable twice

    EXPECT_EQ(root->CountInstancesOfDescendant(leaf), 3u);
    EXPECT_EQ(root->CountInstancesOfDescendant(left), 2u);
    EXPECT_EQ(root->CountInstancesOfDescendant(root.get()), 0u);
}

// root is the only owner of inner, which is the only owner of onlyHere. Both die with root. shared
// lives on through keeper, and its link to the destroyed inner is dropped.
TEST(GroupLifetime, LastReferenceDestroysTheUnsharedSubtree) {
    SmartPtr<Group> keeper(new Group);
    SmartPtr<Group> root(new Group);
    ObserverPtr<Group> inner(new Group);
    ObserverPtr<Node> onlyHere(new Node);
    ObserverPtr<Node> shared(new Node);
    root->AddChild(inner.get());
    inner->AddChild(onlyHere.get());
    inner->AddChild(shared.get());
    keeper->AddChild(shared.get());

    // This lets go of the last reference to root, which tears down everything no other group owns.
    root = nullptr;

    EXPECT_EQ(inner.get(), nullptr);
    EXPECT_EQ(onlyHere.get(), nullptr);
    ASSERT_NE(shared.get(), nullptr);
    EXPECT_THAT(shared->GetParents(), ElementsAre(keeper.get()));
    EXPECT_EQ(shared->referenceCount(), 1);
}

// Deleting a node that groups still hold takes it out of both child lists. Ancestors of second,
// here root, get a ChildRemoved notice for it.
TEST(GroupLifetime, ExplicitlyDestroyedNodeLeavesNoEntryBehind) {
    SmartPtr<RecordingGroup> root(new RecordingGroup);
    SmartPtr<Group> first(new Group);
    auto* second = new Group;
    root->AddChild(second);
    Node* doomed = new Node;
    first->AddChild(doomed);
    second->AddChild(doomed);
    first->AddChild(new Node);

    delete doomed; // still counted by two groups

    EXPECT_EQ(first->GetNumChildren(), 1u);
    // first now holds one child, so the index 1 that comes back equals GetNumChildren(), which
    // means the node was not found.
    EXPECT_EQ(first->GetChildIndex(doomed), 1u);
    EXPECT_EQ(second->GetNumChildren(), 0u);
    EXPECT_THAT(root->m_Removed, ElementsAre(doomed)); // ancestors heard of it
}

TEST(GroupLifetime, StackNodeLeavesItsGroupWhenItGoesOutOfScope) {
    SmartPtr<Group> group(new Group);
    {
        // The group counts a reference to the stack node, yet the node's destructor still takes it
        // out of the group at the end of the scope.
        Node local;
        group->AddChild(&local);
        EXPECT_EQ(local.referenceCount(), 1);
    }
    EXPECT_EQ(group->GetNumChildren(), 0u);
}

TEST(GroupLifetime, StackGroupReleasesItsChildrenWhenItGoesOutOfScope) {
    SmartPtr<Group> keeper(new Group);
    ObserverPtr<Node> onlyHere(new Node);
    ObserverPtr<Node> shared(new Node);
    keeper->AddChild(shared.get());
    {
        // When the stack group is destroyed it lets go of its children. onlyHere dies, shared
        // loses its link to local, and keeper loses its entry for local.
        Group local;
        local.AddChild(onlyHere.get());
        local.AddChild(shared.get());
        keeper->AddChild(&local); // the stack group is itself a child for a while
    }
    EXPECT_EQ(onlyHere.get(), nullptr);
    ASSERT_NE(shared.get(), nullptr);
    EXPECT_THAT(shared->GetParents(), ElementsAre(keeper.get()));
    EXPECT_THAT(ChildrenOf(*keeper), ElementsAre(shared.get()));
}

// ReParent succeeds only for a node with one parent and a non-null target. Moving to the parent it
// already has is reported as success and leaves its index unchanged. A real move appends the node
// to the new group and takes it out of the old one.
TEST(GroupLifetime, ReParentMovesOnlyANodeWithExactlyOneParent) {
    SmartPtr<Group> from(new Group);
    SmartPtr<Group> to(new Group);
    SmartPtr<Group> other(new Group);
    to->AddChild(new Node);

    SmartPtr<Node> orphan(new Node);
    EXPECT_FALSE(orphan->ReParent(to.get()));

    Node* twice = new Node;
    from->AddChild(twice);
    other->AddChild(twice);
    EXPECT_FALSE(twice->ReParent(to.get()));

    ObserverPtr<Node> moving(new Node);
    from->AddChild(moving.get());
    EXPECT_FALSE(moving->ReParent(nullptr));
    EXPECT_TRUE(moving->ReParent(from.get())); // already there: no change
    EXPECT_EQ(from->GetChildIndex(moving.get()), 1u);

    EXPECT_TRUE(moving->ReParent(to.get()));
    ASSERT_NE(moving.get(), nullptr); // the only owner let go, yet it survived the move
    EXPECT_EQ(moving->referenceCount(), 1);
    EXPECT_THAT(moving->GetParents(), ElementsAre(to.get()));
    // to already held one node, so the moved node lands at index 1.
    EXPECT_EQ(to->GetChildIndex(moving.get()), 1u); // appended
    EXPECT_EQ(from->GetChildIndex(moving.get()), from->GetNumChildren());
}

TEST(GroupLifetime, RemoveFromAllParentsLeavesEveryGroup) {
    SmartPtr<Group> a(new Group);
    SmartPtr<Group> b(new Group);
    SmartPtr<Node> node(new Node);
    a->AddChild(node);
    b->AddChild(node);
    a->AddChild(node);

    node->RemoveFromAllParents(); // one removal per parent entry: a, b, then a again

    EXPECT_EQ(node->GetNumParents(), 0u);
    EXPECT_EQ(a->GetNumChildren(), 0u);
    EXPECT_EQ(b->GetNumChildren(), 0u);
    // The one remaining reference is the test's own SmartPtr.
    EXPECT_EQ(node->referenceCount(), 1);
}

TEST(GroupLifetime, CloneSharesTheChildrenWithoutBecomingTheirParent) {
    SmartPtr<Group> group(new Group);
    Node* child = new Node;
    group->AddChild(child);

    // The clone counts a reference to child, which makes the count 2, but child's parent list
    // still names only the original group.
    SmartPtr<Node> clone(group->Clone());
    auto* clonedGroup = dynamic_cast<Group*>(clone.get());
    ASSERT_NE(clonedGroup, nullptr);
    EXPECT_NE(clonedGroup, group.get());
    EXPECT_EQ(clonedGroup->GetChild(0), child);
    EXPECT_EQ(child->referenceCount(), 2);
    EXPECT_THAT(child->GetParents(), ElementsAre(group.get()));

    // Assignment goes through the node interface, as property copies do.
    SmartPtr<Group> assigned(new Group);
    Node& asNode = *assigned;
    // Assigning through Node& still copies the child list, and, as with the clone, adds no parent
    // link.
    asNode = *group;
    EXPECT_THAT(ChildrenOf(*assigned), ElementsAre(child));
    EXPECT_THAT(child->GetParents(), ElementsAre(group.get()));

    // Assigning from a node of another class copies nothing.
    Node plain;
    asNode = plain;
    EXPECT_THAT(ChildrenOf(*assigned), ElementsAre(child));
}

TEST(GroupLifetime, AssignedGroupLetsGoOfItsOldChildren) {
    SmartPtr<Group> source(new Group);
    source->AddChild(new Node);
    SmartPtr<Group> target(new Group);
    ObserverPtr<Node> onlyInTarget(new Node);
    SmartPtr<Node> heldElsewhere(new Node);
    target->AddChild(onlyInTarget.get());
    target->AddChild(heldElsewhere);

    // Assignment replaces the target's children. onlyInTarget loses its only owner and dies,
    // heldElsewhere keeps the test's reference but loses its parent link, and the target ends up
    // holding source's child.
    static_cast<Node&>(*target) = *source;

    EXPECT_EQ(onlyInTarget.get(), nullptr);
    EXPECT_EQ(heldElsewhere->GetNumParents(), 0u); // no stale link to a group that dropped it
    EXPECT_THAT(ChildrenOf(*target), ElementsAre(source->GetChild(0)));
}

// --- Change notification -----------------------------------------------------------------------

TEST(ChangeNotification, AddedSubtreeIsAnnouncedNodeByNodeWithItsPath) {
    // The tree is root->view->added->{sky,cloud}. The logs are cleared once it is built, so only
    // the notices caused by the later AddChild are checked. Each node in the added subtree is
    // announced on its own.
    SmartPtr<RecordingGroup> root(new RecordingGroup);
    auto* view = new RecordingGroup;
    root->AddChild(view);
    root->m_Added.clear();
    view->m_Added.clear();

    SmartPtr<Group> added(new Group);
    Node* sky = new Node;
    Node* cloud = new Node;
    added->AddChild(sky);
    added->AddChild(cloud);
    view->AddChild(added.get());

    // The receiver's own child is last on the path; the node's own parent first.
    ASSERT_EQ(root->m_Added.size(), 3u);
    EXPECT_EQ(root->m_Added[0].node, added.get());
    EXPECT_THAT(root->m_Added[0].path, ElementsAre(view));
    EXPECT_EQ(root->m_Added[1].node, sky);
    EXPECT_THAT(root->m_Added[1].path, ElementsAre(added.get(), view));
    EXPECT_EQ(root->m_Added[2].node, cloud);
    EXPECT_THAT(root->m_Added[2].path, ElementsAre(added.get(), view));

    // The direct parent hears of its own child with an empty path.
    ASSERT_EQ(view->m_Added.size(), 3u);
    EXPECT_THAT(view->m_Added[0].path, IsEmpty());
    EXPECT_THAT(view->m_Added[1].path, ElementsAre(added.get()));
}

// Traced for root: top arrives with [b,a], middle with [top,b,a] and leaf with [middle,top,b,a].
// Each path runs from the node's parent up to root's own child, a.
TEST(ChangeNotification, DeepPathsListEveryGroupBetweenNodeAndReceiver) {
    SmartPtr<RecordingGroup> root(new RecordingGroup);
    auto* a = new Group;
    auto* b = new Group;
    root->AddChild(a);
    a->AddChild(b);
    root->m_Added.clear();

    // A subtree two levels deep added below b.
    SmartPtr<Group> top(new Group);
    auto* middle = new Group;
    Node* leaf = new Node;
    top->AddChild(middle);
    middle->AddChild(leaf);
    b->AddChild(top.get());

    ASSERT_EQ(root->m_Added.size(), 3u);
    EXPECT_THAT(root->m_Added[0].path, ElementsAre(b, a));
    EXPECT_THAT(root->m_Added[1].path, ElementsAre(top.get(), b, a));
    EXPECT_EQ(root->m_Added[2].node, leaf);
    EXPECT_THAT(root->m_Added[2].path, ElementsAre(middle, top.get(), b, a));
}

// shared sits under both left and right, so root gets one notice per route, and the two paths
// differ only in the group next to root.
TEST(ChangeNotification, ReceiverOnTwoRoutesIsToldTwice) {
    SmartPtr<RecordingGroup> root(new RecordingGroup);
    auto* left = new Group;
    auto* right = new Group;
    auto* shared = new Group;
    root->AddChild(left);
    root->AddChild(right);
    left->AddChild(shared);
    right->AddChild(shared);
    root->m_Added.clear();

    Node* node = new Node;
    shared->AddChild(node);

    ASSERT_EQ(root->m_Added.size(), 2u);
    EXPECT_THAT(root->m_Added[0].path, ElementsAre(shared, left));
    EXPECT_THAT(root->m_Added[1].path, ElementsAre(shared, right));

    // Calling ChildModified directly on a plain Group still passes the notice upward along both
    // routes.
    shared->ChildModified(node);
    EXPECT_THAT(root->m_Modified, ElementsAre(node, node));
}

// ChildRemoved arrives for subtree, then sky, then cloud. The hook ANDs its checks into one flag,
// so the flag stays true only if the subtree was still attached at every one of the three calls.
TEST(ChangeNotification, RemovalIsAnnouncedForTheWholeSubtreeWhileItIsStillInPlace) {
    SmartPtr<RecordingGroup> root(new RecordingGroup);
    auto* view = new Group;
    root->AddChild(view);
    auto* subtree = new Group;
    Node* sky = new Node;
    Node* cloud = new Node;
    subtree->AddChild(sky);
    subtree->AddChild(cloud);
    view->AddChild(subtree);

    bool subtreeStillInPlace = true;
    root->m_OnRemoved = [&](Node*) {
        subtreeStillInPlace = subtreeStillInPlace && view->GetChildIndex(subtree) == 0 && subtree->HasAncestor(view) &&
                              subtree->GetNumChildren() == 2;
    };
    view->RemoveChild(subtree);
    root->m_OnRemoved = nullptr; // the subtree is gone now

    EXPECT_THAT(root->m_Removed, ElementsAre(subtree, sky, cloud));
    EXPECT_TRUE(subtreeStillInPlace);
}

// --- Walks -------------------------------------------------------------------------------------

struct TimeStepFixture : ::testing::Test {
    // root -> view -> {sky, cloud}
    TimeStepFixture()
        : root(new SteppingGroup("root", log)), view(new SteppingGroup("view", log)), sky(new SteppingNode("sky", log)),
          cloud(new SteppingNode("cloud", log)) {
        // The fixture tree is root->view->{sky,cloud}. root owns view, and view owns both leaves,
        // so the raw pointers stay valid while root lives.
        root->AddChild(view);
        view->AddChild(sky);
        view->AddChild(cloud);
    }

    // Clears the log, walks the tree from root with a TimeStepVisitor set to 1/30 s, and returns
    // the names in the order they were stepped.
    Log Step() {
        log.clear();
        TimeStepVisitor visitor;
        visitor.SetTimeStep(1.0f / 30.0f);
        root->Accept(visitor);
        return log;
    }

    // Members are built in declaration order and destroyed in reverse, so the log exists before
    // the nodes that refer to it and outlives them.
    Log log;
    SmartPtr<SteppingGroup> root;
    SteppingGroup* view;
    SteppingNode* sky;
    SteppingNode* cloud;
};

TEST_F(TimeStepFixture, EachNodeIsSteppedBeforeItsChildren) {
    EXPECT_EQ(Step(), (Log{"root", "view", "sky", "cloud"}));
    EXPECT_FLOAT_EQ(cloud->m_LastStepInSeconds, 1.0f / 30.0f);
}

// view stops its own subtree, so sky and cloud are not stepped. root is still logged before view.
TEST_F(TimeStepFixture, GroupThatReturnsFalseKeepsTheStepFromItsSubtree) {
    view->m_Continue = false;
    EXPECT_EQ(Step(), (Log{"root", "view"}));
}

// sky is also a child of second, so it is stepped once for each route that is still open. Closing
// view leaves only the route through second.
TEST_F(TimeStepFixture, NodeOnTwoRoutesIsSteppedOncePerOpenRoute) {
    auto* second = new SteppingGroup("second", log);
    root->AddChild(second);
    second->AddChild(sky);
    EXPECT_EQ(Step(), (Log{"root", "view", "sky", "cloud", "second", "sky"}));

    view->m_Continue = false;
    EXPECT_EQ(Step(), (Log{"root", "view", "second", "sky"}));
}

// Records each Apply and PostTraversal by node name; optionally grows the graph during the walk.
class RecordingVisitor : public NodeVisitor {
public:
    // A true traverseParents makes the visitor walk upward from the node it is given, as the
    // upward-walk test shows.
    explicit RecordingVisitor(bool traverseParents = false) : NodeVisitor(traverseParents) {}
    bool Apply(Node* node) override {
        m_Log.push_back("apply " + Name(node));
        if (m_OnApply)
            m_OnApply(node);
        return true;
    }
    void PostTraversal(Node* node) override { m_Log.push_back("post " + Name(node)); }

    // Only Stepping nodes and groups carry a name; any other node is logged as "?".
    static std::string Name(Node* node) {
        if (auto* stepping = dynamic_cast<SteppingNode*>(node))
            return stepping->m_Name;
        if (auto* stepping = dynamic_cast<SteppingGroup*>(node))
            return stepping->m_Name;
        return "?";
    }

    Log m_Log;
    std::function<void(Node*)> m_OnApply;
};

// Apply runs before a node's children and PostTraversal after all of them, so each "post" closes
// what its "apply" opened.
TEST_F(TimeStepFixture, PostTraversalFollowsEverythingWalkedFromTheNode) {
    RecordingVisitor visitor;
    root->Accept(visitor);
    EXPECT_EQ(visitor.m_Log, (Log{"apply root", "apply view", "apply sky", "post sky", "apply cloud", "post cloud",
                                  "post view", "post root"}));
    EXPECT_TRUE(log.empty()); // only a TimeStepVisitor advances time
}

// leaf has view and other as parents. Each is applied and closed in the order of leaf's parent
// list, and the walk goes no further, so root is never reached.
TEST_F(TimeStepFixture, UpwardWalkStopsAtTheFirstGroups) {
    Node* leaf = new SteppingNode("leaf", log);
    auto* other = new SteppingGroup("other", log);
    root->AddChild(other);
    view->AddChild(leaf);
    other->AddChild(leaf);

    RecordingVisitor visitor(true);
    leaf->Accept(visitor);
    // A group never carries a visitor upward, and an upward visitor does not go down.
    EXPECT_EQ(visitor.m_Log, (Log{"apply leaf", "apply view", "post view", "apply other", "post other", "post leaf"}));
}

// late is appended to view while sky is being visited. The walk over view's children still reaches
// it, after cloud.
TEST_F(TimeStepFixture, ChildrenAddedDuringTheWalkAreVisited) {
    RecordingVisitor visitor;
    visitor.m_OnApply = [&](Node* node) {
        if (node == sky)
            view->AddChild(new SteppingNode("late", log));
    };
    root->Accept(visitor);
    EXPECT_EQ(visitor.m_Log, (Log{"apply root", "apply view", "apply sky", "post sky", "apply cloud", "post cloud",
                                  "apply late", "post late", "post view", "post root"}));
}

// cloud's only owner drops it during its own Apply. Its PostTraversal still happens, and the
// ObserverPtr shows that it is destroyed by the end of the walk.
TEST_F(TimeStepFixture, NodeRemovedWhileVisitedLivesUntilItsWalkIsDone) {
    ObserverPtr<Node> watchedCloud(cloud);
    RecordingVisitor visitor;
    visitor.m_OnApply = [&](Node* node) {
        if (node == cloud)
            view->RemoveChild(cloud); // its only owner lets go in the middle of its visit
    };
    root->Accept(visitor);
    EXPECT_EQ(visitor.m_Log, (Log{"apply root", "apply view", "apply sky", "post sky", "apply cloud", "post cloud",
                                  "post view", "post root"}));
    EXPECT_EQ(watchedCloud.get(), nullptr);
}

// The finder collects outer and beside, skips the plain Group, and does not look inside outer, so
// inner is not collected. GetFirst returns null when nothing of the class was found.
TEST(NodeFinderVisitor, FindsNodesOfTheClassWithoutLookingInsideThem) {
    Log log;
    SmartPtr<Group> root(new Group);
    auto* outer = new SteppingGroup("outer", log);
    auto* inner = new SteppingGroup("inner", log);
    auto* beside = new SteppingGroup("beside", log);
    root->AddChild(outer);
    outer->AddChild(inner);
    root->AddChild(new Group);
    root->AddChild(beside);

    NodeFinderVisitor<SteppingGroup> finder(root.get());
    EXPECT_EQ(finder.GetFound(), (std::set<SteppingGroup*>{outer, beside}));
    EXPECT_NE(finder.GetFirst(), nullptr);

    NodeFinderVisitor<SteppingNode> none(root.get());
    EXPECT_EQ(none.GetFirst(), nullptr);
}

} // namespace
} // namespace velk::graph::meta
