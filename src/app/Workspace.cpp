/*
 * Finds and prepares the folder where the program keeps the user's files. EnterWorkspace first
 * creates "Saved Skies", then copies the shipped cloud presets, then makes the workspace the
 * current directory. The first step that fails is returned with its path, and the later steps do
 * not run.
 */
#include "app/Workspace.h"

#include <cstdlib>
#include <system_error>

namespace nephora::app {

using velk::base::Result;

std::filesystem::path DefaultWorkspace() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored. Without HOME, the folder is placed under the current
    // directory.
    if (dataHome && std::filesystem::path(dataHome).is_absolute())
        return std::filesystem::path(dataHome) / "nephora";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : ".") / ".local" / "share" / "nephora";
}

Result EnterWorkspace(const std::filesystem::path& workspace, const std::filesystem::path& dataDirectory) {
    std::error_code error;
    // This also creates the workspace itself. A folder that already exists is no error.
    std::filesystem::create_directories(workspace / "Saved Skies", error);
    if (error)
        return Result::Failure(workspace.string(), error.message());
    const std::filesystem::path presets = dataDirectory / "Cloud Presets";
    if (std::filesystem::is_directory(presets, error)) {
        // skip_existing keeps preset files already in the workspace, including ones the user has
        // edited, so a repeat entry never overwrites them.
        std::filesystem::copy(presets, workspace / "Cloud Presets",
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing,
                              error);
        if (error)
            return Result::Failure((workspace / "Cloud Presets").string(), error.message());
    }
    std::filesystem::current_path(workspace, error);
    if (error)
        return Result::Failure(workspace.string(), error.message());
    return {};
}

} // namespace nephora::app
