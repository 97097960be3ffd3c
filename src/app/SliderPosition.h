#pragma once

#include "base/FloatToInteger.h"

#include <wx/slider.h>

// A model value as a position of the slider: truncated toward zero and kept within the slider's
// range, NaN giving the minimum, so that no value, however odd, makes an invalid integer
// conversion.
inline int TruncatedSliderPosition(const wxSlider& slider, float value) {
    return velk::base::TruncatedWithin(value, slider.GetMin(), slider.GetMax());
}
