#pragma once

#include "base/FloatToInteger.h"

#include <wx/event.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include <functional>

// The panes' slider rows: a caption, the slider and a label that shows its value.
namespace nephora::app {

// The initial position and the range of a slider.
struct SliderRange {
    int value = 0;
    int minimum = 0;
    int maximum = 100;
};

struct SliderRow {
    wxStaticText* caption = nullptr;
    wxSlider* slider = nullptr;
    wxStaticText* label = nullptr;
};

// Makes a row's three controls on parent; the caller places them. The label is labelWidth pixels
// wide (-1: as wide as its text) so that the row does not jump as the text changes; an empty help
// text sets no tool tip.
inline SliderRow MakeSliderRow(wxWindow* parent, int id, const wxString& caption, SliderRange range,
                               const wxString& label, const wxString& help, long style = wxSL_HORIZONTAL,
                               wxSize sliderSize = wxDefaultSize, int labelWidth = -1) {
    SliderRow row;
    row.caption = new wxStaticText(parent, wxID_ANY, caption);
    row.slider =
        new wxSlider(parent, id, range.value, range.minimum, range.maximum, wxDefaultPosition, sliderSize, style);
    row.label = new wxStaticText(parent, wxID_ANY, label, wxDefaultPosition, wxSize(labelWidth, -1));
    if (!help.empty()) {
        row.slider->SetToolTip(help);
        row.slider->SetHelpText(help);
    }
    return row;
}

// The sliders that apply their value only when let go: while the thumb moves, whileMoving shows
// what it would be; when it is let go (or stepped with the keyboard), onRelease applies it.
inline void BindMoveAndRelease(wxSlider& slider, std::function<void()> whileMoving, std::function<void()> onRelease) {
    slider.Bind(wxEVT_SLIDER, [whileMoving = std::move(whileMoving)](wxCommandEvent&) { whileMoving(); });
    slider.Bind(wxEVT_SCROLL_CHANGED, [onRelease = std::move(onRelease)](wxScrollEvent& event) {
        event.Skip();
        onRelease();
    });
}

// A slider's position as a fraction of its maximum.
inline float FractionOf(const wxSlider& slider) {
    return static_cast<float>(slider.GetValue()) / static_cast<float>(slider.GetMax());
}

// A model value as a position of the slider: truncated toward zero and kept within the slider's
// range, NaN giving the minimum, so that no value, however odd, makes an invalid integer
// conversion.
inline int TruncatedSliderPosition(const wxSlider& slider, float value) {
    return velk::base::TruncatedWithin(value, slider.GetMin(), slider.GetMax());
}

} // namespace nephora::app
