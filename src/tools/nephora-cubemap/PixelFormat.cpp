/*
 * Maps format names to values through one shared table, and converts float channels to the stored
 * 8-bit or half-float values and back, so Quantise can show what a written texel will read as.
 */
#include "PixelFormat.h"

#include "base/FloatToInteger.h"

#include <Imath/half.h>

#include <array>
#include <cctype>
#include <cmath>

namespace nephora::cubemap {

namespace {

// The one list that both ParsePixelFormat and PixelFormatName search; a format missing from it is
// parsed from no name and named by an empty string.
constexpr std::array<std::pair<PixelFormat, const char*>, 4> Names = {{{PixelFormat::DXT1, "DXT1"},
                                                                       {PixelFormat::DXT5, "DXT5"},
                                                                       {PixelFormat::A8B8G8R8, "A8B8G8R8"},
                                                                       {PixelFormat::A16B16G16R16F, "A16B16G16R16F"}}};

bool SameIgnoringCase(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    // Both strings must end together, so "dxt" does not match "DXT1", and "DXT15" does not match
    // it either.
    return i == a.size() && b[i] == '\0';
}

} // namespace

std::optional<PixelFormat> ParsePixelFormat(const std::string& name) {
    for (const auto& [format, formatName] : Names)
        if (SameIgnoringCase(name, formatName))
            return format;
    return std::nullopt;
}

const char* PixelFormatName(PixelFormat format) {
    for (const auto& [known, name] : Names)
        if (known == format)
            return name;
    return "";
}

std::uint8_t ToUnorm8(float value) {
    // Example: 0.5 becomes 127.5 and rounds to 128; 1.2 becomes 306 and clamps to 255.
    return static_cast<std::uint8_t>(velk::base::TruncatedWithin(std::round(value * 255.0f), 0, 255));
}

std::uint16_t ToHalf(float value) { return Imath::half(value).bits(); }

float FromHalf(std::uint16_t bits) {
    Imath::half half;
    half.setBits(bits);
    return static_cast<float>(half);
}

Colour Quantise(const Colour& colour, PixelFormat format) {
    if (format == PixelFormat::A16B16G16R16F) {
        const auto q = [](float v) { return FromHalf(ToHalf(v)); };
        return {q(colour.r), q(colour.g), q(colour.b), q(colour.a)};
    }
    // DXT1, DXT5 and A8B8G8R8 all take this 8-bit path, so 0.5 reads back as 128 / 255.
    const auto q = [](float v) { return static_cast<float>(ToUnorm8(v)) / 255.0f; };
    return {q(colour.r), q(colour.g), q(colour.b), q(colour.a)};
}

} // namespace nephora::cubemap
