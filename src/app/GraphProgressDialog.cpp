#include "app/GraphProgressDialog.h"

#include "base/FloatToInteger.h"

#include <wx/evtloop.h>

#include <chrono>

namespace {

// The gauge value of a fraction of the work: trunc(fraction × 100), so 0.999 shows 99 and only the
// finished work shows 100 (which hides the dialog). Fractions outside 0 … 1 (and NaN) are held to
// the gauge's range: the toolkit treats a value past its maximum as a programming error.
int GaugeValue(float fraction) { return velk::base::TruncatedWithin(fraction * 100.0f, 0, 100); }

} // namespace

GraphProgressDialog::GraphProgressDialog(wxWindow* parent)
    : wxGenericProgressDialog("Progress", wxEmptyString, 100, parent, Style) {
    intrusive_ptr_add_ref();
    Hide();
}

GraphProgressDialog::~GraphProgressDialog() {
    // While this object is still whole, so that the removals reach the resource group's override:
    // a node that outlives the dialog must not keep a service that is gone.
    ClearChildren();
}

void GraphProgressDialog::StartProgress(velk::graph::meta::Node* owner, const char* text) {
    if (!m_Owner)
        m_Owner = owner;
    else if (m_Owner != owner)
        return;
    m_Cancelled = false;
    const wxString message = wxString::FromUTF8(text ? text : "");
    if (!IsShown()) {
        Show();
        if (CanUpdate())
            Update(0, message);
        m_ShownValue = 0;
        m_LastUpdate = std::chrono::steady_clock::now();
    }
    // A Cancel pressed during an earlier run must not count against this one.
    Resume();
    m_Text = text ? text : "";
}

void GraphProgressDialog::SetProgress(velk::graph::meta::Node* owner, float fraction) {
    if (m_Owner && m_Owner != owner)
        return;
    m_Owner = owner;
    // Shown again after the gauge reached its maximum and the dialog hid itself.
    const bool shown = IsShown();
    if (!shown)
        Show();
    // Lighting reports thousands of times a second. Every update lets the toolkit repaint and take
    // the user's clicks, so the gauge is only touched when its value changes, or for a Cancel
    // click, at most every MinimumUpdateInterval: what the user sees and can do stays the same.
    const int value = GaugeValue(fraction);
    const auto now = std::chrono::steady_clock::now();
    if (shown && value == m_ShownValue && now - m_LastUpdate < MinimumUpdateInterval)
        return;
    m_ShownValue = value;
    m_LastUpdate = now;
    m_Cancelled = false;
    if (CanUpdate() && !Update(value, wxString::FromUTF8(m_Text)))
        m_Cancelled = true;
}

void GraphProgressDialog::EndProgress(velk::graph::meta::Node* owner) {
    if (!m_Owner || m_Owner != owner)
        return;
    Hide();
    m_Owner = nullptr;
}

bool GraphProgressDialog::IsCancelled(velk::graph::meta::Node* owner) {
    return m_Owner && m_Owner == owner && m_Cancelled;
}

void GraphProgressDialog::ChildRemoved(velk::graph::meta::Node* node) {
    if (m_Owner && node == m_Owner) {
        Hide();
        m_Owner = nullptr;
        m_Cancelled = false;
    }
    ResourceGroup::ChildRemoved(node);
}

// The toolkit's dialog updates by running the active event loop for a moment; work started before
// the program's loop runs (or after it ended) reports to nobody.
bool GraphProgressDialog::CanUpdate() { return wxEventLoopBase::GetActive() != nullptr; }

bool GraphProgressDialog::Show(bool show) {
    const bool wasShown = IsShown();
    const bool changed = wxGenericProgressDialog::Show(show);
    // Hiding re-enabled the other windows (the toolkit's Show does that); disable them again on
    // every showing, not only the first, or a click on the frame during a long operation would be
    // handled inside the operation's progress update.
    if (show && !wasShown)
        DisableOtherWindows();
    return changed;
}
