/*
 * Converts Vector3 and std::string values to and from text and registers the converters with the
 * export table at static initialisation. Both to-text overloads return a pointer into one shared
 * static string, so a result must be copied before the next conversion of either type.
 */
#include "graph/exporttable/Converters.h"

#include "graph/exporttable/Publication.h"

#include "base/TextFunctions.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace velk::graph::exporttable {

namespace {

std::string& SharedBuffer() {
    static std::string buffer;
    return buffer;
}

// Strips spaces, tabs and line ends at both ends; text made only of them yields an empty string.
// Padded output such as "   1" therefore reads back.
std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The pieces of a vector's text (see ConvertFromString).
std::vector<std::string> VectorPieces(const char* text) {
    // Starts with one empty piece and opens a new piece only at the first separator of a run:
    // "1,,2,3" gives three pieces, while "(1,2,3)" gives five, with an empty piece at each end.
    std::vector<std::string> pieces(1);
    bool inSeparators = false;
    for (const char* c = text; *c; ++c) {
        const bool separator = *c == '(' || *c == ',' || *c == ')';
        if (separator && !inSeparators)
            pieces.emplace_back();
        else if (!separator)
            pieces.back() += *c;
        inSeparators = separator;
    }
    return pieces;
}

} // namespace

const char* ConvertToString(const velk::math::Vector3* vector) {
    char text[128];
    // Width 4 with 4 significant digits: (1, 3.14159, 0) becomes "   1,3.142,   0".
    std::snprintf(text, sizeof text, "%4.4g,%4.4g,%4.4g", vector->x, vector->y, vector->z);
    return (SharedBuffer() = text).c_str();
}

void ConvertFromString(velk::math::Vector3* vector, const char* text) {
    const std::vector<std::string> pieces = VectorPieces(text);
    if (pieces.size() != 3)
        return;
    float* components[] = {&vector->x, &vector->y, &vector->z};
    // Without an end pointer, strtof reads a leading number and ignores the rest: "2abc" gives 2,
    // and a piece with no number gives 0.
    for (int i = 0; i < 3; ++i)
        *components[i] = std::strtof(Trim(pieces[i]).c_str(), nullptr); // beyond the float range: ±infinity
}

bool IsVector3Text(const char* text) {
    const std::vector<std::string> pieces = VectorPieces(text);
    return pieces.size() == 3 && std::all_of(pieces.begin(), pieces.end(), [](const std::string& piece) {
               return velk::base::WholeFloat(Trim(piece)).has_value();
           });
}

// The text is copied into the shared buffer, so later changes to *text do not affect the result,
// but the next conversion overwrites it.
const char* ConvertToString(const std::string* text) { return (SharedBuffer() = *text).c_str(); }

void ConvertFromString(std::string* text, const char* value) { *text = value; }

namespace {

[[maybe_unused]] const bool published = [] {
    using velk::math::Vector3;
    // Each cast picks one overload, so each name is published twice with different signatures.
    PublishFreeFunction("velk::graph::exporttable::ConvertToString",
                        static_cast<const char* (*)(const Vector3*)>(&ConvertToString));
    PublishFreeFunction("velk::graph::exporttable::ConvertFromString",
                        static_cast<void (*)(Vector3*, const char*)>(&ConvertFromString));
    PublishFreeFunction("velk::graph::exporttable::ConvertToString",
                        static_cast<const char* (*)(const std::string*)>(&ConvertToString));
    PublishFreeFunction("velk::graph::exporttable::ConvertFromString",
                        static_cast<void (*)(std::string*, const char*)>(&ConvertFromString));
    return true;
}();

} // namespace
} // namespace velk::graph::exporttable
