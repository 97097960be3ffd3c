/*
 * Turns a meta node into a tree of property-panel rows taken from the export table, and lets the
 * panel read and write those rows as text. FillInClass walks one class entry: its direct base
 * parts at their byte offsets, its actions, then its properties with category markers between
 * them. AddPropertyRow records a Binding of getter, setter and target object for each row.
 * GetProperty calls a row's getter and turns the result into text; SetProperty parses text and
 * calls the setter. Reads return the shared m_Value buffer, which the next read overwrites.
 */
#include "ui/MetaPropertyInterface.h"

#include "base/TextFunctions.h"
#include "base/TypeNames.h"

#include <climits>
#include <cstdio>
#include <iostream>

using velk::graph::exporttable::AddressAs;
using velk::graph::exporttable::ExportTable;
using velk::graph::exporttable::ObjectAddress;

namespace {

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

bool IsValueType(const std::string& type) {
    return type == "int" || type == "float" || type == "unsigned int" || type == "bool" || type == "std::string";
}

// "%d" of an integer result; an unsigned value above INT_MAX prints as a negative number.
std::string IntegerText(const std::any& value) {
    if (auto* v = std::any_cast<int>(&value))
        return velk::base::stringof(*v);
    if (auto* v = std::any_cast<unsigned>(&value))
        return velk::base::stringof(static_cast<int>(*v));
    if (const int* v = AddressAs<int>(value)) // by reference; unsigned has the same bits
        return velk::base::stringof(*v);
    return {};
}

std::string FloatText(const std::any& value) {
    if (auto* v = std::any_cast<float>(&value))
        return velk::base::stringof(*v);
    if (const float* v = AddressAs<float>(value))
        return velk::base::stringof(*v);
    return {};
}

// Booleans are shown as "1" or "0", whether held by value or by address; anything else gives an
// empty text.
std::string BoolText(const std::any& value) {
    if (auto* v = std::any_cast<bool>(&value))
        return *v ? "1" : "0";
    if (const bool* v = AddressAs<bool>(value))
        return *v ? "1" : "0";
    return {};
}

// Only a C-string result counts; a null pointer or any other held type gives an empty text.
std::string TextOf(const std::any& value) {
    if (auto* v = std::any_cast<const char*>(&value))
        return *v ? *v : "";
    return {};
}

} // namespace

void MetaPropertyInterface::SetNode(velk::graph::meta::Node* node) {
    if (node != m_Node.get())
        m_Node = node;
    if (m_Client)
        m_Client->RebuildProperties();
}

bool MetaPropertyInterface::AddPropertyNames() {
    // Bindings are cleared first, so a call without a node leaves no stale bindings to the
    // previous node's rows.
    m_Bindings.clear();
    velk::graph::meta::Node* node = m_Node.get();
    if (!node)
        return false;
    const std::string className = velk::base::GetQualifiedTypeName(node);
    InterfaceProperty* top = Add(nullptr, "BaseClass", className, className, false);
    // dynamic_cast to void* yields the start of the most-derived object, from which base parts are
    // reached by their offsets.
    FillInClass(top, className, dynamic_cast<void*>(node));
    return true;
}

void MetaPropertyInterface::FillInClass(InterfaceProperty* parent, const std::string& className, void* object) {
    ExportTable& table = ExportTable::GetSingletonInstance();
    const ExportTable::ExportClass* entry = table.GetClass(className);
    if (!entry) {
        std::cout << "INFO: Class " << className << " is not exported. Adding it to the table." << std::endl;
        // Registration goes through the node itself; if the class is still unknown afterwards,
        // this part gets no rows.
        table.AddClassFromPointer(m_Node.get());
        entry = table.GetClass(className);
        if (!entry)
            return;
    }

    // Base-class parts, in name order; a part without rows is dropped unless asked for.
    for (const auto& [baseName, base] : entry->baseClasses) {
        // Only direct bases are walked here; deeper ones are reached through the recursion into
        // each direct base, at the base's address plus its byte offset.
        if (!base.direct || baseName == className)
            continue;
        // Create builds the row without attaching it, so it is attached below only once its
        // children are known.
        Row row = Create("BaseClass", baseName, baseName, false);
        if (!row)
            continue;
        FillInClass(row.get(), baseName, static_cast<char*>(object) + base.offset);
        if (!row->children.empty() || m_ShowEmptyClasses)
            (parent ? parent->children : m_Properties).push_back(row);
    }

    // An action's function is stored as the setter, so SetProperty calls it with no arguments for
    // an "Action-" ident.
    for (const auto& [name, action] : entry->actions)
        if (InterfaceProperty* row = Add(parent, "void", "Action-" + name, name, false))
            m_Bindings[row] = Binding{nullptr, nullptr, action.function.get(), object, false};

    // Properties in ordinal order, each category marker just before the first property after it.
    unsigned previous = 0;
    for (const ExportTable::Property* property : entry->orderedProperties) {
        const unsigned ordinal = property->Ordinal();
        for (const ExportTable::Category* category : entry->orderedCategories) {
            const unsigned begin = std::any_cast<unsigned>(category->begin->Execute());
            const unsigned end = std::any_cast<unsigned>(category->end->Execute());
            // Example: with previous ordinal 3, a category beginning at 5 and a property at 7, the
            // marker goes just before that property; end markers follow the same test.
            if (previous < begin && begin < ordinal)
                Add(parent, "Category", "Category-" + category->name, category->name, false);
            if (previous < end && end < ordinal)
                Add(parent, "CategoryEnd", "CategoryEnd-" + category->name, "", false);
        }
        previous = ordinal;
        AddPropertyRow(parent, *property, object);
    }
}

void MetaPropertyInterface::AddPropertyRow(InterfaceProperty* parent, const ExportTable::Property& property,
                                           void* object) {
    const ExportTable& table = ExportTable::GetSingletonInstance();
    const std::string type = property.type == "unsigned" ? "unsigned int" : property.type;
    const ExportTable::ExportClass* typeClass = table.GetClass(type);
    InterfaceProperty* row = nullptr;
    // Only values with a text form get a "Property-" ident, the kind that GetProperty and
    // SetProperty handle. A member object without a converter gets a "MemberClass_" row that only
    // holds children, and any other property gets no row.
    if (IsValueType(type) || (typeClass && typeClass->convertToString))
        row = Add(parent, type, "Property-" + property.name, property.name, false);
    else if (property.memberClass)
        row =
            Add(parent, type, "MemberClass_" + property.name + "-" + type + "-" + property.name, property.name, false);
    if (!row)
        return;

    // Getter and setter both act on the object being filled in; the child rows of a member object,
    // added below, bind to the address its getter returns instead.
    m_Bindings[row] = Binding{property.getter.get(), object, property.setter.get(), object, property.byReference};
    row->readOnly = !property.setter;
    if (property.info)
        row->info = TextOf(property.info->Execute());
    // A range needs both ends. Only int, unsigned int and float rows get range texts; other types
    // are marked ranged with empty ends.
    if (property.minimum && property.maximum) {
        row->ranged = true;
        const std::any minimum = property.minimum->Execute();
        const std::any maximum = property.maximum->Execute();
        if (type == "int" || type == "unsigned int") {
            row->minimum = IntegerText(minimum);
            row->maximum = IntegerText(maximum);
        } else if (type == "float") {
            row->minimum = FloatText(minimum);
            row->maximum = FloatText(maximum);
        }
    }

    // A member object's own properties become child rows.
    if (property.memberClass && property.getter)
        if (void* member = AddressAs<void>(property.getter->ExecuteThisCall(object)))
            FillInClass(row, type, member);

    // Enumeration choices: the converter's names for value indexes 0, 1, 2, ... up to the first gap.
    if (StartsWith(type, "enum") && typeClass && typeClass->convertToString) {
        // The converter is given the address of index; the first empty name ends the list, and so
        // does reaching a million entries.
        for (int index = 0; index < 1000000; ++index) {
            const std::any argument = ObjectAddress{&index};
            const std::string name = TextOf(typeClass->convertToString->Invoke(nullptr, std::span(&argument, 1)));
            if (name.empty())
                break;
            row->choices.push_back(name);
        }
    }
}

const MetaPropertyInterface::Binding* MetaPropertyInterface::FindBinding(const std::string& ident,
                                                                         const InterfaceProperty** row) const {
    *row = GetPropertyByIdent(ident);
    if (!*row)
        return nullptr;
    const auto found = m_Bindings.find(*row);
    return found == m_Bindings.end() ? nullptr : &found->second;
}

const std::string& MetaPropertyInterface::GetProperty(int index) const {
    m_Value.clear();
    // Only top-level rows are counted; a negative or too-large index gives an empty text.
    if (index < 0 || static_cast<std::size_t>(index) >= m_Properties.size())
        return m_Value;
    return GetProperty(m_Properties[static_cast<std::size_t>(index)]->ident);
}

const std::string& MetaPropertyInterface::GetProperty(const std::string& ident) const {
    m_Value.clear();
    if (!m_Node.get())
        return m_Value;
    const_cast<MetaPropertyInterface*>(this)->InitializeIfNecessary(); // rows are built lazily
    // The kind is the text before the first '-', so "Property-speed" gives "Property". Any other
    // kind reads as empty, except that an ident starting "Class_" reads as the rest of its text.
    const std::string kind = ident.substr(0, ident.find('-'));
    const InterfaceProperty* row = nullptr;
    const Binding* binding = FindBinding(ident, &row);
    if (kind != "Property") {
        if (StartsWith(ident, "Class_"))
            m_Value = ident.substr(6);
        return m_Value;
    }
    if (!binding || !binding->getter)
        return m_Value;

    const std::string& type = row->type;
    // Example: for a std::string row, the getter's return type must read exactly "std::string
    // const &", or the text stays empty.
    const bool byReference = binding->getter->returnType == type + " const &";
    const bool scalar =
        type == "bool" || type == "int" || type == "unsigned" || type == "unsigned int" || type == "float";
    if (!byReference && !scalar)
        return m_Value; // strings and objects are read through references only
    const std::any value = binding->getter->ExecuteThisCall(binding->getterObject);
    if (type == "bool")
        m_Value = BoolText(value);
    else if (type == "int" || type == "unsigned" || type == "unsigned int")
        m_Value = IntegerText(value);
    else if (type == "float")
        m_Value = FloatText(value);
    else if (type == "std::string") {
        if (const std::string* text = AddressAs<std::string>(value))
            m_Value = *text;
    } else if (const ExportTable::ExportClass* typeClass = ExportTable::GetSingletonInstance().GetClass(type);
               typeClass && typeClass->convertToString) {
        // Class values are turned into text by the type's converter, which gets the getter's
        // result as its one argument.
        m_Value = TextOf(typeClass->convertToString->Invoke(nullptr, std::span(&value, 1)));
    }
    return m_Value;
}

void MetaPropertyInterface::SetProperty(const std::string& ident, const std::string& value) {
    // BeforeChange runs first, even for an ident that has no binding.
    if (m_Editor)
        m_Editor->BeforeChange();
    InitializeIfNecessary();
    const InterfaceProperty* row = nullptr;
    const Binding* binding = FindBinding(ident, &row);
    if (binding && m_Node.get()) {
        // Exceptions from the setter are reported and swallowed, so the base-class update and the
        // modified flag below still happen.
        try {
            const std::string kind = ident.substr(0, ident.find('-'));
            if (kind == "Action" && binding->setter)
                binding->setter->ExecuteThisCall(binding->setterObject);
            else if (kind == "Property" && binding->setter)
                WriteProperty(*row, *binding, value);
        } catch (const std::exception& e) {
            std::cerr << "Exception setting " << ident << '\n' << e.what() << std::endl;
        } catch (...) {
            std::cerr << "Unknown exception setting " << ident << std::endl;
        }
    }
    const auto slash = ident.rfind('/');
    // The base class receives only the part of the ident after its last '/'.
    PropertyInterface::SetProperty(slash == std::string::npos ? ident : ident.substr(slash + 1), value);
    m_Modified = true;
}

void MetaPropertyInterface::WriteProperty(const InterfaceProperty& row, const Binding& binding,
                                          const std::string& value) {
    const ExportTable::ExportFunction& setter = *binding.setter;
    if (setter.argumentTypes.size() != 1)
        return;
    const std::string& argumentType = setter.argumentTypes[0];
    // An argument type containing '&' is passed as the address of a local below; those locals are
    // declared at function scope so that they outlive the Invoke at the end.
    const bool byAddress = argumentType.find('&') != std::string::npos;
    const std::string& type = row.type;

    std::any argument;
    bool boolValue = false;
    int intValue = 0;
    float floatValue = 0;
    std::string textValue;
    if (type == "bool") {
        boolValue = velk::base::NextBool(value);
        argument = byAddress ? std::any(ObjectAddress{&boolValue}) : std::any(boolValue);
    } else if (type == "unsigned" || type == "unsigned int" || type == "int") {
        intValue = velk::base::NextInt(value);
        argument = byAddress ? std::any(ObjectAddress{&intValue}) : std::any(intValue);
    } else if (type == "float") {
        floatValue = velk::base::NextFloat(value);
        argument = byAddress ? std::any(ObjectAddress{&floatValue}) : std::any(floatValue);
    } else if (type == "std::string") {
        // Text is only handed over by address; a setter that takes a string by value is left
        // uncalled.
        if (!byAddress)
            return;
        textValue = value;
        argument = ObjectAddress{&textValue};
    } else {
        // A class value: converted in place into the object the getter returns, then handed to the
        // setter so that its hook and clamp run. A setter taking a const reference is served the
        // same way; refusing it would make every vector property impossible to set from text.
        const ExportTable::ExportClass* typeClass = ExportTable::GetSingletonInstance().GetClass(type);
        if (!byAddress || !binding.getter || !typeClass || !typeClass->convertFromString)
            return;
        const std::any member = binding.getter->ExecuteThisCall(binding.getterObject);
        const std::any arguments[] = {member, std::any(value.c_str())};
        typeClass->convertFromString->Invoke(nullptr, arguments);
        argument = member;
    }
    setter.Invoke(binding.setterObject, std::span(&argument, 1));
}
