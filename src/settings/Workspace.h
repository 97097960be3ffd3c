#pragma once

#include "base/Result.h"

#include <filesystem>
#include <string>
#include <vector>

// The user's workspace: the one folder the program's files are relative to ("NephoraOptions.bin",
// "perspective.txt", "sky.xml", "view.xml", "camera.xml", the shader options, "recent.txt",
// "Cloud Presets", "Saved Skies"). The program makes it its current directory.
namespace nephora::settings {

// $XDG_DATA_HOME/nephora, or ~/.local/share/nephora when XDG_DATA_HOME is unset or not absolute.
std::filesystem::path DefaultWorkspace();

// Creates the workspace when it is missing and seeds it: "Cloud Presets" copied from the installed
// data (presets the user already has are kept), and an empty "Saved Skies". Then makes it the
// current directory. A failure names the folder and why.
velk::base::Result EnterWorkspace(const std::filesystem::path& workspace, const std::filesystem::path& dataDirectory);

// The documents opened or saved last, newest first, one path a line: "recent.txt".
constexpr const char* RecentDocumentsFileName = "recent.txt";
constexpr std::size_t MaximumRecentDocuments = 8;

// The paths of the file, at most MaximumRecentDocuments; a missing file is an empty list, and
// empty or overlong lines (damage, not paths) are passed over.
std::vector<std::string> ReadRecentDocuments(const std::string& path);
// Writes the list whole or not at all.
velk::base::Result WriteRecentDocuments(const std::string& path, const std::vector<std::string>& documents);

} // namespace nephora::settings
