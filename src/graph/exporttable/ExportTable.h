#pragma once

#include "base/RefPtr.h"

#include <any>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <typeindex>
#include <vector>

namespace velk::graph::exporttable {

// A typed call through a published function. `object` is the address of the part of the object
// that belongs to the class that declares the function (null for static and free functions).
// Value arguments and results travel as themselves. A reference result travels as an
// ObjectAddress (the caller's type text says what lives there); a reference or pointer argument
// is accepted as an ObjectAddress or as a pointer of its own type. A mismatched argument throws
// std::bad_any_cast.
struct ObjectAddress {
    void* address = nullptr;
};

// The object behind a reference result or argument: an ObjectAddress, a T* or a const T*.
template <class T> T* AddressAs(const std::any& value) {
    if (auto* a = std::any_cast<ObjectAddress>(&value))
        return static_cast<T*>(a->address);
    if (auto* p = std::any_cast<T*>(&value))
        return *p;
    if (auto* p = std::any_cast<const T*>(&value))
        return const_cast<T*>(*p);
    return nullptr;
}

using Invoker = std::function<std::any(void* object, std::span<const std::any> arguments)>;

// What a published class says about its type: its qualified name and its direct bases with the
// byte offset of each base part inside an object of the class.
struct TypeDescriptor {
    struct DirectBase {
        const std::type_info* type;
        std::ptrdiff_t offset;
    };
    std::string name;
    std::vector<DirectBase> bases;
};

// Where a published symbol leads: a call for functions, a type descriptor for dispatch tables.
struct SymbolAddress {
    Invoker call;
    const TypeDescriptor* type = nullptr;
};

// The program's description of itself: every published class with its functions, base classes,
// properties, actions and categories, found by the names of the members that property
// declarations generate. Built once, on first use, from the published symbols.
class ExportTable {
public:
    struct ExportFunction {
        std::string name;       // unqualified for members
        Invoker address;        // empty: not callable
        std::string returnType; // cleaned of "class " and "struct "
        std::vector<std::string> argumentTypes;
        std::string convention; // "__thiscall", "__stdcall" or "__cdecl"
        bool isVirtual = false;
        bool isInherited = false; // a virtual function the class does not define itself
        bool isStatic = false;

        bool HasAddress() const { return static_cast<bool>(address); }
        // Calls with the given arguments; an empty result for functions without address.
        std::any Invoke(void* object, std::span<const std::any> arguments = {}) const;
        // A static or free function without arguments.
        std::any Execute() const;
        // A static or free function with one argument.
        std::any Execute(const std::any& argument) const;
        // A member function without arguments, on the given object part.
        std::any ExecuteThisCall(void* object) const;
    };
    using FunctionPtr = base::RefPtr<ExportFunction>;

    struct Property {
        std::string name;
        std::string type;
        FunctionPtr getter, setter;
        FunctionPtr minimum, maximum, info, ordinal;
        bool memberClass = false; // getter returns T &, setter takes T const &: edited in place
        bool byReference = false; // the getter's return type holds "&"
        bool ranged = false;

        // The ordinal, or 0 for a property without ordinal function.
        unsigned Ordinal() const;
    };

    struct Action {
        std::string name;
        FunctionPtr function;
    };

    struct Category {
        std::string name;
        FunctionPtr begin, end;
        std::vector<const Property*> properties; // strictly between begin and end, in ordinal order
    };

    struct BaseClass {
        std::ptrdiff_t offset = 0; // bytes from the derived object to the base part
        bool direct = false;
    };

    struct ExportClass {
        std::string name;
        std::string module;
        const TypeDescriptor* type = nullptr;
        std::map<std::string, FunctionPtr> functions;
        std::map<std::string, Property> properties;
        std::map<std::string, Action> actions;
        std::map<std::string, Category> categories;
        std::vector<const Property*> orderedProperties;
        std::vector<const Category*> orderedCategories;
        std::map<std::string, BaseClass> baseClasses;
        FunctionPtr convertToString;   // char const * ConvertToString(T const *)
        FunctionPtr convertFromString; // void ConvertFromString(T *, char const *)

        const ExportFunction* GetFunction(const std::string& key) const;
    };

    static ExportTable& GetSingletonInstance();

    const std::map<std::string, ExportClass>& GetClasses() const { return m_Classes; }
    const ExportClass* GetClass(const std::string& name) const;
    const ExportFunction* GetFunction(const std::string& signature) const;

    // Files one published symbol: a dispatch table ("const C::`vftable'") or a function signature.
    void AddDefinition(std::string signature, const SymbolAddress& address);
    // Adds (or completes) a class that publishes nothing, from its type alone: name and the bases
    // its published descendants or itself described.
    void AddClassFromTypeInfo(const std::type_info& type);
    template <class T> void AddClassFromPointer(const T* object) {
        if (object)
            AddClassFromTypeInfo(typeid(*object));
    }

    void MatchVirtualFunctions();
    void MakeProperties();

    void SetDiagnostics(bool on) { m_Diagnostics = on; }
    const std::string& GetModuleName() const { return m_ModuleName; }

    // A table filled only from AddDefinition calls, for tests of the filing rules.
    ExportTable() = default;

private:
    void Initialize();
    ExportClass& FindOrAddClass(const std::string& name);
    void FillInBaseClasses(ExportClass& entry, const TypeDescriptor& type);
    void AddFunction(ExportClass& entry, const FunctionPtr& function);
    void CheckForPropertyFunction(ExportClass& entry, const FunctionPtr& function);
    void CheckForActionFunction(ExportClass& entry, const FunctionPtr& function);
    void Diagnose(const std::string& message) const;

    bool m_Initialized = false;
    bool m_Diagnostics = false;
    std::string m_ModuleName;
    std::map<std::string, ExportClass> m_Classes;
    std::map<std::string, FunctionPtr> m_FreeFunctions;
};

// Cleans a type text for comparison: drops "class " and "struct " and collapses white space.
std::string StripClassAndStruct(const std::string& typeText);

} // namespace velk::graph::exporttable
