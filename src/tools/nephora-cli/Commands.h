#pragma once

#include "base/Result.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

// The subcommands of nephora-cli. Each Add...Command registers its subcommand and the callback
// that runs it; a command reports a failure by throwing a CommandError, which main prints as one
// line on standard error before it exits with the error's status.
namespace nephora::cli {

// The exit statuses, as --help and the README list them. They mean what nephora-cubemap's mean
// (its 3, faces refused, is its own).
enum class ExitStatus : int {
    Done = 0,
    CouldNotStart = 1, // the 3D view (e.g. without an X display), or a program the work needs
    Refused = 2,       // the command line, a value or an input file
    WriteFailed = 4,   // an output file could not be written
};

// The exit status of a program this one runs (nephora-cubemap, or a copy of itself for a
// time-lapse) as this program's: 1, 2 and 4 mean the same in each; anything else (the assembler's
// 3, faces refused, or 128 + a signal's number) is work that could not be done, 1.
inline ExitStatus ExitStatusOfProgram(int status) {
    for (const ExitStatus same : {ExitStatus::CouldNotStart, ExitStatus::Refused, ExitStatus::WriteFailed})
        if (status == static_cast<int>(same))
            return same;
    return ExitStatus::CouldNotStart;
}

// A command's failure: its one line of error and the status the program ends with.
class CommandError : public std::runtime_error {
public:
    CommandError(ExitStatus status, const std::string& message) : std::runtime_error(message), m_Status(status) {}
    ExitStatus GetStatus() const { return m_Status; }

private:
    ExitStatus m_Status;
};

// The user's command line, a value or an input file refused.
struct UsageError : CommandError {
    explicit UsageError(const std::string& message) : CommandError(ExitStatus::Refused, message) {}
};

// A failed load, save or export ends the command with the result's message as its one line: a
// refused input unless the caller says otherwise (a save: ExitStatus::WriteFailed).
inline void ThrowOnFailure(const velk::base::Result& result, ExitStatus status = ExitStatus::Refused) {
    if (!result)
        throw CommandError(status, result.Message());
}

// The program's own command line as main received it: the time-lapse starts copies of the program
// with it.
void SetCommandLine(int argc, char** argv);
const std::vector<std::string>& GetCommandLine();

// Seconds of the steady clock from start until now, for the times the commands report.
inline double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void AddReflectCommand(CLI::App& app);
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
