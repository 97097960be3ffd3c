#pragma once

#include "base/TypeNames.h"
#include "graph/exporttable/ExportTable.h"

#include <cstring>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>

// Publication: how classes describe their members to the export table.
//
// Each published class has, in its source file, a block
//
//   VELK_PUBLISH_CLASS(velk::graph::meta::Group) {
//       publish.Base<velk::graph::meta::Node>();
//       publish.Destructor();
//       publish.Function("Creator", &velk::graph::meta::Group::Creator);
//   }
//
// which, before main, adds the symbols the class publishes: its dispatch table (which names the
// bases) and one full signature text per function, spelled as the table's parser expects, e.g.
//   public: static unsigned int __cdecl velk::clouds::CellularCloudGrid::GetOrdinalOfHumidity(void)
// with a typed call for each. VELK_PUBLISH_PROPERTIES publishes every member a property table
// generates. Virtual functions are recognised from their member pointers.
//
// A class also publishes its public getters without arguments that give a value (a number, a
// flag, a text or a vector), such as GetMemoryUsage: the table makes each a property, and one
// without a setter is shown as a read-only row.
namespace velk::graph::exporttable {

struct PublishedSymbol {
    std::string signature;
    SymbolAddress address;
};

// Every symbol published so far, in publication order.
std::vector<PublishedSymbol>& PublishedSymbols();
// The descriptor of a published class (created empty on first mention).
TypeDescriptor& DescriptorOf(std::type_index type);
// The descriptor of a published class, or null.
const TypeDescriptor* FindDescriptor(std::type_index type);
// The long spelling of std::string in signature texts.
inline constexpr const char* kStdStringText =
    "class std::basic_string<char,struct std::char_traits<char>,class std::allocator<char> >";

// The spelling of a type in a signature text: "unsigned int", "char const *",
// "class velk::math::Vector3 const &", "enum velk::sky::Sky::Kind".
template <class T> std::string TypeText() {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_reference_v<T>)
        return TypeText<std::remove_reference_t<T>>() + " &";
    else if constexpr (std::is_pointer_v<T>)
        return TypeText<std::remove_pointer_t<T>>() + " *";
    else if constexpr (std::is_const_v<T>)
        return TypeText<U>() + " const";
    else if constexpr (std::is_same_v<T, void>)
        return "void";
    else if constexpr (std::is_same_v<T, bool>)
        return "bool";
    else if constexpr (std::is_same_v<T, char>)
        return "char";
    else if constexpr (std::is_same_v<T, int>)
        return "int";
    else if constexpr (std::is_same_v<T, unsigned int>)
        return "unsigned int";
    else if constexpr (std::is_same_v<T, long>)
        return "long";
    else if constexpr (std::is_same_v<T, unsigned long>)
        return "unsigned long";
    else if constexpr (std::is_same_v<T, float>)
        return "float";
    else if constexpr (std::is_same_v<T, double>)
        return "double";
    else if constexpr (std::is_same_v<T, std::string>)
        return kStdStringText;
    else if constexpr (std::is_enum_v<T>)
        return "enum " + base::GetQualifiedTypeName(typeid(T));
    else
        return "class " + base::GetQualifiedTypeName(typeid(T));
}

namespace detail {

// An argument taken out of its std::any: references and pointers from an ObjectAddress or a
// pointer of their own type; arithmetic values from any arithmetic type, so that callers need not
// match widths exactly.
template <class A> decltype(auto) ArgumentFrom(const std::any& value) {
    if constexpr (std::is_reference_v<A>) {
        using Pointee = std::remove_cvref_t<A>;
        Pointee* object = AddressAs<Pointee>(value);
        if (!object)
            throw std::bad_any_cast();
        return static_cast<A>(*object);
    } else if constexpr (std::is_pointer_v<A>) {
        if (auto* p = std::any_cast<A>(&value))
            return static_cast<A>(*p);
        if (auto* a = std::any_cast<ObjectAddress>(&value))
            return static_cast<A>(a->address);
        return std::any_cast<A>(value);
    } else if constexpr (std::is_arithmetic_v<A> || std::is_enum_v<A>) {
        if (auto* p = std::any_cast<A>(&value))
            return static_cast<A>(*p);
        if (auto* p = std::any_cast<bool>(&value))
            return static_cast<A>(*p);
        if (auto* p = std::any_cast<int>(&value))
            return static_cast<A>(*p);
        if (auto* p = std::any_cast<unsigned int>(&value))
            return static_cast<A>(*p);
        if (auto* p = std::any_cast<float>(&value))
            return static_cast<A>(*p);
        return static_cast<A>(std::any_cast<double>(value));
    } else {
        return std::any_cast<A>(value);
    }
}

template <class R, class Call> std::any ResultOf(Call&& call) {
    if constexpr (std::is_void_v<R>) {
        call();
        return {};
    } else if constexpr (std::is_reference_v<R>) {
        auto& result = call();
        return std::any(ObjectAddress{const_cast<void*>(static_cast<const void*>(&result))});
    } else {
        return std::any(call());
    }
}

void CheckArgumentCount(std::size_t given, std::size_t expected);

template <class R, class... A, class Target> Invoker MakeInvoker(Target target) {
    return [target](void* object, std::span<const std::any> arguments) -> std::any {
        CheckArgumentCount(arguments.size(), sizeof...(A));
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            return ResultOf<R>([&]() -> R { return target(object, ArgumentFrom<A>(arguments[I])...); });
        }
        (std::index_sequence_for<A...>{});
    };
}

// Under the Itanium C++ ABI a pointer to a virtual member function stores 1 + its dispatch-table
// offset, so its lowest bit is set; a pointer to a non-virtual one stores an (even) address.
template <class F> bool IsVirtualMemberPointer(F function) {
    static_assert(sizeof(F) == 2 * sizeof(std::uintptr_t), "Itanium member function pointer expected");
    std::uintptr_t words[2];
    std::memcpy(words, &function, sizeof words);
    return (words[0] & 1) != 0;
}

std::string ArgumentList(const std::vector<std::string>& types);

template <class... A> std::vector<std::string> ArgumentTexts() { return {TypeText<A>()...}; }

} // namespace detail

template <class C> class ClassPublisher {
public:
    ClassPublisher() : m_Name(base::GetQualifiedTypeName(typeid(C))) {
        TypeDescriptor& descriptor = DescriptorOf(typeid(C));
        descriptor.name = m_Name;
        PublishedSymbols().push_back({"const " + m_Name + "::`vftable'", {{}, &descriptor}});
    }

    // A direct base class. The offset is taken from a pointer conversion alone: no object exists.
    template <class B> void Base() {
        DescriptorOf(typeid(B)).name = base::GetQualifiedTypeName(typeid(B));
        DescriptorOf(typeid(C)).bases.push_back({&typeid(B), BaseOffset<B>()});
    }

    void Destructor() {
        Add("public: virtual __thiscall " + m_Name + "::~" + base::GetUnqualifiedTypeName(typeid(C)) + "(void)", {});
    }

    // A public member function.
    template <class R, class... A> void Function(const std::string& name, R (C::*function)(A...)) {
        AddMember<R, A...>(name, function, "", [function](void* object, A... arguments) -> R {
            return (static_cast<C*>(object)->*function)(std::forward<A>(arguments)...);
        });
    }
    template <class R, class... A> void Function(const std::string& name, R (C::*function)(A...) const) {
        AddMember<R, A...>(name, function, "const", [function](void* object, A... arguments) -> R {
            return (static_cast<const C*>(object)->*function)(std::forward<A>(arguments)...);
        });
    }
    // A static member function.
    template <class R, class... A> void Function(const std::string& name, R (*function)(A...)) {
        Add("public: static " + TypeText<R>() + " __cdecl " + m_Name + "::" + name +
                detail::ArgumentList(detail::ArgumentTexts<A...>()),
            detail::MakeInvoker<R, A...>(
                [function](void*, A... arguments) -> R { return function(std::forward<A>(arguments)...); }));
    }

private:
    template <class B> __attribute__((no_sanitize("vptr"))) static std::ptrdiff_t BaseOffset() {
        alignas(C) static char storage[sizeof(C)];
        C* derived = reinterpret_cast<C*>(storage);
        return reinterpret_cast<char*>(static_cast<B*>(derived)) - storage;
    }

    template <class R, class... A, class F, class Call>
    void AddMember(const std::string& name, F function, const char* qualifier, Call call) {
        const char* storage = detail::IsVirtualMemberPointer(function) ? "virtual " : "";
        Add(std::string("public: ") + storage + TypeText<R>() + " __thiscall " + m_Name + "::" + name +
                detail::ArgumentList(detail::ArgumentTexts<A...>()) + qualifier,
            detail::MakeInvoker<R, A...>(call));
    }

    void Add(std::string signature, Invoker call) {
        PublishedSymbols().push_back({std::move(signature), {std::move(call), nullptr}});
    }

    std::string m_Name;
};

// A free function, filed under its whole signature text (the converters are found this way).
template <class R, class... A> void PublishFreeFunction(const std::string& qualifiedName, R (*function)(A...)) {
    PublishedSymbols().push_back(
        {TypeText<R>() + " __cdecl " + qualifiedName + detail::ArgumentList(detail::ArgumentTexts<A...>()),
         {detail::MakeInvoker<R, A...>(
              [function](void*, A... arguments) -> R { return function(std::forward<A>(arguments)...); }),
          nullptr}});
}

template <class C> bool PublishClass(void (*describe)(ClassPublisher<C>&)) {
    ClassPublisher<C> publisher;
    describe(publisher);
    return true;
}

} // namespace velk::graph::exporttable

#define VELK_PUBLISH_CONCAT2(a, b) a##b
#define VELK_PUBLISH_CONCAT(a, b) VELK_PUBLISH_CONCAT2(a, b)

#define VELK_PUBLISH_CLASS(Class)                                                                                      \
    static void VELK_PUBLISH_CONCAT(VelkPublish, __LINE__)(::velk::graph::exporttable::ClassPublisher<Class>&);        \
    [[maybe_unused]] static const bool VELK_PUBLISH_CONCAT(velkPublished, __LINE__) =                                  \
        ::velk::graph::exporttable::PublishClass<Class>(&VELK_PUBLISH_CONCAT(VelkPublish, __LINE__));                  \
    static void VELK_PUBLISH_CONCAT(VelkPublish, __LINE__)(                                                            \
        [[maybe_unused]] ::velk::graph::exporttable::ClassPublisher<Class> & publish)

// Publishes every member a property table generates; used inside VELK_PUBLISH_CLASS with the
// class as `Class`.
#define VELK_PUB_CATEGORY(Name, Begin, End)                                                                            \
    publish.Function("BeginOrdinalOfCategory" #Name, &PublishedClass::BeginOrdinalOfCategory##Name);                   \
    publish.Function("EndOrdinalOfCategory" #Name, &PublishedClass::EndOrdinalOfCategory##Name);
#define VELK_PUB_PLAIN(Type, Name, ...)                                                                                \
    publish.Function("Get" #Name, &PublishedClass::Get##Name);                                                         \
    publish.Function("Set" #Name, &PublishedClass::Set##Name);                                                         \
    publish.Function("GetInfoFor" #Name, &PublishedClass::GetInfoFor##Name);                                           \
    publish.Function("GetOrdinalOf" #Name, &PublishedClass::GetOrdinalOf##Name);
#define VELK_PUB_RANGED(Type, Name, ...)                                                                               \
    VELK_PUB_PLAIN(Type, Name)                                                                                         \
    publish.Function("GetMinimumOf" #Name, &PublishedClass::GetMinimumOf##Name);                                       \
    publish.Function("GetMaximumOf" #Name, &PublishedClass::GetMaximumOf##Name);

#define VELK_PUBLISH_PROPERTIES(Class, LIST)                                                                           \
    {                                                                                                                  \
        using PublishedClass = Class;                                                                                  \
        LIST(VELK_PUB_CATEGORY, VELK_PUB_RANGED, VELK_PUB_PLAIN)                                                       \
    }
