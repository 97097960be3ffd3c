/*
 * Checks how a ResourceGroup hands its interface to ResourceUser nodes added below it and takes it
 * back. The fixture puts a ProgressGroup between the root and two plain groups, so a worker can
 * reach it by one route or by two. Worker logs every pointer passed to SetResourceInterface: a
 * service pointer at each hand-over and nullptr at each withdrawal. IsServing and the group's
 * m_Users show the group's side. The cases cover several routes, whole subtrees, users of another
 * interface, groups that lack their own interface, nested groups and deleting a user that is still
 * in the graph.
 */
#include "graph/meta/Resource.h"
#include "base/SmartPtr.h"
#include "graph/meta/Group.h"
#include "graph/meta/MemoryInterface.h"
#include "graph/standardnodes/ShowProgressInterface.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velk::graph::meta {
namespace {

using base::SmartPtr;
using standardnodes::ShowProgressInterface;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A progress display that is a group, as the progress dialog is: it serves the nodes below it.
class ProgressGroup : public ResourceGroup<ShowProgressInterface>, public ShowProgressInterface {
public:
    // Records the owner and the text, so the test can see that a call made through the handed
    // interface reaches this group.
    void StartProgress(Node* owner, const char* text) override { m_Started.emplace_back(owner, text); }
    void SetProgress(Node*, float) override {}
    void EndProgress(Node*) override {}
    bool IsCancelled(Node*) override { return false; }

    // m_Users is the base group's record of served users; it holds one entry per user, not per
    // route, as ExplicitlyDestroyedUserIsForgotten expects.
    std::size_t GetNumServed() const { return m_Users.size(); }

    std::vector<std::pair<Node*, std::string>> m_Started;
};

// A memory group that does not implement the memory interface has nothing to hand out.
class MemorylessGroup : public ResourceGroup<MemoryInterface> {};

// A node doing long work; it remembers every interface it was handed.
template <class T> class Worker : public Node, public ResourceUser<T> {
public:
    // Logs the pointer, nullptr included, before the base stores it, so GetResourceInterface still
    // reflects the latest hand-over.
    void SetResourceInterface(T* resource) override {
        m_Handed.push_back(resource);
        ResourceUser<T>::SetResourceInterface(resource);
    }
    std::vector<T*> m_Handed;
};
using ProgressWorker = Worker<ShowProgressInterface>;

struct ResourceFixture : ::testing::Test {
    // root -> progress -> {left, right}
    ResourceFixture() : root(new Group), progress(new ProgressGroup), left(new Group), right(new Group) {
        root->AddChild(progress);
        progress->AddChild(left);
        progress->AddChild(right);
    }

    ShowProgressInterface* Service() const { return progress; }

    SmartPtr<Group> root;
    ProgressGroup* progress;
    Group* left;
    Group* right;
};

TEST_F(ResourceFixture, UserBelowGetsTheServiceOnceAndLosesItOnRemoval) {
    // Held by a SmartPtr so the worker stays alive after RemoveChild and its log can still be
    // checked.
    SmartPtr<ProgressWorker> worker(new ProgressWorker);
    left->AddChild(worker.get());
    EXPECT_THAT(worker->m_Handed, ElementsAre(Service()));
    ASSERT_EQ(worker->GetResourceInterface(), Service());

    worker->GetResourceInterface()->StartProgress(worker.get(), "Generating clouds");
    EXPECT_THAT(progress->m_Started, ElementsAre(std::make_pair(worker.get(), std::string("Generating clouds"))));

    left->RemoveChild(worker.get());
    EXPECT_THAT(worker->m_Handed, ElementsAre(Service(), nullptr));
    EXPECT_EQ(worker->GetResourceInterface(), nullptr);
    EXPECT_FALSE(progress->IsServing(worker.get()));
}

TEST_F(ResourceFixture, UserOnTwoRoutesKeepsTheServiceUntilTheLastRouteGoes) {
    SmartPtr<ProgressWorker> worker(new ProgressWorker);
    left->AddChild(worker.get());
    // The second route only adds a route: the log shows no second hand-over.
    right->AddChild(worker.get());
    EXPECT_THAT(worker->m_Handed, ElementsAre(Service()));

    left->RemoveChild(worker.get());
    EXPECT_THAT(worker->m_Handed, ElementsAre(Service()));
    EXPECT_TRUE(progress->IsServing(worker.get()));

    right->RemoveChild(worker.get());
    EXPECT_THAT(worker->m_Handed, ElementsAre(Service(), nullptr));
    EXPECT_FALSE(progress->IsServing(worker.get()));

    // Served afresh when it comes back.
    right->AddChild(worker.get());
    EXPECT_THAT(worker->m_Handed, ElementsAre(Service(), nullptr, Service()));
}

TEST_F(ResourceFixture, UsersInsideAnAddedSubtreeAreServedAndReleased) {
    SmartPtr<Group> subtree(new Group);
    auto* inner = new Group;
    auto* deep = new ProgressWorker;
    auto* shallow = new ProgressWorker;
    Node* bystander = new Node;
    subtree->AddChild(inner);
    inner->AddChild(deep);
    subtree->AddChild(shallow);
    subtree->AddChild(bystander);

    // Adding the subtree announces every node in it at any depth; bystander is no ResourceUser and
    // is not recorded.
    left->AddChild(subtree.get());
    EXPECT_THAT(deep->m_Handed, ElementsAre(Service()));
    EXPECT_THAT(shallow->m_Handed, ElementsAre(Service()));
    EXPECT_FALSE(progress->IsServing(bystander));

    left->RemoveChild(subtree.get());
    EXPECT_THAT(deep->m_Handed, ElementsAre(Service(), nullptr));
    EXPECT_THAT(shallow->m_Handed, ElementsAre(Service(), nullptr));
}

TEST_F(ResourceFixture, ServiceRequestsOfAnotherInterfaceAreIgnored) {
    auto* memoryWorker = new Worker<MemoryInterface>;
    left->AddChild(memoryWorker);
    EXPECT_THAT(memoryWorker->m_Handed, IsEmpty());
    EXPECT_FALSE(progress->IsServing(memoryWorker));
}

// Nothing is ever handed out, not even a nullptr on removal, because a group that lacks
// MemoryInterface has nothing to give.
TEST(ResourceGroup, GroupThatDoesNotImplementItsInterfaceServesNothing) {
    SmartPtr<MemorylessGroup> group(new MemorylessGroup);
    SmartPtr<Worker<MemoryInterface>> worker(new Worker<MemoryInterface>);
    group->AddChild(worker.get());
    group->RemoveChild(worker.get());
    EXPECT_THAT(worker->m_Handed, IsEmpty());
}

TEST_F(ResourceFixture, NotificationsGoOnAboveTheResourceGroup) {
    // The root must still hear of the worker: a second, outer progress group would serve it too.
    auto* outer = new ProgressGroup;
    auto* inner = new ProgressGroup;
    root->AddChild(outer);
    outer->AddChild(inner);
    SmartPtr<ProgressWorker> worker(new ProgressWorker);
    inner->AddChild(worker.get());
    EXPECT_TRUE(inner->IsServing(worker.get()));
    EXPECT_TRUE(outer->IsServing(worker.get()));

    // The removal is passed upward too, so the outer group also drops the worker.
    inner->RemoveChild(worker.get());
    EXPECT_FALSE(outer->IsServing(worker.get()));
}

TEST_F(ResourceFixture, ExplicitlyDestroyedUserIsForgotten) {
    auto* worker = new ProgressWorker;
    left->AddChild(worker);
    right->AddChild(worker);
    ASSERT_EQ(progress->GetNumServed(), 1u);
    // The worker is deleted while still under left and right, so only its destruction can clear
    // the entry.
    delete worker;
    EXPECT_EQ(progress->GetNumServed(), 0u);
}

} // namespace
} // namespace velk::graph::meta
