#pragma once

// Small helpers of the in-process window tests: toolkit assertions as test failures, clicks on a
// dialog's buttons as a user's clicks arrive, and the windows of a dialog by kind.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/debug.h>
#include <wx/dialog.h>
#include <wx/radiobox.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/window.h>

#include <gtest/gtest.h>

#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace nephora::tests {

// A failed toolkit assertion would otherwise open a message box and wait for a click that never
// comes; here it fails the running test instead.
inline void FailOnToolkitAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                                const wxString& message) {
    ADD_FAILURE() << "toolkit assertion failed: " << condition << " " << message << " in " << function << " at " << file
                  << ":" << line;
}

// Installs FailOnToolkitAssert for the life of the object.
class ToolkitAssertsFail {
public:
    ToolkitAssertsFail() : m_Previous(wxSetAssertHandler(FailOnToolkitAssert)) {}
    ~ToolkitAssertsFail() { wxSetAssertHandler(m_Previous); }
    ToolkitAssertsFail(const ToolkitAssertsFail&) = delete;
    ToolkitAssertsFail& operator=(const ToolkitAssertsFail&) = delete;

private:
    wxAssertHandler_t m_Previous;
};

// Clicks the button `id` of the window as the toolkit delivers a user's click: a button event from
// the button itself, which travels up to the dialog. A disabled or missing button cannot be
// clicked: false then.
inline bool ClickButton(wxWindow& window, int id) {
    auto* button = dynamic_cast<wxButton*>(window.FindWindow(id));
    if (!button || !button->IsEnabled())
        return false;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    return true;
}

// Shows the dialog modally and runs `action` inside its modal loop (as the user would act on the
// shown dialog); returns the modal result. An action that leaves the dialog open fails the test
// and ends the loop with -1 rather than waiting for ever.
template <class Action> int ShowModalAndDo(wxDialog& dialog, Action action) {
    dialog.CallAfter([&dialog, action] {
        action(dialog);
        if (dialog.IsModal()) {
            ADD_FAILURE() << "the dialog is still open";
            dialog.EndModal(-1);
        }
    });
    return dialog.ShowModal();
}

// Moves a slider's thumb to `value` as a drag delivers it: the slider-updated event of the new
// position (GTK sends one for every position the thumb passes).
inline void MoveSlider(wxSlider& slider, int value) {
    slider.SetValue(value);
    wxCommandEvent moved(wxEVT_SLIDER, slider.GetId());
    moved.SetEventObject(&slider);
    moved.SetInt(slider.GetValue());
    slider.GetEventHandler()->ProcessEvent(moved);
}

// Ends a slider's change as releasing the thumb does: the scroll-changed event.
inline void ReleaseSlider(wxSlider& slider) {
    wxScrollEvent released(wxEVT_SCROLL_CHANGED, slider.GetId(), slider.GetValue(),
                           slider.HasFlag(wxSL_VERTICAL) ? wxVERTICAL : wxHORIZONTAL);
    released.SetEventObject(&slider);
    slider.GetEventHandler()->ProcessEvent(released);
}

// Ticks or clears a check box as a click does: the new state, then the box's event.
inline void ClickCheckBox(wxCheckBox& box, bool ticked) {
    box.SetValue(ticked);
    wxCommandEvent clicked(wxEVT_CHECKBOX, box.GetId());
    clicked.SetEventObject(&box);
    clicked.SetInt(ticked ? 1 : 0);
    box.GetEventHandler()->ProcessEvent(clicked);
}

// Selects a radio box's entry as a click does.
inline void SelectRadio(wxRadioBox& box, int selection) {
    box.SetSelection(selection);
    wxCommandEvent selected(wxEVT_RADIOBOX, box.GetId());
    selected.SetEventObject(&box);
    selected.SetInt(selection);
    box.GetEventHandler()->ProcessEvent(selected);
}

// The value label beside a slider: the static text made right after it, in its row.
inline std::string ValueLabelOf(wxSlider& slider) {
    const wxWindowList& siblings = slider.GetParent()->GetChildren();
    for (auto it = siblings.begin(); it != siblings.end(); ++it)
        if (*it == &slider && std::next(it) != siblings.end())
            if (auto* label = dynamic_cast<wxStaticText*>(*std::next(it)))
                return label->GetLabel().utf8_string();
    return "<no label>";
}

// The window `id` below `parent`, of kind T; fails the test when there is none.
template <class T> T& FindControl(wxWindow& parent, int id) {
    T* control = dynamic_cast<T*>(parent.FindWindow(id));
    if (!control)
        throw std::runtime_error("no control " + std::to_string(id) + " of the expected kind");
    return *control;
}

// The direct children of a window that are of kind T, in creation order.
template <class T> std::vector<T*> ChildrenOfKind(wxWindow& window) {
    std::vector<T*> found;
    for (wxWindow* child : window.GetChildren())
        if (auto* typed = dynamic_cast<T*>(child))
            found.push_back(typed);
    return found;
}

} // namespace nephora::tests
