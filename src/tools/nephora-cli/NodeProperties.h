#pragma once

#include <string>

class MetaPropertyInterface;

namespace nephora::cli {

// How the value's text is taken: as the property panel reads it (what can be read of it: "abc64x"
// is 64), or only when it is wholly a value of the property's type.
enum class ValueText { AsPanel, Strict };

// Sets one "Name=Value" on the node bound to the panel, through the same path as the property
// panel (the setter's range, hook and conversion apply). An unknown or read-only name, or with
// ValueText::Strict text that is not a value of the property's type, is a UsageError and leaves
// the node unchanged.
void AssignProperty(MetaPropertyInterface& panel, const std::string& assignment, ValueText valueText);

} // namespace nephora::cli
