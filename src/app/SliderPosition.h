#pragma once

#include <wx/slider.h>

// A model value as a position of the slider: truncated toward zero and kept within the slider's
// range, NaN giving the minimum, so that no value, however odd, makes an invalid integer
// conversion.
inline int TruncatedSliderPosition(const wxSlider& slider, float value) {
    if (!(value > static_cast<float>(slider.GetMin())))
        return slider.GetMin();
    if (value >= static_cast<float>(slider.GetMax()))
        return slider.GetMax();
    return static_cast<int>(value);
}
