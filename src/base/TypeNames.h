#pragma once

#include <string>
#include <typeinfo>

// Run-time type names. The node factory registers each creatable class under the qualified name
// of its most derived class, and binary node streams and XML files carry that name, so it must
// come out the same for every object of a class, e.g. "velk::clouds::CellularCloudNode".
//
// The names are returned by value rather than in a shared static buffer, so results stay valid
// and calls from different places cannot overwrite each other.
namespace velk::base {

// The demangled, fully qualified name of a type.
std::string GetQualifiedTypeName(const std::type_info& type);

// The qualified name of the most derived class of a polymorphic object; "" for a null object.
template <typename T> std::string GetQualifiedTypeName(const T* object) {
    return object ? GetQualifiedTypeName(typeid(*object)) : std::string();
}

// The qualified name without its namespaces and enclosing classes: the part after the last "::"
// that is not inside template arguments ("velk::base::SmartPtr<velk::graph::meta::Node>" gives
// "SmartPtr<velk::graph::meta::Node>").
std::string GetUnqualifiedTypeName(const std::type_info& type);

template <typename T> std::string GetUnqualifiedTypeName(const T* object) {
    return object ? GetUnqualifiedTypeName(typeid(*object)) : std::string();
}

// Turns a pointer type's spelling into the pointee's type name by removing "class " and "struct "
// (where they begin a word), " *" and "*": "class velk::sky::SkyNode *" gives "velk::sky::SkyNode".
// A null text is reported on standard error and gives "invalid type".
std::string PtrNameToTypeName(const char* text);

} // namespace velk::base
