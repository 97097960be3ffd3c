/*
 * Finds the workspace, prepares it, and keeps its list of recent documents. EnterWorkspace must
 * run before files are opened by relative name, since it ends by making the workspace the current
 * directory. Each of its steps stops at the first filesystem error and reports the folder
 * concerned. The recent list is read with a length bound and written whole through the base file
 * helpers.
 */
#include "settings/Workspace.h"

#include "base/Files.h"

#include <cstdlib>
#include <system_error>

namespace nephora::settings {

using velk::base::Result;

std::filesystem::path DefaultWorkspace() {
    // A relative XDG_DATA_HOME is ignored. Without HOME, the path is taken from the current
    // directory.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && std::filesystem::path(dataHome).is_absolute())
        return std::filesystem::path(dataHome) / "nephora";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : ".") / ".local" / "share" / "nephora";
}

Result EnterWorkspace(const std::filesystem::path& workspace, const std::filesystem::path& dataDirectory) {
    std::error_code error;
    // Creates the workspace itself as well; folders that already exist are no error.
    std::filesystem::create_directories(workspace / "Saved Skies", error);
    if (error)
        return Result::Failure(workspace.string(), error.message());
    const std::filesystem::path presets = dataDirectory / "Cloud Presets";
    if (std::filesystem::is_directory(presets, error)) {
        // recursive copies subfolders, and skip_existing keeps every file the user already has.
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

std::vector<std::string> ReadRecentDocuments(const std::string& path) {
    constexpr std::size_t MaximumPathLength = 4096;
    // A whole list is no longer than this: a longer file is damage, and is read no further.
    const std::string text = velk::base::ReadFileBounded(path, MaximumRecentDocuments * (MaximumPathLength + 1)).bytes;
    std::vector<std::string> documents;
    std::size_t start = 0;
    // Reading stops after MaximumRecentDocuments paths.
    while (documents.size() < MaximumRecentDocuments && start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            break; // a last line without its end may be cut short
        // An empty or overlong line is dropped but still consumed. For example, "a\n\nb" gives
        // only "a": the empty line is skipped, and "b" has no line end.
        if (end > start && end - start <= MaximumPathLength)
            documents.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return documents;
}

Result WriteRecentDocuments(const std::string& path, const std::vector<std::string>& documents) {
    return velk::base::WriteStreamAtomically(path, [&](std::ostream& file) {
        for (const std::string& document : documents)
            file << document << '\n';
    });
}

} // namespace nephora::settings
