#pragma once

#include "base/SmartPtr.h"
#include "graph/meta/Group.h"
#include "graph/meta/Trackers.h"
#include "ui/MetaPropertyInterface.h"
#include "ui/ShareEditor.h"

#include <cstddef>
#include <vector>

// The property interface of "the" node of one type, for a panel that is never told which node
// that is. The handler sits in the graph as an extra parent of the scene root; its tracker finds
// the node of type T below it and the interface binds to that node. It is its interface's editor:
// before every user action that writes through the interface it keeps a copy of the node, and Undo
// copies the newest one back (at most 30 copies, oldest first); Redo takes back an Undo, until the
// next new action.
//
// One user action is one step, however many writes it makes: the writes between BeginAction and
// EndAction (a slider dragged from press to release) share the copy taken before the first.
//
// Every state the node passes through by the handler gets a number; a copy keeps the number of the
// state it holds, so that undoing or redoing back to a state gives its number back. The application
// marks the state of the document it opened or saved (MarkSaved), and asks whether the node is in
// another one (HasEditsSinceMark).
//
// T only has to be a class the tracked node derives from (a cloud, camera or sky interface or
// node class); this header knows none of them.
template <class T>
class SingleNodeTypePropertyHandler : public velk::graph::meta::Group,
                                      public MetaPropertyInterface,
                                      public velk::share::ShareEditor {
public:
    using Node = velk::graph::meta::Node;

    static constexpr std::size_t kMaxSnapshots = 30;

    SingleNodeTypePropertyHandler() : MetaPropertyInterface(nullptr) { SetEditor(this); }
    SingleNodeTypePropertyHandler(const SingleNodeTypePropertyHandler&) = delete;
    SingleNodeTypePropertyHandler& operator=(const SingleNodeTypePropertyHandler&) = delete;

    // Group: what happens below reaches the tracker only; the handler has no parents to tell.
    void ChildAdded(Node* node, std::vector<Node*>& path) override { m_Trackers.ChildAdded(node, path); }
    void ChildRemoved(Node* node) override { m_Trackers.ChildRemoved(node); }

    // A node of type T came below the handler: the interface shows it from now on. The snapshots
    // were taken of the node shown before, so a different node starts a new history.
    virtual void NodeFound(Node* node, T*) {
        if (node != GetNode())
            ClearHistory();
        UnInitialize(); // the rows' bindings point into the node shown before
        SetNode(node);  // tells the client to rebuild
    }
    // Unbinds the interface. The tracker reports no removals, so only an owner calls this; without
    // it a removed node stays shown until another node of the type is found or it is destroyed.
    virtual void NodeLost() {
        UnInitialize();
        SetNode(nullptr);
    }

    // ShareEditor: called by SetProperty before every write. The first write of an action keeps
    // the state before it and starts a new state; a new action leaves nothing to redo.
    void BeforeChange() override {
        Node* node = m_Tracker.GetFirstNode();
        if (!node || (m_InAction && m_ActionStarted))
            return;
        m_ActionStarted = m_InAction;
        velk::base::SmartPtr<Node> snapshot(node->Clone());
        m_Redo.clear();
        const unsigned long before = m_State;
        m_State = ++m_LastState;
        if (!snapshot)
            return; // a class that cannot be copied keeps no history
        Keep(m_History, {snapshot, before});
    }
    // Copies the newest snapshot's property values back into the node; the state it replaces can
    // be redone.
    void Undo() override { Restore(m_History, m_Redo); }
    void Redo() override { Restore(m_Redo, m_History); }
    void BeginAction() override {
        m_InAction = true;
        m_ActionStarted = false;
    }
    void EndAction() override { m_InAction = false; }
    void ClearHistory() override {
        m_History.clear();
        m_Redo.clear();
    }
    bool CanUndo() const override { return !m_History.empty(); }
    bool CanRedo() const override { return !m_Redo.empty(); }

    std::size_t GetNumSnapshots() const { return m_History.size(); }
    // The node the history is taken of and restored into: the first one tracked, or null.
    Node* GetTrackedNode() const { return m_Tracker.GetFirstNode(); }
    std::size_t GetNumTracked() const { return m_Tracker.GetNumTracked(); }

    // Remembers the present state as the saved one (after opening, saving or making a new
    // document).
    void MarkSaved() { m_SavedState = m_State; }
    // Whether the node is in another state than the one marked saved: an edit made since, or an
    // undo or redo away from it.
    bool HasEditsSinceMark() const { return m_State != m_SavedState; }

private:
    struct Snapshot {
        velk::base::SmartPtr<Node> node;
        unsigned long state = 0;
    };

    void Keep(std::vector<Snapshot>& stack, Snapshot snapshot) {
        stack.push_back(std::move(snapshot));
        if (stack.size() > kMaxSnapshots)
            stack.erase(stack.begin());
    }
    // Moves the node to the newest state of `from`, keeping the state it leaves on `to`.
    void Restore(std::vector<Snapshot>& from, std::vector<Snapshot>& to) {
        Node* node = m_Tracker.GetFirstNode();
        if (from.empty() || !node)
            return;
        velk::base::SmartPtr<Node> leaving(node->Clone());
        if (leaving)
            Keep(to, {leaving, m_State});
        *node = *from.back().node;
        m_State = from.back().state;
        from.pop_back();
        if (m_Client)
            m_Client->RebuildProperties();
    }

    std::vector<Snapshot> m_History; // oldest first
    std::vector<Snapshot> m_Redo;    // oldest first: the newest is the next to redo
    velk::graph::meta::TrackerList m_Trackers;
    velk::graph::meta::SimpleTracker<SingleNodeTypePropertyHandler, T> m_Tracker{this, m_Trackers};
    bool m_InAction = false;
    bool m_ActionStarted = false;
    // The number of the node's present state, of the one marked saved, and the last one given.
    unsigned long m_State = 0;
    unsigned long m_SavedState = 0;
    unsigned long m_LastState = 0;
};
