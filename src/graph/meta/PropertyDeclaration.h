#pragma once

#include "graph/meta/RawStream.h"

#include <istream>
#include <ostream>
#include <type_traits>

// Property declarations.
//
// A class lists its properties once, as a table macro, and VELK_DECLARE_PROPERTIES turns the
// table into members. The table takes three callbacks:
//
//   #define MYCLASS_PROPERTIES(CATEGORY, RANGED, PLAIN) (one entry per line, lines joined by
//       CATEGORY(Detail, 296, 316)                        backslashes)
//       RANGED(unsigned int, GridLength, 301, Definition, 0, 8, 512, ChangedGrid, virtual,
//              "Y (North-South) axis grid size of volumetric texture")
//       PLAIN(bool, Wrap, 351, Definition, true, NeedRecalculate, , "Wrap the cloud data")
//
//   RANGED(Type, Name, Ordinal, Kind, Default, Minimum, Maximum, Hook, Virtual, Help)
//   PLAIN (Type, Name, Ordinal, Kind, Default, Hook, Virtual, Help)
//   CATEGORY(Name, BeginOrdinal, EndOrdinal)
//
// Kind is Definition, State or NotStreamed; Hook is a member function without arguments or
// NoHook; Virtual is `virtual` or empty. Entries are listed in ordinal order (checked at compile
// time). For property P of type T this yields:
//   field m_P (protected), initialised to Default;
//   public  T Get<P>() const and void Set<P>(T) (compound types by const reference);
//   public  static T GetMinimumOf<P>(), GetMaximumOf<P>() and protected EnforceRangeOf<P>()
//           for ranged properties;
//   public  static const char* GetInfoFor<P>(), static unsigned int GetOrdinalOf<P>();
//   public  static unsigned int BeginOrdinalOfCategory<K>(), EndOrdinalOfCategory<K>();
//   public  StreamOut/InAutoPropertiesDefinition and StreamOut/InAutoPropertiesState, which
//           write or read the properties of that kind in ordinal order (base classes' chains are
//           not included: a derived class's stream calls its base's first).
// Set<P>(v) stores v, runs the hook (which sees the unclamped value) and then clamps.
// The macro leaves the access at public.

namespace velk::graph::meta {

enum class StreamKind { Definition, State, NotStreamed };

// Scalars and enumerations travel by value, compound values by const reference.
template <class T> using PropertyArg = std::conditional_t<std::is_scalar_v<T>, T, const T&>;

// Clamps into [minimum, maximum]. A NaN passes both tests unchanged; an unsigned value is never
// below a minimum of 0.
template <class T> void ClampIntoRange(T& value, const T& minimum, const T& maximum) {
    if (value < minimum)
        value = minimum;
    if (value > maximum)
        value = maximum;
}

consteval bool OrdinalsIncrease(std::initializer_list<unsigned> ordinals) {
    unsigned previous = 0;
    for (unsigned ordinal : ordinals) {
        if (ordinal <= previous)
            return false;
        previous = ordinal;
    }
    return true;
}

} // namespace velk::graph::meta

#define VELK_PD_SKIP(...)

#define VELK_PD_COMMON(Type, Name, Ordinal, Kind, Default, Hook, Virtual, Help)                                        \
protected:                                                                                                             \
    Type m_##Name = Default;                                                                                           \
    static constexpr ::velk::graph::meta::StreamKind VelkStreamKindOf##Name = ::velk::graph::meta::StreamKind::Kind;   \
                                                                                                                       \
public:                                                                                                                \
    Virtual ::velk::graph::meta::PropertyArg<Type> Get##Name() const { return m_##Name; }                              \
    static const char* GetInfoFor##Name() { return Help; }                                                             \
    static unsigned int GetOrdinalOf##Name() { return Ordinal; }

#define VELK_PD_RANGED(Type, Name, Ordinal, Kind, Default, Minimum, Maximum, Hook, Virtual, Help)                      \
    VELK_PD_COMMON(Type, Name, Ordinal, Kind, Default, Hook, Virtual, Help)                                            \
    static Type GetMinimumOf##Name() { return Minimum; }                                                               \
    static Type GetMaximumOf##Name() { return Maximum; }                                                               \
    Virtual void Set##Name(::velk::graph::meta::PropertyArg<Type> value) {                                             \
        m_##Name = value;                                                                                              \
        Hook();                                                                                                        \
        EnforceRangeOf##Name();                                                                                        \
    }                                                                                                                  \
                                                                                                                       \
protected:                                                                                                             \
    void EnforceRangeOf##Name() {                                                                                      \
        ::velk::graph::meta::ClampIntoRange<Type>(m_##Name, GetMinimumOf##Name(), GetMaximumOf##Name());               \
    }                                                                                                                  \
                                                                                                                       \
public:

#define VELK_PD_PLAIN(Type, Name, Ordinal, Kind, Default, Hook, Virtual, Help)                                         \
    VELK_PD_COMMON(Type, Name, Ordinal, Kind, Default, Hook, Virtual, Help)                                            \
    Virtual void Set##Name(::velk::graph::meta::PropertyArg<Type> value) {                                             \
        m_##Name = value;                                                                                              \
        Hook();                                                                                                        \
    }

#define VELK_PD_CATEGORY(Name, Begin, End)                                                                             \
    static unsigned int BeginOrdinalOfCategory##Name() { return Begin; }                                               \
    static unsigned int EndOrdinalOfCategory##Name() { return End; }

#define VELK_PD_ORDINAL(Type, Name, Ordinal, ...) Ordinal,

#define VELK_PD_OUT_DEFINITION(Type, Name, ...)                                                                        \
    if constexpr (VelkStreamKindOf##Name == ::velk::graph::meta::StreamKind::Definition)                               \
        ::velk::graph::meta::WriteRaw(stream, m_##Name);
#define VELK_PD_OUT_STATE(Type, Name, ...)                                                                             \
    if constexpr (VelkStreamKindOf##Name == ::velk::graph::meta::StreamKind::State)                                    \
        ::velk::graph::meta::WriteRaw(stream, m_##Name);

// A value that cannot be read whole leaves the property as it was; one that can goes through the
// setter (store, hook, clamp).
#define VELK_PD_IN_DEFINITION(Type, Name, ...)                                                                         \
    if constexpr (VelkStreamKindOf##Name == ::velk::graph::meta::StreamKind::Definition) {                             \
        Type value = m_##Name;                                                                                         \
        if (::velk::graph::meta::ReadRaw(stream, value))                                                               \
            Set##Name(value);                                                                                          \
    }
#define VELK_PD_IN_STATE(Type, Name, ...)                                                                              \
    if constexpr (VelkStreamKindOf##Name == ::velk::graph::meta::StreamKind::State) {                                  \
        Type value = m_##Name;                                                                                         \
        if (::velk::graph::meta::ReadRaw(stream, value))                                                               \
            Set##Name(value);                                                                                          \
    }

#define VELK_DECLARE_PROPERTIES(LIST)                                                                                  \
public:                                                                                                                \
    LIST(VELK_PD_CATEGORY, VELK_PD_RANGED, VELK_PD_PLAIN)                                                              \
    static_assert(::velk::graph::meta::OrdinalsIncrease({LIST(VELK_PD_SKIP, VELK_PD_ORDINAL, VELK_PD_ORDINAL)}),       \
                  "properties must be listed in increasing ordinal order");                                            \
    std::ostream& StreamOutAutoPropertiesDefinition(std::ostream& stream) const {                                      \
        LIST(VELK_PD_SKIP, VELK_PD_OUT_DEFINITION, VELK_PD_OUT_DEFINITION)                                             \
        return stream;                                                                                                 \
    }                                                                                                                  \
    std::istream& StreamInAutoPropertiesDefinition(std::istream& stream) {                                             \
        LIST(VELK_PD_SKIP, VELK_PD_IN_DEFINITION, VELK_PD_IN_DEFINITION)                                               \
        return stream;                                                                                                 \
    }                                                                                                                  \
    std::ostream& StreamOutAutoPropertiesState(std::ostream& stream) const {                                           \
        LIST(VELK_PD_SKIP, VELK_PD_OUT_STATE, VELK_PD_OUT_STATE)                                                       \
        return stream;                                                                                                 \
    }                                                                                                                  \
    std::istream& StreamInAutoPropertiesState(std::istream& stream) {                                                  \
        LIST(VELK_PD_SKIP, VELK_PD_IN_STATE, VELK_PD_IN_STATE)                                                         \
        return stream;                                                                                                 \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    void NoHook() {}                                                                                                   \
                                                                                                                       \
public:
