#pragma once

#include <cstddef>
#include <string>

namespace velk::base {

// Access to the process environment and the current directory. The program finds its data and
// settings files relative to the working directory, and "VELK" falls back to it when unset.
class EnvironmentVariables {
public:
    // The variable's value; when it is unset, the working directory for "VELK" and "" otherwise.
    static std::string GetVelkEnvironmentVariable(const std::string& name);

    // Sets name=value in the process environment and returns the value.
    static std::string SetVelkEnvironmentVariable(const std::string& name, const std::string& value);

    // Puts value in front of the old value (empty when unset), separated by ";", and returns the
    // whole assignment text "name=value;old".
    static std::string AppendVelkEnvironmentVariable(const std::string& name, const std::string& value);

    // The current directory, whatever its length, or "" when it cannot be read. (Paths are not
    // limited to 260 characters here: the settings files must not go to the file-system root.)
    static std::string GetWorkingDirectory();

    // Changes the current directory; false when the directory cannot be entered.
    static bool SetWorkingDirectory(const std::string& directory);
};

} // namespace velk::base
