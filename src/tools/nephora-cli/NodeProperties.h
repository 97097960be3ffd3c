#pragma once

#include <string>

class MetaPropertyInterface;

namespace nephora::cli {

// Sets one "Name=Value" on the node bound to the panel, through the same path as the property
// panel (the setter's hook and conversion apply). Every command that sets properties comes here,
// so one rule holds for all: the whole value must be a value of the property's type (an int, an
// unsigned int up to 4294967295, a finite float, true/false/1/0, an enumeration's name, any
// string, a vector "x,y,z") and, when the property is ranged, lie within its range. Anything
// else, an unknown or read-only name among it, is a UsageError and leaves the node unchanged.
void AssignProperty(MetaPropertyInterface& panel, const std::string& assignment);

} // namespace nephora::cli
