#pragma once

#include "base/ObserverPtr.h"
#include "graph/meta/ClientUser.h"
#include "graph/meta/Node.h"

#include <map>
#include <memory>
#include <vector>

// Trackers let a node high in the graph keep a link object of its own for every node of a given
// interface anywhere below it. They hear of nodes through the owner's ChildAdded / ChildRemoved
// notifications, count the routes to each node (a node reachable along two routes is announced
// twice), create the link on the first route and drop it after the last.
//
// An owner keeps a TrackerList member declared before its trackers, so that the list holds them
// in declaration order, and forwards its notifications:
//
//   TrackerList m_Trackers;
//   Tracker<Owner, SkyInterface, SkyLink> m_Skies{this, m_Trackers};
//   void SelectorsChildAdded(Node* n, std::vector<Node*>& path) { m_Trackers.ChildAdded(n, path); }
//
// The owner side is a set of overloads the trackers call when they exist: InitNode(Node*, L*)
// (InitNode(Node*, L*, path) for a PathTracker), HandleNode(Node*, L*) on each time-step pass and
// RemovingNode(Node*, L*) after the last route is gone.
namespace velk::graph::meta {

class TrackerBase;

class TrackerList {
public:
    void Register(TrackerBase* tracker) { m_Trackers.push_back(tracker); }
    void ChildAdded(Node* node, std::vector<Node*>& path);
    void ChildRemoved(Node* node);
    void ChildModified(Node* node);
    // The time-step passes of all trackers, in declaration order.
    void Update();

private:
    std::vector<TrackerBase*> m_Trackers;
};

class TrackerBase {
public:
    explicit TrackerBase(TrackerList& list) { list.Register(this); }
    TrackerBase(const TrackerBase&) = delete;
    TrackerBase& operator=(const TrackerBase&) = delete;
    virtual ~TrackerBase() = default;

    virtual void ChildAdded(Node* node, std::vector<Node*>& path) = 0;
    virtual void ChildRemoved(Node* node) = 0;
    // Child-modified messages only look the node up; no tracker acts on them.
    virtual void ChildModified(Node*) {}
    virtual void TimeStepPass() {}
};

inline void TrackerList::ChildAdded(Node* node, std::vector<Node*>& path) {
    for (TrackerBase* tracker : m_Trackers)
        tracker->ChildAdded(node, path);
}
inline void TrackerList::ChildRemoved(Node* node) {
    for (TrackerBase* tracker : m_Trackers)
        tracker->ChildRemoved(node);
}
inline void TrackerList::ChildModified(Node* node) {
    for (TrackerBase* tracker : m_Trackers)
        tracker->ChildModified(node);
}
inline void TrackerList::Update() {
    for (TrackerBase* tracker : m_Trackers)
        tracker->TimeStepPass();
}

// A map node -> (link, route count). The With-path flag picks the InitNode form of a PathTracker.
// Removal is looked up by address, so a node that is being destroyed (and no longer casts to its
// interface) still leaves the map.
template <class O, class I, class L, bool WithPath = false> class LinkTracker : public TrackerBase {
public:
    LinkTracker(O* owner, TrackerList& list) : TrackerBase(list), m_Owner(owner) {}

    void ChildAdded(Node* node, std::vector<Node*>& path) override {
        if (!dynamic_cast<I*>(node))
            return;
        OnEveryAdd(node);
        auto found = m_Links.find(node);
        if (found != m_Links.end()) {
            ++found->second.count;
            return;
        }
        L* link = m_Links.emplace(node, Entry{std::make_unique<L>(), 1}).first->second.link.get();
        if constexpr (WithPath) {
            if constexpr (requires { m_Owner->InitNode(node, link, path); })
                m_Owner->InitNode(node, link, path);
        } else if constexpr (requires { m_Owner->InitNode(node, link); }) {
            m_Owner->InitNode(node, link);
        }
    }

    void ChildRemoved(Node* node) override {
        auto found = m_Links.find(node);
        if (found == m_Links.end())
            return;
        OnEveryRemoval(node);
        if (--found->second.count > 0)
            return;
        std::unique_ptr<L> link = std::move(found->second.link);
        m_Links.erase(found);
        if constexpr (requires { m_Owner->RemovingNode(node, link.get()); })
            m_Owner->RemovingNode(node, link.get());
    }

    void TimeStepPass() override {
        if constexpr (requires(Node * n, L * l) { m_Owner->HandleNode(n, l); }) {
            // HandleNode may change the graph: walk a snapshot, skipping nodes gone meanwhile.
            for (Node* node : GetNodes())
                if (auto found = m_Links.find(node); found != m_Links.end())
                    m_Owner->HandleNode(node, found->second.link.get());
        }
    }

    // The link of a tracked node, or null.
    L* GetLink(const Node* node) const {
        auto found = m_Links.find(const_cast<Node*>(node));
        return found == m_Links.end() ? nullptr : found->second.link.get();
    }
    unsigned GetRouteCount(const Node* node) const {
        auto found = m_Links.find(const_cast<Node*>(node));
        return found == m_Links.end() ? 0 : found->second.count;
    }
    std::size_t GetNumTracked() const { return m_Links.size(); }
    // The tracked nodes, in the tracker's order (node address order).
    std::vector<Node*> GetNodes() const {
        std::vector<Node*> nodes;
        for (const auto& [node, entry] : m_Links)
            nodes.push_back(node);
        return nodes;
    }

protected:
    virtual void OnEveryAdd(Node*) {}
    virtual void OnEveryRemoval(Node*) {}
    O* Owner() const { return m_Owner; }

private:
    struct Entry {
        std::unique_ptr<L> link;
        unsigned count;
    };
    O* m_Owner;
    std::map<Node*, Entry> m_Links;
};

template <class O, class I, class L> using Tracker = LinkTracker<O, I, L, false>;

template <class O, class I, class L> using PathTracker = LinkTracker<O, I, L, true>;

// A Tracker that also makes the owner a client of each tracked node, once per route.
template <class O, class I, class C, class L> class ClientTracker : public LinkTracker<O, I, L> {
public:
    using LinkTracker<O, I, L>::LinkTracker;

protected:
    void OnEveryAdd(Node* node) override {
        if (auto* user = dynamic_cast<ClientUser<C>*>(node))
            user->AddClient(static_cast<C*>(this->Owner()));
    }
    void OnEveryRemoval(Node* node) override {
        if (auto* user = dynamic_cast<ClientUser<C>*>(node))
            user->RemoveClient(static_cast<C*>(this->Owner()));
    }
};

// One slot for "the" node of an interface: the last one added. The slot is cleared when no node of
// the interface is left below the owner. Routes are counted per node and looked up by address, so
// a node destroyed while tracked (it no longer casts to its interface) still leaves the count; the
// held node is observed, so a destroyed one empties the slot instead of leaving it dangling.
template <class O, class I> class SingleTracker : public TrackerBase {
public:
    SingleTracker(O* owner, TrackerList& list) : TrackerBase(list), m_Owner(owner) {}

    void ChildAdded(Node* node, std::vector<Node*>&) override {
        I* tracked = dynamic_cast<I*>(node);
        if (!tracked)
            return;
        ++m_Routes[node];
        if (node == m_Node.get())
            return;
        m_Node = node;
        m_Interface = tracked;
        if constexpr (requires { m_Owner->InitNode(node, tracked); })
            m_Owner->InitNode(node, tracked);
    }

    void ChildRemoved(Node* node) override {
        auto found = m_Routes.find(node);
        if (found == m_Routes.end())
            return;
        if (--found->second == 0)
            m_Routes.erase(found);
        if (m_Routes.empty()) {
            m_Node = nullptr;
            m_Interface = nullptr;
        }
    }

    void TimeStepPass() override {
        if constexpr (requires(Node * n, I * i) { m_Owner->HandleNode(n, i); })
            if (Node* node = m_Node.get())
                m_Owner->HandleNode(node, m_Interface);
    }

    I* Get() const { return m_Node.get() ? m_Interface : nullptr; }
    Node* GetNode() const { return m_Node.get(); }
    // Routes to nodes of the interface below the owner.
    unsigned GetCount() const {
        unsigned count = 0;
        for (const auto& [node, routes] : m_Routes)
            count += routes;
        return count;
    }

private:
    O* m_Owner;
    std::map<Node*, unsigned> m_Routes;
    base::ObserverPtr<Node> m_Node;
    I* m_Interface = nullptr;
};

// A map node -> (interface, route count) that tells its handler of each newly found node
// (H::NodeFound(Node*, I*)) and reports no removals.
template <class H, class I> class SimpleTracker : public TrackerBase {
public:
    SimpleTracker(H* handler, TrackerList& list) : TrackerBase(list), m_Handler(handler) {}

    void ChildAdded(Node* node, std::vector<Node*>&) override {
        I* tracked = dynamic_cast<I*>(node);
        if (!tracked)
            return;
        auto [entry, inserted] = m_Nodes.try_emplace(node, Entry{tracked, 0});
        if (++entry->second.count == 1 && inserted)
            m_Handler->NodeFound(node, tracked);
    }

    void ChildRemoved(Node* node) override {
        auto found = m_Nodes.find(node);
        if (found != m_Nodes.end() && --found->second.count == 0)
            m_Nodes.erase(found);
    }

    std::size_t GetNumTracked() const { return m_Nodes.size(); }
    // The first tracked node in the tracker's order (node address order), or null.
    Node* GetFirstNode() const { return m_Nodes.empty() ? nullptr : m_Nodes.begin()->first; }

private:
    struct Entry {
        I* tracked;
        unsigned count;
    };
    H* m_Handler;
    std::map<Node*, Entry> m_Nodes;
};

} // namespace velk::graph::meta
