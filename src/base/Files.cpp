#include "base/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace velk::base {

Result CheckRegularFile(const std::string& path) {
    std::error_code ignored;
    const auto status = std::filesystem::status(path, ignored);
    if (!std::filesystem::exists(status))
        return Result::Failure(path, "no such file");
    if (std::filesystem::is_directory(status))
        return Result::Failure(path, "is a directory");
    if (!std::filesystem::is_regular_file(status))
        return Result::Failure(path, "is not a file");
    return {};
}

BoundedRead ReadFileBounded(const std::string& path, std::size_t largest) {
    BoundedRead read;
    std::ifstream file(path, std::ios::binary);
    read.opened = static_cast<bool>(file);
    // In chunks, so that a generous bound costs nothing for a small file.
    char chunk[64 * 1024];
    while (read.bytes.size() <= largest) {
        const std::size_t wanted = std::min(sizeof chunk, largest + 1 - read.bytes.size());
        file.read(chunk, static_cast<std::streamsize>(wanted));
        if (file.gcount() <= 0)
            break;
        read.bytes.append(chunk, static_cast<std::size_t>(file.gcount()));
    }
    read.tooLong = read.bytes.size() > largest;
    if (read.tooLong)
        read.bytes.resize(largest);
    return read;
}

namespace {

std::string SystemReason(const char* otherwise) { return errno != 0 ? std::strerror(errno) : otherwise; }

// The process's file-creation mask, which the new file's permissions honour (read, not set: setting
// it to read it would race with other threads creating files).
mode_t CreationMask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    return 022;
}

// Flushes a file's (or a folder's) contents to the disk.
bool SyncToDisk(const std::string& path, int flags) {
    const int descriptor = ::open(path.c_str(), flags | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool synced = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

} // namespace

Result WriteFileAtomically(const std::string& path, const std::function<Result(const std::string& newFile)>& write) {
    namespace fs = std::filesystem;
    std::error_code error;
    // A link to the document stays a link: the file it names is the one replaced.
    fs::path target(path);
    if (fs::is_symlink(fs::symlink_status(target, error)))
        if (const fs::path resolved = fs::canonical(target, error); !error)
            target = resolved;
    const std::string name = target.filename().string();
    if (name.empty())
        return Result::Failure(path, "is not a file name");
    const std::string folder = target.has_parent_path() ? target.parent_path().string() : std::string(".");
    const std::size_t dot = name.find_last_of('.');
    const std::string extension = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);

    std::string pattern = folder + "/." + name + "-XXXXXX" + extension;
    std::vector<char> newName(pattern.begin(), pattern.end());
    newName.push_back('\0');
    errno = 0;
    const int descriptor = ::mkostemps(newName.data(), static_cast<int>(extension.size()), O_CLOEXEC);
    if (descriptor < 0)
        return Result::Failure(path, SystemReason("cannot be created"));
    ::close(descriptor);
    const std::string newFile(newName.data());
    // The new file goes whatever ends the write before the rename: a failure or an exception.
    struct Remover {
        const std::string& file;
        bool keep = false;
        ~Remover() {
            if (!keep)
                ::unlink(file.c_str());
        }
    } remover{newFile};
    const auto fail = [&](std::string reason) { return Result::Failure(path, std::move(reason)); };

    if (const Result written = write(newFile); !written)
        return fail(written.GetReason());
    struct stat existing {};
    const mode_t mode = ::stat(target.c_str(), &existing) == 0 ? existing.st_mode & 07777 : 0666 & ~CreationMask();
    errno = 0;
    if (::chmod(newFile.c_str(), mode) != 0 || !SyncToDisk(newFile, O_RDONLY))
        return fail(SystemReason("cannot be flushed to the disk"));
    errno = 0;
    if (::rename(newFile.c_str(), target.c_str()) != 0)
        return fail(SystemReason("cannot replace the file"));
    remover.keep = true;
    // The rename itself lasts once the folder is on the disk; a folder that cannot be flushed (some
    // file systems refuse) still holds the whole file.
    (void)SyncToDisk(folder, O_RDONLY | O_DIRECTORY);
    return {};
}

Result WriteStreamAtomically(const std::string& path, const std::function<void(std::ostream&)>& write) {
    return WriteFileAtomically(path, [&](const std::string& newFile) {
        errno = 0;
        std::ofstream file(newFile, std::ios::binary | std::ios::trunc);
        if (!file)
            return Result::Failure(newFile, SystemReason("cannot be opened for writing"));
        write(file);
        file.close();
        if (!file)
            return Result::Failure(newFile, SystemReason("cannot be written whole"));
        return Result();
    });
}

Result WriteBytesAtomically(const std::string& path, std::string_view bytes) {
    return WriteStreamAtomically(
        path, [&](std::ostream& file) { file.write(bytes.data(), static_cast<std::streamsize>(bytes.size())); });
}

} // namespace velk::base
