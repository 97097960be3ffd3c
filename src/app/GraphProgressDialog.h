#pragma once

#include "graph/meta/Group.h"
#include "graph/meta/Node.h"
#include "graph/meta/Resource.h"
#include "graph/standardnodes/ShowProgressInterface.h"

#include <wx/progdlg.h>

#include <chrono>
#include <string>

// The program's one progress display. Long operations of the nodes below it (cloud generation and
// lighting, texture building, cube renders) report through it and ask it whether the user pressed
// Cancel. As a resource group it hands itself to every node below it that accepts the progress
// service; the scene root is added as its child, so that is every such node of the scene.
//
// One node at a time holds it: the first Start or Set from an idle dialog takes it, End by the
// holder (or the holder's removal from below the dialog) gives it back; calls from other nodes
// meanwhile change nothing. The gauge runs 0 … 100 and shows trunc(fraction × 100).
//
// The toolkit's dialog processes pending window events inside every update, so operations that
// report through it run on the user-interface thread, and a click on Cancel is seen by the update
// after it. The dialog keeps the rest of the application disabled while it shows, on every showing
// (the toolkit does that only for the first).
//
// Its lifetime belongs to the window toolkit (the parent frame destroys it). It holds a reference
// to itself, so that a walk that briefly counts it as a node never deletes it, and before it goes
// it takes the service back from every node still below it.
class GraphProgressDialog : public wxGenericProgressDialog,
                            public velk::graph::meta::ResourceGroup<velk::graph::standardnodes::ShowProgressInterface>,
                            public velk::graph::standardnodes::ShowProgressInterface {
public:
    static constexpr int Style = wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE;

    // Title "Progress", an empty message, maximum 100, the given parent (the main frame) and Style;
    // hidden until the first progress call.
    explicit GraphProgressDialog(wxWindow* parent);
    ~GraphProgressDialog() override;

    // ShowProgressInterface
    void StartProgress(velk::graph::meta::Node* owner, const char* text) override;
    void SetProgress(velk::graph::meta::Node* owner, float fraction) override;
    void EndProgress(velk::graph::meta::Node* owner) override;
    bool IsCancelled(velk::graph::meta::Node* owner) override;

    // ResourceGroup: the holder's removal ends its run and frees the dialog.
    void ChildRemoved(velk::graph::meta::Node* node) override;

    // Showing re-enters the application-modal state; hiding leaves it.
    bool Show(bool show = true) override;

    // The node that holds the dialog (null when idle), the text of its last StartProgress, and
    // whether the user cancelled its run.
    velk::graph::meta::Node* GetOwner() const { return m_Owner; }
    const std::string& GetText() const { return m_Text; }
    bool GetCancelled() const { return m_Cancelled; }

    // The names the toolkit's window and the graph's group share: both sets stay callable.
    using velk::graph::meta::Group::AddChild;
    using velk::graph::meta::Group::GetParent;
    using velk::graph::meta::Group::RemoveChild;
    using wxGenericProgressDialog::AddChild;
    using wxGenericProgressDialog::GetParent;
    using wxGenericProgressDialog::RemoveChild;

private:
    static bool CanUpdate();

    static constexpr std::chrono::milliseconds MinimumUpdateInterval{100};

    velk::graph::meta::Node* m_Owner = nullptr; // not owned
    std::string m_Text;
    bool m_Cancelled = false;
    // The gauge value the toolkit shows, and when it was last updated.
    int m_ShownValue = -1;
    std::chrono::steady_clock::time_point m_LastUpdate;
};
