#include "NodeProperties.h"

#include "Commands.h"

#include "base/TextFunctions.h"
#include "graph/exporttable/Converters.h"
#include "ui/MetaPropertyInterface.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

namespace nephora::cli {

namespace {

using velk::base::stringof;
using velk::base::WholeFloat;
using velk::base::WholeInt;
using velk::base::WholeUnsigned;

// A float's text that the panel reads back as the same float: nine significant digits.
std::string ExactFloatText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// A bound of an integer row as the row writes it, "%d": an unsigned bound above INT_MAX is the
// negative number of the same bits.
std::optional<long long> IntegerBound(const std::string& text, bool isUnsigned) {
    const std::optional<int> bits = WholeInt(text);
    if (!bits)
        return std::nullopt;
    return isUnsigned ? static_cast<long long>(static_cast<unsigned>(*bits)) : *bits;
}

// The value of the user's text for the row, written as the panel reads it exactly. Text that is
// not wholly a value of the row's type, or a value outside the row's range, is a UsageError.
std::string PanelText(const InterfaceProperty& row, const std::string& name, const std::string& text) {
    const auto bad = [&] { return UsageError("bad value for " + name + " (" + row.type + "): '" + text + "'"); };
    const auto outOfRange = [&](const std::string& minimum, const std::string& maximum) {
        return UsageError(name + "=" + text + " is out of its range " + minimum + " .. " + maximum);
    };
    if (row.type == "int" || row.type == "unsigned int") {
        const bool isUnsigned = row.type == "unsigned int";
        std::optional<long long> value;
        if (isUnsigned) {
            if (const auto natural = WholeUnsigned(text))
                value = *natural;
        } else if (const auto integer = WholeInt(text)) {
            value = *integer;
        }
        if (!value)
            throw bad();
        const auto minimum = IntegerBound(row.minimum, isUnsigned), maximum = IntegerBound(row.maximum, isUnsigned);
        if (row.ranged && minimum && maximum && (*value < *minimum || *value > *maximum))
            throw outOfRange(std::to_string(*minimum), std::to_string(*maximum));
        // Integers travel as "%d", an unsigned value above INT_MAX as the int of the same bits.
        return stringof(static_cast<int>(*value));
    }
    if (row.type == "float") {
        const std::optional<float> value = WholeFloat(text);
        if (!value)
            throw bad();
        // The bounds are written with six significant digits ("%g", π as 3.14159), as files
        // write values: the value is compared as it would be written.
        const auto minimum = WholeFloat(row.minimum), maximum = WholeFloat(row.maximum);
        const float written = WholeFloat(stringof(*value)).value_or(*value);
        if (row.ranged && minimum && maximum && (written < *minimum || written > *maximum))
            throw outOfRange(row.minimum, row.maximum);
        return ExactFloatText(*value);
    }
    if (row.type == "bool") {
        if (text == "true" || text == "1")
            return "1";
        if (text == "false" || text == "0")
            return "0";
        throw bad();
    }
    if (row.type == "std::string")
        return text;
    if (!row.choices.empty()) { // an enumeration, set by the name of its value
        if (std::find(row.choices.begin(), row.choices.end(), text) == row.choices.end())
            throw bad();
        return text;
    }
    if (row.type == "velk::math::Vector3") {
        if (!velk::graph::exporttable::IsVector3Text(text.c_str()))
            throw bad();
        return text;
    }
    throw UsageError("property " + name + " of type " + row.type + " cannot be set from the command line");
}

} // namespace

void AssignProperty(MetaPropertyInterface& panel, const std::string& assignment) {
    const auto equals = assignment.find('=');
    if (equals == std::string::npos || equals == 0)
        throw UsageError("expected NAME=VALUE, not '" + assignment + "'");
    const std::string name = assignment.substr(0, equals);
    panel.InitializeIfNecessary();
    const InterfaceProperty* found = nullptr;
    const std::function<void(const std::vector<PropertyInterface::Row>&)> find =
        [&](const std::vector<PropertyInterface::Row>& rows) {
            for (const auto& row : rows) {
                if (row->ident == "Property-" + name)
                    found = row.get();
                find(row->children);
            }
        };
    find(panel.GetProperties());
    if (!found)
        throw UsageError("unknown property: " + name);
    if (found->readOnly)
        throw UsageError("read-only property: " + name);
    panel.SetProperty("Property-" + name, PanelText(*found, name, assignment.substr(equals + 1)));
}

} // namespace nephora::cli
