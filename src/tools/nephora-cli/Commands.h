#pragma once

#include <CLI/CLI.hpp>

#include <stdexcept>
#include <string>

// The subcommands of nephora-cli. Each Add...Command registers its subcommand and the callback
// that runs it; a command reports a user error by throwing UsageError (one line on standard
// error, exit status 2).
namespace nephora::cli {

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void AddReflectCommand(CLI::App& app);
void AddDemoCommand(CLI::App& app);
void AddCloudCommand(CLI::App& app);
void AddSkyCommand(CLI::App& app);
void AddPropsCommand(CLI::App& app);
// Only in builds with the rendering layer (NEPHORA_WITH_RENDER).
void AddRenderCommand(CLI::App& app);
void AddExportCommand(CLI::App& app);

} // namespace nephora::cli
