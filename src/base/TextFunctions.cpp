/*
 * Splits, scans and converts the text that the reflection layer passes around. Two kinds of number
 * reading sit side by side. The Next* functions scan for a run of number characters and give 0
 * when none converts. The Whole* functions accept the text only when all of it is one in-range
 * number. The path helpers treat "/" and "\\" alike as folder separators.
 */
#include "base/TextFunctions.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

namespace velk::base {

namespace {

// The characters a number run is made of (see the number extraction in TextFunctions.h).
constexpr const char* NumberCharacters = "0123456789.-e";
constexpr const char* WhiteSpace = " \t\n\v\f\r";

std::string::size_type FindDelimiter(const std::string& text, const std::string& delimiter) {
    // An empty delimiter would match at 0 and make extraction loops stand still.
    return delimiter.empty() ? std::string::npos : text.find(delimiter);
}

// Start and end of the first white-space-separated word; an empty range at the end when none.
std::pair<std::size_t, std::size_t> FirstWordOf(const std::string& text) {
    const auto start = text.find_first_not_of(WhiteSpace);
    if (start == std::string::npos) {
        return {text.size(), text.size()};
    }
    // find_first_of gives npos when the word runs to the end; min turns that into text.size().
    return {start, std::min(text.find_first_of(WhiteSpace, start), text.size())};
}

// The run also takes a "+" right after an "e": streams write a float of 1e6 or more as "1e+06",
// which must not read back as 1.
std::string NumberRunOf(const std::string& text) {
    // Example: "x = -3.5e+06 m" starts at '-', takes "-3.5e+06" and stops at the blank.
    const auto start = text.find_first_of(NumberCharacters);
    if (start == std::string::npos) {
        return {};
    }
    auto end = start;
    const auto isNumberCharacter = [&](std::size_t i) {
        // strchr also matches a string's terminating '\0', so an embedded null would otherwise
        // count as a number character.
        return (text[i] != '\0' && std::strchr(NumberCharacters, text[i]) != nullptr) ||
               (text[i] == '+' && i > start && text[i - 1] == 'e');
    };
    while (end < text.size() && isNumberCharacter(end))
        ++end;
    return text.substr(start, end - start);
}

// Whether the strto* functions could read the whole text as one number: they skip white space
// in front of it, which a whole number may not have.
bool MayBeWholeNumber(const std::string& text) {
    return !text.empty() && !std::isspace(static_cast<unsigned char>(text.front()));
}

// strto* leave end at the first character they did not use; the whole text was read only when that
// is its terminating null.
bool EndsAt(const std::string& text, const char* end) { return end == text.c_str() + text.size(); }

} // namespace

bool GetDelimited(const std::string& text, std::string& before, std::string& after, char delimiter) {
    return GetDelimited(text, before, after, std::string(1, delimiter));
}

bool GetDelimited(const std::string& text, std::string& before, std::string& after, const std::string& delimiter) {
    if (text.empty()) {
        before.clear();
        after.clear();
        return false;
    }
    const auto at = FindDelimiter(text, delimiter);
    if (at == std::string::npos) {
        before = text;
        after.clear();
        return true;
    }
    // Copy before assigning: text may be the same object as before or after.
    std::string head = text.substr(0, at);
    after = text.substr(at + delimiter.size());
    before = std::move(head);
    return true;
}

std::string ExtractDelimited(std::string& text, char delimiter) {
    return ExtractDelimited(text, std::string(1, delimiter), false);
}

std::string ExtractDelimited(std::string& text, const std::string& delimiter) {
    return ExtractDelimited(text, delimiter, false);
}

std::string ExtractDelimited(std::string& text, const std::string& delimiter, bool keepDelimiter) {
    const auto at = FindDelimiter(text, delimiter);
    if (at == std::string::npos) {
        // A moved-from string has an unspecified value, so it is cleared explicitly.
        std::string whole = std::move(text);
        text.clear();
        return whole;
    }
    std::string head = text.substr(0, at);
    // Example: text "a,b" with "," and keepDelimiter gives "a" and leaves ",b"; without it, "b".
    text.erase(0, keepDelimiter ? at : at + delimiter.size());
    return head;
}

std::string NextName(const std::string& text) {
    const auto [start, end] = FirstWordOf(text);
    return text.substr(start, end - start);
}

std::string ExtractNextName(std::string& text) {
    const auto [start, end] = FirstWordOf(text);
    std::string name = text.substr(start, end - start);
    const auto rest = text.find_first_not_of(WhiteSpace, end);
    // Erases up to the next word, so the blanks behind the name go too; with no further word the
    // text becomes empty.
    text.erase(0, rest == std::string::npos ? text.size() : rest);
    return name;
}

int NextInt(const std::string& text) {
    const std::string run = NumberRunOf(text);
    const long value = std::strtol(run.c_str(), nullptr, 10);
    // The clamp only matters where long is wider than int: "99999999999" gives INT_MAX.
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

float NextFloat(const std::string& text) {
    const std::string run = NumberRunOf(text);
    const double value = std::strtod(run.c_str(), nullptr);
    // Beyond the float range the conversion would be undefined; give the infinity strtof gives.
    constexpr double largest = std::numeric_limits<float>::max();
    // Example: "1e39" reads as a double above the float maximum and gives +infinity.
    if (value > largest || value < -largest) {
        return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}

std::optional<int> WholeInt(const std::string& text) {
    if (!MayBeWholeNumber(text))
        return std::nullopt;
    char* end = nullptr;
    // strtoll sets errno only on failure, so a stale ERANGE must be cleared first.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // Example: "12x" leaves end at 'x' and gives nothing; "3000000000" fits long long but not int.
    if (!EndsAt(text, end) || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return std::nullopt;
    return static_cast<int>(value);
}

std::optional<unsigned> WholeUnsigned(const std::string& text) {
    // strtoull would take "-1" for the largest value.
    if (!MayBeWholeNumber(text) || text.front() == '-')
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (!EndsAt(text, end) || errno == ERANGE || value > UINT_MAX)
        return std::nullopt;
    return static_cast<unsigned>(value);
}

std::optional<float> WholeFloat(const std::string& text) {
    if (!MayBeWholeNumber(text))
        return std::nullopt;
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    // isfinite rejects "inf", "nan" and values that overflow float.
    if (!EndsAt(text, end) || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool NextBool(const std::string& text) {
    // The "true" test runs first, so text holding both words gives true.
    if (text.find("true") != std::string::npos) {
        return true;
    }
    if (text.find("false") != std::string::npos) {
        return false;
    }
    return NextInt(text) != 0;
}

std::string stringof(int value) {
    // 16 bytes hold any 32-bit int in "%d": at most 11 characters plus the null.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    return buffer;
}

std::string stringof(float value) {
    char buffer[32];
    // "%g" keeps six significant digits: 1000000 gives "1e+06", which NumberRunOf reads back
    // whole.
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
    return buffer;
}

// With no separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is kept.
std::string FileNameOf(const std::string& path) { return path.substr(path.find_last_of("/\\") + 1); }

std::string FileNameExtension(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of("/\\");
    // A dot before the last separator belongs to a folder name, not to the file.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return path.substr(dot);
}

std::string LowerCaseExtension(const std::string& path) { return LowerCase(FileNameExtension(path)); }

std::string ReplaceExtension(const std::string& path, const std::string& extension) {
    // Example: "sky.tga" loses ".tga" (size 4) and gains "_sun.json".
    return path.substr(0, path.size() - FileNameExtension(path).size()) + extension;
}

std::string LowerCase(std::string text) {
    // Only 'A' to 'Z' change; bytes of other encodings stay as they are.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string LastNonEmptyLine(const std::string& text) {
    // Only blanks, '\r' and '\n' count as empty, so a line holding just a tab is kept.
    const std::size_t end = text.find_last_not_of(" \r\n");
    if (end == std::string::npos)
        return {};
    // Example: "a\nerror: x\n\n" has end at 'x' and newline at 1, so it gives "error: x".
    const std::size_t newline = text.find_last_of('\n', end);
    const std::size_t start = newline == std::string::npos ? 0 : newline + 1;
    return text.substr(start, end + 1 - start);
}

} // namespace velk::base
