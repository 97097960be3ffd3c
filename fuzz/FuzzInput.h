#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// What the fuzz targets share. The loaders read paths, as the program does, so each input is written
// to a file in a folder of this process's own (several fuzzing processes may run side by side).
namespace nephora::fuzz {

class InputFolder {
public:
    InputFolder() : m_Path(std::filesystem::temp_directory_path() / ("nephora-fuzz-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(m_Path);
    }
    ~InputFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_Path, ignored);
    }
    InputFolder(const InputFolder&) = delete;
    InputFolder& operator=(const InputFolder&) = delete;
    const std::filesystem::path& GetPath() const { return m_Path; }

private:
    std::filesystem::path m_Path;
};

// Stops the run when a promise of the loader does not hold (say, a refused file changed the node):
// libFuzzer keeps the input as a crash, and the replay program fails on it.
[[noreturn]] inline void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz target: %s\n", what.c_str());
    std::abort();
}

// Writes the input to the file `name` of the process's folder; its path.
inline std::string WriteInputFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
    static const InputFolder folder;
    const std::filesystem::path path = folder.GetPath() / name;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!file.flush())
        Fail("cannot write the input to " + path.string());
    return path.string();
}

} // namespace nephora::fuzz
