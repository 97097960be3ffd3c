/*
 * Turns run-time type information into readable names. The qualified name comes from the Itanium
 * ABI demangler and falls back to the raw type_info name. The unqualified name cuts that result
 * after its last top-level "::". PtrNameToTypeName works on a given spelling alone and strips
 * keywords and pointer marks character by character.
 */
#include "base/TypeNames.h"

#include <cctype>
#include <cstdlib>
#include <cxxabi.h>
#include <iostream>
#include <memory>
#include <string_view>

namespace velk::base {

namespace {

constexpr std::string_view ClassKeyword = "class ";
constexpr std::string_view StructKeyword = "struct ";
constexpr std::string_view SpacedStar = " *";

bool IsIdentifierCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// Whether text at position starts with word, and word is not the tail of a longer identifier
// (so the "class " of "velk::Superclass *" stays).
bool StartsWordAt(std::string_view text, std::size_t position, std::string_view word) {
    return text.substr(position).starts_with(word) && (position == 0 || !IsIdentifierCharacter(text[position - 1]));
}

} // namespace

std::string GetQualifiedTypeName(const std::type_info& type) {
    int status = 0;
    // The demangler returns a malloc'ed buffer, which the unique_ptr frees with std::free; a
    // nonzero status or null result falls back to type.name().
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

std::string GetUnqualifiedTypeName(const std::type_info& type) {
    const std::string name = GetQualifiedTypeName(type);
    std::size_t start = 0;
    int templateDepth = 0;
    // templateDepth keeps the "::" inside template arguments from counting; the loop stops one
    // short so that name[i + 1] stays in range.
    for (std::size_t i = 0; i + 1 < name.size(); ++i) {
        if (name[i] == '<') {
            ++templateDepth;
        } else if (name[i] == '>') {
            --templateDepth;
        } else if (templateDepth == 0 && name[i] == ':' && name[i + 1] == ':') {
            start = i + 2;
        }
    }
    return name.substr(start);
}

std::string PtrNameToTypeName(const char* text) {
    if (text == nullptr) {
        std::cerr << "velk::base::PtrNameToTypeName: Invalid type pointer." << std::endl;
        return "invalid type";
    }
    const std::string_view input(text);
    std::string result;
    result.reserve(input.size());
    for (std::size_t i = 0; i < input.size();) {
        // The keyword is stripped only at a word start, not inside a name such as "Superclass ".
        if (StartsWordAt(input, i, ClassKeyword)) {
            i += ClassKeyword.size();
        } else if (StartsWordAt(input, i, StructKeyword)) {
            i += StructKeyword.size();
        } else if (input.substr(i).starts_with(SpacedStar)) {
            i += SpacedStar.size();
        } else if (input[i] == '*') {
            ++i;
        } else {
            result += input[i++];
        }
    }
    return result;
}

} // namespace velk::base
