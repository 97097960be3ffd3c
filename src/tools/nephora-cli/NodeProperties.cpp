#include "NodeProperties.h"

#include "Commands.h"

#include "ui/MetaPropertyInterface.h"

#include <cmath>
#include <cstdlib>
#include <functional>

namespace nephora::cli {

namespace {

// Whether the text is wholly a value of the type (the panel reads what it can of any text).
bool IsValueOfType(const std::string& type, const std::string& text) {
    if (text.empty())
        return type == "std::string";
    char* end = nullptr;
    if (type == "bool") {
        if (text == "true" || text == "false")
            return true;
        std::strtol(text.c_str(), &end, 10);
        return *end == '\0';
    }
    if (type == "int" || type == "unsigned" || type == "unsigned int") {
        const long long value = std::strtoll(text.c_str(), &end, 10);
        return *end == '\0' && value >= (type == "int" ? INT32_MIN : 0) && value <= INT32_MAX;
    }
    if (type == "float") {
        const float value = std::strtof(text.c_str(), &end);
        return *end == '\0' && std::isfinite(value);
    }
    return true; // class values: their own converters read them
}

} // namespace

void AssignProperty(MetaPropertyInterface& panel, const std::string& assignment, ValueText valueText) {
    const auto equals = assignment.find('=');
    if (equals == std::string::npos || equals == 0)
        throw UsageError("expected NAME=VALUE, not '" + assignment + "'");
    const std::string name = assignment.substr(0, equals);
    const std::string value = assignment.substr(equals + 1);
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
    if (valueText == ValueText::Strict && !IsValueOfType(found->type, value))
        throw UsageError("bad value for " + name + " (" + found->type + "): '" + value + "'");
    panel.SetProperty("Property-" + name, value);
}

} // namespace nephora::cli
