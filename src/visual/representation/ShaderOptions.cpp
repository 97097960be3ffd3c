#include "visual/representation/ShaderOptions.h"

#include "base/Files.h"

#include <cmath>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <system_error>

namespace velk::visual::representation {

ShaderOptions::ShaderOptions(std::string name) : m_Name(std::move(name)) {
    std::error_code error;
    const std::filesystem::path directory = std::filesystem::current_path(error);
    m_FilePath = directory.string() + "/" + m_Name + ".bin";
    Load();
}

ShaderOptions::~ShaderOptions() {
    if (!m_FilePath.empty())
        Save();
}

bool ShaderOptions::Load() {
    // The file is a hundred bytes or so: a longer one is refused, nothing taken from it.
    const base::BoundedRead stored = base::ReadFileBounded(m_FilePath, LargestFileBytes);
    if (!stored.opened || stored.tooLong)
        return false;
    std::istringstream file(stored.bytes);
    // A flag is the first byte of its line; the extraction before it skips the previous line end.
    for (bool& flag : m_Flags) {
        char byte = 0;
        if (!(file >> std::ws) || !file.get(byte))
            return false;
        flag = byte != 0;
    }
    // Each number is taken only when it was read whole: a failed extraction would otherwise store 0.
    auto read = [&file](auto& value) {
        auto candidate = value;
        if (!(file >> candidate))
            return false;
        value = candidate;
        return true;
    };
    // A number that was read but that the view cannot use is not taken either (a message says so),
    // and the reading goes on: the exposure is the logarithm of the sunlight multiplier, and the
    // HDR divisor divides the sky brightness, so both must be numbers above 0.
    bool allTaken = true;
    auto readAboveZero = [&](float& value, const char* name) {
        float candidate = value;
        if (!read(candidate))
            return false;
        if (candidate > 0.0f && std::isfinite(candidate)) {
            value = candidate;
        } else {
            std::cerr << "Cannot use the " << name << " " << candidate << " of " << m_FilePath
                      << ": it must be a number above 0\n";
            allTaken = false;
        }
        return true;
    };
    if (!readAboveZero(m_SunlightMultiplier, "sunlight multiplier") || !read(m_CarriedInteger) ||
        !readAboveZero(m_HDRDivisor, "HDR divisor") || !read(m_SkyBrightness) || !read(m_CarriedFloat))
        return false;
    for (float& value : m_CarriedFloats)
        if (!read(value))
            return false;
    return allTaken;
}

bool ShaderOptions::Save() const {
    std::ostringstream text;
    for (bool flag : m_Flags)
        text << static_cast<char>(flag ? 1 : 0) << '\n';
    text << m_SunlightMultiplier << '\n' << m_CarriedInteger << '\n';
    text << m_HDRDivisor << '\n' << m_SkyBrightness << '\n' << m_CarriedFloat << '\n';
    for (float value : m_CarriedFloats)
        text << value << '\n';

    if (const base::Result saved = base::WriteBytesAtomically(m_FilePath, text.str()); !saved) {
        std::cerr << "Cannot write the shader options: " << saved.Message() << '\n';
        return false;
    }
    return true;
}

} // namespace velk::visual::representation
