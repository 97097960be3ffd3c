#pragma once

#include "base/RefPtr.h"

#include <string>
#include <vector>

// One row of a property panel: a unique key (ident), a type text ("float", "unsigned int",
// "std::string", a class name, or a marker: "BaseClass", "Category", "CategoryEnd", "void" for
// actions), what the user sees, and nested rows for base-class parts and member objects.
class InterfaceProperty {
public:
    InterfaceProperty() = default;
    InterfaceProperty(const std::string& type, const std::string& ident) : type(type), ident(ident), label(ident) {}

    void Clear() { *this = InterfaceProperty(); }

    // A row built from an ident alone (empty type) matches the real row.
    bool operator==(const InterfaceProperty& other) const {
        return ident == other.ident && (type == other.type || type.empty() || other.type.empty());
    }

    std::string type;
    std::string ident;
    std::string label;
    std::string info;
    std::string minimum; // empty when unranged
    std::string maximum;
    std::vector<std::string> choices; // enumeration value names, in value order
    bool readOnly = false;
    bool ranged = false;
    std::vector<velk::base::RefPtr<InterfaceProperty>> children;
};
