#pragma once

#include "base/Result.h"

#include <CLI/CLI.hpp>

#include <stdexcept>
#include <string>
#include <vector>

// The subcommands of nephora-cli. Each Add...Command registers its subcommand and the callback
// that runs it; a command reports a user error by throwing UsageError (one line on standard
// error, exit status 2).
namespace nephora::cli {

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A failed load or save is a user error whose one line is the result's message.
inline void ThrowOnFailure(const velk::base::Result& result) {
    if (!result)
        throw UsageError(result.Message());
}

// The program's own command line as main received it: the time-lapse starts copies of the program
// with it.
void SetCommandLine(int argc, char** argv);
const std::vector<std::string>& GetCommandLine();

void AddReflectCommand(CLI::App& app);
void AddDemoCommand(CLI::App& app);
void AddCloudCommand(CLI::App& app);
void AddSkyCommand(CLI::App& app);
void AddPropsCommand(CLI::App& app);
void AddCameraCommand(CLI::App& app);
// `sky new`, registered by AddSkyCommand.
void AddSkyNewCommand(CLI::App& sky);
// Only in builds with the rendering layer (NEPHORA_WITH_RENDER).
void AddRenderCommand(CLI::App& app);
void AddExportCommand(CLI::App& app);
void AddViewCommand(CLI::App& app);
// `export timelapse`, registered by AddExportCommand.
void AddTimelapseCommand(CLI::App& exportCommand);

} // namespace nephora::cli
