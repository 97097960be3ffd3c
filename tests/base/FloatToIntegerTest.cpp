// The float-to-integer conversion of outside values: every input, however odd, gives an integer
// within the bounds, and every ordinary one its truncation toward zero. Most rows below are
// undefined behaviour as a plain static_cast. Each table is also checked by the compiler: a
// constant evaluation refuses undefined behaviour, so every build proves the conversion defined on
// these rows, with or without a sanitizer.
#include "base/FloatToInteger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

using velk::base::TruncatedWithin;

template <class Float, class Integer> struct Case {
    Float value;
    Integer expected;
};

// Every row of the table converts to its expected integer within [minimum, maximum].
template <class Float, class Integer, std::size_t N>
constexpr bool AllHold(const Case<Float, Integer> (&cases)[N], Integer minimum, Integer maximum) {
    return std::ranges::all_of(cases,
                               [&](const auto& c) { return TruncatedWithin(c.value, minimum, maximum) == c.expected; });
}

template <class Float, class Integer, std::size_t N>
void ExpectAll(const Case<Float, Integer> (&cases)[N], Integer minimum, Integer maximum) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(TruncatedWithin(c.value, minimum, maximum), c.expected);
    }
}

constexpr float Infinity = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Largest = std::numeric_limits<float>::max();

// Within -5 … 100.
constexpr Case<float, int> SmallRange[] = {
    // Within the bounds: toward zero.
    {0.0f, 0},
    {-0.0f, 0},
    {42.9f, 42},
    {-4.9f, -4},
    {-0.5f, 0},
    {1e-45f, 0},
    // At the bounds and just inside them.
    {-5.0f, -5},
    {100.0f, 100},
    {99.99f, 99},
    {-4.99f, -4},
    // Beyond them, however far.
    {-5.5f, -5},
    {100.5f, 100},
    {1e30f, 100},
    {-1e30f, -5},
    {Largest, 100},
    {-Largest, -5},
    {Infinity, 100},
    {-Infinity, -5},
    // NaN, for which no comparison holds: the minimum.
    {NaN, -5},
    {-NaN, -5},
};
static_assert(AllHold(SmallRange, -5, 100));

TEST(TruncatedWithin, TruncatesTowardZeroAndHoldsEveryFloatToTheBounds) { ExpectAll(SmallRange, -5, 100); }

// The bounds as the limits of the integer type: the float next to each limit converts or saturates
// exactly, in single and double precision, signed and unsigned.
using Int = std::numeric_limits<int>;
constexpr Case<float, int> IntFromFloat[] = {
    {2147483648.0f, Int::max()},   // 2^31, the first float above INT_MAX
    {2147483520.0f, 2147483520},   // the last float below it
    {-2147483648.0f, Int::min()},  // exactly INT_MIN
    {-2147483520.0f, -2147483520}, // the float above INT_MIN
    {-2147483904.0f, Int::min()},  // the float below it
    {1e10f, Int::max()},           {NaN, Int::min()}, {Infinity, Int::max()}, {-Infinity, Int::min()},
};
static_assert(AllHold(IntFromFloat, Int::min(), Int::max()));

constexpr Case<double, int> IntFromDouble[] = {
    {2147483647.0, Int::max()},  {2147483647.5, Int::max()},   {2147483646.9, 2147483646},
    {-2147483648.9, Int::min()}, {-2147483647.9, -2147483647}, {1e300, Int::max()},
};
static_assert(AllHold(IntFromDouble, Int::min(), Int::max()));

using Unsigned = std::numeric_limits<unsigned>;
constexpr Case<float, unsigned> UnsignedFromFloat[] = {
    {-1.0f, 0u}, {-0.9f, 0u}, {NaN, 0u}, {4294967040.0f, 4294967040u}, {4294967296.0f, Unsigned::max()},
};
static_assert(AllHold(UnsignedFromFloat, 0u, Unsigned::max()));

using Int64 = std::numeric_limits<std::int64_t>;
constexpr Case<double, std::int64_t> Int64FromDouble[] = {
    {9223372036854774784.0, 9223372036854774784}, // the last double below 2^63
    {9.3e18, Int64::max()},
    {-9.3e18, Int64::min()},
};
static_assert(AllHold(Int64FromDouble, Int64::min(), Int64::max()));

TEST(TruncatedWithin, SaturatesExactlyAtTheLimitsOfTheIntegerType) {
    ExpectAll(IntFromFloat, Int::min(), Int::max());
    ExpectAll(IntFromDouble, Int::min(), Int::max());
    ExpectAll(UnsignedFromFloat, 0u, Unsigned::max());
    ExpectAll(Int64FromDouble, Int64::min(), Int64::max());
}

// A bound that no float represents is rounded to a neighbouring float; the answer still never
// leaves the bounds. 16777217 lies between the floats 16777216 and 16777218, 16777219 between
// 16777218 and 16777220.
TEST(TruncatedWithin, StaysWithinBoundsThatNoFloatRepresents) {
    EXPECT_EQ(TruncatedWithin(16777218.0f, 0, 16777217), 16777217);
    EXPECT_EQ(TruncatedWithin(16777218.0f, 0, 16777219), 16777218);
    EXPECT_EQ(TruncatedWithin(-16777218.0f, -16777217, 0), -16777217);
}

} // namespace
