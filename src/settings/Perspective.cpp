/*
 * Checks the docking library's layout text before it is applied. CheckPerspective splits the text
 * at unescaped '|', requires the "layout2" header, and hands each later part to CheckDockSize or
 * CheckPane. Those split it further at unescaped ',' or ';' and test each number against a range
 * for its key. The first failure stops the check and its reason is returned. ReadPerspective reads
 * the file with a length bound, runs the check, and only then hands the text out.
 */
#include "settings/Perspective.h"

#include "base/Files.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

using velk::base::Result;

namespace nephora::settings {

namespace {

// A side of the largest window the windowing system makes, and the positions of floating panes on
// a desktop of screens around the first.
constexpr long long LargestSize = 32767;
constexpr long long FarthestPosition = 32767;
// Layers, rows and positions of docked panes count panes; the program has a dozen.
constexpr long long LargestIndex = 1000;
// The library's proportions start at 100000 per pane and are shared out as panes are resized.
constexpr long long LargestProportion = 100000000;
// Counts every part after splitting at '|': the header, dock sizes and empty parts are all counted
// against it.
constexpr std::size_t MaximumPanes = 256;
// The program's layouts take a few kilobytes.
constexpr std::size_t MaximumPerspectiveLength = 64 * 1024;

// The path is left empty here; ReadPerspective puts the file's path in its place.
Result Refused(const std::string& reason) { return Result::Failure("", reason); }

// Splits at the delimiter where it is not escaped by a backslash.
std::vector<std::string_view> SplitUnescaped(std::string_view text, char delimiter) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\') {
            // The escaped character is stepped over, so an escaped delimiter never splits, and the
            // backslash stays in the part. A backslash at the very end steps i past the end, and
            // the loop condition then stops.
            ++i; // the escaped character
        } else if (text[i] == delimiter) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    // The last part runs to the end of the text. A text ending in the delimiter gives a final
    // empty part, and an empty text gives one empty part, so the result is never empty.
    parts.push_back(text.substr(std::min(start, text.size())));
    return parts;
}

// The library trims spaces around keys and values.
std::string_view Trimmed(std::string_view text) {
    // A text of nothing but spaces trims to an empty view.
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool IsNumberWithin(std::string_view text, long long lowest, long long highest) {
    text = Trimmed(text);
    long long value = 0;
    // from_chars takes no leading spaces or '+', hence the trim first. For the range 0 to 1000, "
    // 12 " passes, while "12px" fails because end stops at 'p'. A value that overflows long long
    // fails on its error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty() && value >= lowest &&
           value <= highest;
}

struct NumberKey {
    std::string_view key;
    long long lowest;
    long long highest;
};

constexpr std::array<NumberKey, 16> PaneNumbers{{
    {"state", 0, UINT32_MAX},
    {"dir", 0, 5}, // none, top, right, bottom, left, centre
    {"layer", 0, LargestIndex},
    {"row", 0, LargestIndex},
    {"pos", 0, LargestIndex},
    {"prop", 0, LargestProportion},
    {"bestw", -1, LargestSize},
    {"besth", -1, LargestSize},
    {"minw", -1, LargestSize},
    {"minh", -1, LargestSize},
    {"maxw", -1, LargestSize},
    {"maxh", -1, LargestSize},
    {"floatx", -FarthestPosition, FarthestPosition},
    {"floaty", -FarthestPosition, FarthestPosition},
    {"floatw", -1, LargestSize},
    {"floath", -1, LargestSize},
}};

Result CheckPane(std::string_view pane) {
    for (const std::string_view field : SplitUnescaped(pane, ';')) {
        const std::size_t equals = field.find('=');
        const std::string_view key = Trimmed(field.substr(0, equals));
        // A field of only spaces, such as the one after a trailing ';', is skipped. An empty key
        // that has an '=' goes on and is refused as unknown.
        if (key.empty() && equals == std::string_view::npos)
            continue; // the library skips empty fields
        if (equals == std::string_view::npos)
            return Refused("a pane's field \"" + std::string(key.substr(0, 40)) + "\" has no value");
        // Names and captions are free text and are not checked.
        if (key == "name" || key == "caption")
            continue;
        // The value is left untrimmed here; IsNumberWithin trims it.
        const std::string_view value = field.substr(equals + 1);
        bool known = false;
        for (const NumberKey& number : PaneNumbers) {
            if (key != number.key)
                continue;
            known = true;
            if (!IsNumberWithin(value, number.lowest, number.highest))
                return Refused("a pane's \"" + std::string(key) + "\" is not a number from " +
                               std::to_string(number.lowest) + " to " + std::to_string(number.highest));
        }
        if (!known)
            return Refused("a pane has the unknown field \"" + std::string(key.substr(0, 40)) + "\"");
    }
    return {};
}

// "dock_size(D,L,R)=SIZE"
Result CheckDockSize(std::string_view part) {
    constexpr std::string_view Prefix = "dock_size(";
    const std::size_t close = part.find(")=");
    if (close == std::string_view::npos)
        return Refused("a dock size is not \"dock_size(side,layer,row)=size\"");
    // The part begins with "dock_size(", which holds no ')', so close is at least Prefix.size()
    // and the length cannot wrap. For example, "dock_size(5,0,0)=120" gives side "5", layer "0",
    // row "0" and size "120".
    const std::vector<std::string_view> where = SplitUnescaped(part.substr(Prefix.size(), close - Prefix.size()), ',');
    if (where.size() != 3 || !IsNumberWithin(where[0], 0, 5) || !IsNumberWithin(where[1], 0, LargestIndex) ||
        !IsNumberWithin(where[2], 0, LargestIndex))
        return Refused("a dock size names no side, layer and row of the window");
    if (!IsNumberWithin(part.substr(close + 2), -1, LargestSize))
        return Refused("a dock size is not a number from -1 to " + std::to_string(LargestSize));
    return {};
}

} // namespace

Result CheckPerspective(std::string_view text) {
    const std::vector<std::string_view> parts = SplitUnescaped(text, '|');
    // parts always has a first element, so front() is valid. An empty text gives one empty part
    // and is refused here.
    if (Trimmed(parts.front()) != "layout2")
        return Refused("not a layout of this version (it does not start with \"layout2|\")");
    if (parts.size() > MaximumPanes)
        return Refused("more than " + std::to_string(MaximumPanes) + " panes");
    for (std::size_t i = 1; i < parts.size(); ++i) {
        // Empty parts, such as the one after a trailing '|', are skipped.
        const std::string_view part = Trimmed(parts[i]);
        if (part.empty())
            continue;
        const Result checked = part.starts_with("dock_size(") ? CheckDockSize(part) : CheckPane(part);
        if (!checked)
            return checked;
    }
    return {};
}

Result ReadPerspective(const std::string& path, std::string& layout) {
    layout.clear();
    // The read is bounded, so an oversized file is never held whole in memory.
    velk::base::BoundedRead file = velk::base::ReadFileBounded(path, MaximumPerspectiveLength);
    if (file.tooLong)
        return Result::Failure(path, "longer than any layout");
    // A missing file gives no bytes here, like an empty one, and is no failure.
    if (file.bytes.empty())
        return {};
    // The check's reason is kept, and the file's path is put in place of its empty one.
    if (const Result checked = CheckPerspective(file.bytes); !checked)
        return Result::Failure(path, checked.GetReason());
    // The text is moved into layout only after it passes, so a refused file leaves layout cleared.
    layout = std::move(file.bytes);
    return {};
}

} // namespace nephora::settings
