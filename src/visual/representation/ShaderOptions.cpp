#include "visual/representation/ShaderOptions.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <system_error>

namespace velk::visual::representation {

namespace {

// Writes all bytes to a new file and forces them to the disk before the caller renames it: after
// a crash the old file or the complete new one is there, never a part of it.
bool WriteFileDurably(const std::string& path, const std::string& bytes, std::string& error) {
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0) {
        error = std::strerror(errno);
        return false;
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(file, bytes.data() + written, bytes.size() - written);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            error = std::strerror(errno);
            ::close(file);
            return false;
        }
        written += static_cast<std::size_t>(count);
    }
    if (::fsync(file) != 0) {
        error = std::strerror(errno);
        ::close(file);
        return false;
    }
    if (::close(file) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace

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
    std::ifstream stored(m_FilePath, std::ios::binary);
    if (!stored)
        return false;
    // The file is a hundred bytes or so: read with a bound, so that a huge file or an endless
    // stream is refused (nothing taken from it) after a bounded read.
    std::string bytes(LargestFileBytes + 1, '\0');
    stored.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(stored.gcount()));
    if (bytes.size() > LargestFileBytes)
        return false;
    std::istringstream file(bytes);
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

    const std::string temporary = m_FilePath + ".tmp";
    std::string error;
    if (!WriteFileDurably(temporary, text.str(), error)) {
        std::cerr << "Cannot write the shader options to " << temporary << ": " << error << '\n';
        std::remove(temporary.c_str());
        return false;
    }
    std::error_code renameError;
    std::filesystem::rename(temporary, m_FilePath, renameError);
    if (renameError) {
        std::cerr << "Cannot replace " << m_FilePath << ": " << renameError.message() << '\n';
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace velk::visual::representation
