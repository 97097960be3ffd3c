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
// before every write through the interface it keeps a copy of the node, and Undo copies the newest
// one back (at most 30 copies, oldest first).
//
// Beside the history the handler counts the edits made through it (writes and undos), so that the
// application can ask whether the node changed since the document was opened, saved or made new
// (MarkSaved, HasEditsSinceMark) without touching the history: saving keeps the undo steps.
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
            m_History.clear();
        UnInitialize(); // the rows' bindings point into the node shown before
        SetNode(node);  // tells the client to rebuild
    }
    // Unbinds the interface. The tracker reports no removals, so only an owner calls this; without
    // it a removed node stays shown until another node of the type is found or it is destroyed.
    virtual void NodeLost() {
        UnInitialize();
        SetNode(nullptr);
    }

    // ShareEditor: called by SetProperty before every write.
    void BeforeChange() override {
        Node* node = m_Tracker.GetFirstNode();
        if (!node)
            return;
        ++m_EditCount;
        velk::base::SmartPtr<Node> snapshot(node->Clone());
        if (!snapshot)
            return; // a class that cannot be copied keeps no history
        m_History.push_back(snapshot);
        if (m_History.size() > kMaxSnapshots)
            m_History.erase(m_History.begin());
    }
    // Copies the newest snapshot's property values back into the node and drops the snapshot.
    void Undo() override {
        Node* node = m_Tracker.GetFirstNode();
        if (m_History.empty() || !node)
            return;
        *node = *m_History.back();
        m_History.pop_back();
        ++m_EditCount;
        if (m_Client)
            m_Client->RebuildProperties();
    }
    void ClearHistory() override { m_History.clear(); }
    bool CanUndo() const override { return !m_History.empty(); }

    std::size_t GetNumSnapshots() const { return m_History.size(); }
    // The node the history is taken of and restored into: the first one tracked, or null.
    Node* GetTrackedNode() const { return m_Tracker.GetFirstNode(); }
    std::size_t GetNumTracked() const { return m_Tracker.GetNumTracked(); }

    // Writes and undos made through the handler so far.
    unsigned long GetEditCount() const { return m_EditCount; }
    // Remembers the present edit count (after opening, saving or making a new document).
    void MarkSaved() { m_MarkedEditCount = m_EditCount; }
    // Whether an edit was made through the handler since the last MarkSaved (or construction).
    bool HasEditsSinceMark() const { return m_EditCount != m_MarkedEditCount; }

private:
    std::vector<velk::base::SmartPtr<Node>> m_History; // oldest first
    velk::graph::meta::TrackerList m_Trackers;
    velk::graph::meta::SimpleTracker<SingleNodeTypePropertyHandler, T> m_Tracker{this, m_Trackers};
    unsigned long m_EditCount = 0;
    unsigned long m_MarkedEditCount = 0;
};
