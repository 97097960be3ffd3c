#pragma once

#include <concepts>

// The conversion from floating point to integer for every number that comes from a file, a setting,
// the user or arithmetic on them. A plain static_cast of a NaN, an infinity or a number beyond the
// integer's range is undefined behaviour (x86 gives INT_MIN, a sanitizer build stops); this one
// gives a defined answer for every input. To round to the nearest, pass std::round(value).
namespace velk::base {

// value truncated toward zero and held to [minimum, maximum] (minimum ≤ maximum); NaN gives
// minimum. Exact for bounds a Float represents exactly (every int of magnitude up to 2^24 as a
// float, every int as a double, and the limits of the integer types). A bound that rounds to a
// neighbouring Float can only move the answer for values within one step of it to that bound.
template <std::integral Integer, std::floating_point Float>
constexpr Integer TruncatedWithin(Float value, Integer minimum, Integer maximum) {
    if (!(value > static_cast<Float>(minimum)))
        return minimum;
    if (value >= static_cast<Float>(maximum))
        return maximum;
    return static_cast<Integer>(value);
}

} // namespace velk::base
