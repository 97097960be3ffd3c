#pragma once

#include "math/Vector3.h"

#include <string>

// Text converters of the class types that properties use. They are published to the export table,
// which files them as the to-text and from-text converters of their class; property panels and
// XML files read and write such values through them.
namespace velk::graph::exporttable {

// "x,y,z", each component "%4.4g". The text lives in a buffer that the next call overwrites.
const char* ConvertToString(const velk::math::Vector3* vector);
// Splits at every "(", "," and ")" (a run of separators counts once; one at either end still
// yields an empty piece); exactly three pieces set x, y and z, anything else leaves the vector.
void ConvertFromString(velk::math::Vector3* vector, const char* text);
// Whether ConvertFromString reads the whole text as a vector: three pieces, each one finite number
// with nothing but white space around it.
bool IsVector3Text(const char* text);

const char* ConvertToString(const std::string* text);
void ConvertFromString(std::string* text, const char* value);

} // namespace velk::graph::exporttable
