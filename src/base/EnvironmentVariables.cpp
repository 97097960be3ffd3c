/*
 * Reads and changes process environment variables and the current directory through the C library
 * and std::filesystem. Unset variables fall back to "" or, for "VELK", to the working directory.
 */
#include "base/EnvironmentVariables.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace velk::base {

namespace {

// Null means unset, which differs from a variable set to "".
const char* RawValueOf(const std::string& name) { return std::getenv(name.c_str()); }

} // namespace

std::string EnvironmentVariables::GetVelkEnvironmentVariable(const std::string& name) {
    // A set but empty "VELK" gives "" here, not the working directory.
    if (const char* value = RawValueOf(name)) {
        return value;
    }
    return name == "VELK" ? GetWorkingDirectory() : std::string();
}

std::string EnvironmentVariables::SetVelkEnvironmentVariable(const std::string& name, const std::string& value) {
    // The 1 lets setenv overwrite an existing value. Its result is not checked, and the value is
    // returned either way.
    setenv(name.c_str(), value.c_str(), 1);
    return value;
}

std::string EnvironmentVariables::AppendVelkEnvironmentVariable(const std::string& name, const std::string& value) {
    // The old value is the variable's own, without the working-directory fallback of "VELK".
    const char* old = RawValueOf(name);
    // With name "P", value "a" and old "b", the text is "a;b" and the result is "P=a;b". If "P" is
    // unset, the result is "P=a;".
    const std::string combined = value + ";" + (old ? old : "");
    setenv(name.c_str(), combined.c_str(), 1);
    return name + "=" + combined;
}

std::string EnvironmentVariables::GetWorkingDirectory() {
    std::error_code error;
    // The error_code form reports failure instead of throwing.
    const std::filesystem::path directory = std::filesystem::current_path(error);
    return error ? std::string() : directory.string();
}

bool EnvironmentVariables::SetWorkingDirectory(const std::string& directory) { return chdir(directory.c_str()) == 0; }

} // namespace velk::base
