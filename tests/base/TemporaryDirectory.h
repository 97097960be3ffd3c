#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace velk::base::tests {

// A fresh directory under the system's temporary directory, removed with its contents at the end
// of the test. Path() is canonical, as the working directory reads back.
class TemporaryDirectory {
public:
    TemporaryDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "nephora-base-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create a temporary directory from " + pattern);
        }
        m_Path = std::filesystem::canonical(pattern);
    }
    ~TemporaryDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(m_Path, ignored);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& Path() const { return m_Path; }

private:
    std::filesystem::path m_Path;
};

// Puts back the working directory a test changes.
class WorkingDirectoryRestorer {
public:
    WorkingDirectoryRestorer() : m_Saved(std::filesystem::current_path()) {}
    ~WorkingDirectoryRestorer() { std::filesystem::current_path(m_Saved); }
    WorkingDirectoryRestorer(const WorkingDirectoryRestorer&) = delete;
    WorkingDirectoryRestorer& operator=(const WorkingDirectoryRestorer&) = delete;

private:
    std::filesystem::path m_Saved;
};

} // namespace velk::base::tests
