/*
 * Tests EnvironmentVariables: reading, setting and prepending to variables, and setting and
 * reading the working directory. UnsetVariable guards each variable a test touches. It removes the
 * variable on entry and, on exit, either restores the saved value or removes the variable again.
 * WorkingDirectoryTest pairs a restorer of the current directory with a temporary directory to
 * move into. One test checks that VELK reads as the working directory only while the variable
 * itself is unset.
 */
#include "base/EnvironmentVariables.h"

#include "base/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace velk::base {
namespace {

// Unsets a variable for the test and restores its old value afterwards.
class UnsetVariable {
public:
    explicit UnsetVariable(std::string name) : m_Name(std::move(name)) {
        // getenv returns null only for an unset variable; an empty value is still saved, so the
        // optional tells unset apart from empty.
        if (const char* value = std::getenv(m_Name.c_str())) {
            m_Saved = value;
        }
        // Starts every test from an unset variable, whatever the surrounding environment holds.
        unsetenv(m_Name.c_str());
    }
    ~UnsetVariable() {
        if (m_Saved) {
            // The overwrite flag 1 replaces any value the test left behind.
            setenv(m_Name.c_str(), m_Saved->c_str(), 1);
        } else {
            // The variable was unset before the test, so anything the test set is removed.
            unsetenv(m_Name.c_str());
        }
    }

private:
    std::string m_Name;
    std::optional<std::string> m_Saved;
};

TEST(EnvironmentVariables, SetValueIsReadBackAndAppendPutsTheNewValueInFront) {
    const std::string name = "NEPHORA_BASE_TEST_PATH";
    UnsetVariable unset(name);
    // An unset variable reads as an empty string.
    EXPECT_EQ(EnvironmentVariables::GetVelkEnvironmentVariable(name), "");

    // Appending to an unset variable returns "NAME=value;", with a trailing separator and nothing
    // after it.
    EXPECT_EQ(EnvironmentVariables::AppendVelkEnvironmentVariable(name, "first"), name + "=first;");
    EXPECT_EQ(EnvironmentVariables::SetVelkEnvironmentVariable(name, "old"), "old");
    EXPECT_EQ(EnvironmentVariables::GetVelkEnvironmentVariable(name), "old");
    // The new value goes in front, joined by ';': after "old", appending "new" gives "new;old",
    // and the return value carries the "NAME=" prefix.
    EXPECT_EQ(EnvironmentVariables::AppendVelkEnvironmentVariable(name, "new"), name + "=new;old");
    EXPECT_EQ(EnvironmentVariables::GetVelkEnvironmentVariable(name), "new;old");
}

class WorkingDirectoryTest : public ::testing::Test {
protected:
    // Declared first, so it captures the working directory before any test changes it.
    tests::WorkingDirectoryRestorer m_Restorer;
    tests::TemporaryDirectory m_Directory;
};

TEST_F(WorkingDirectoryTest, SetWorkingDirectoryIsReadBackAndRefusesMissingDirectories) {
    ASSERT_TRUE(EnvironmentVariables::SetWorkingDirectory(m_Directory.Path().string()));
    EXPECT_EQ(EnvironmentVariables::GetWorkingDirectory(), m_Directory.Path().string());

    // A directory that does not exist is refused, and the previous working directory stays in
    // place.
    EXPECT_FALSE(EnvironmentVariables::SetWorkingDirectory((m_Directory.Path() / "missing").string()));
    EXPECT_EQ(EnvironmentVariables::GetWorkingDirectory(), m_Directory.Path().string());
}

TEST_F(WorkingDirectoryTest, VelkFallsBackToTheWorkingDirectoryOnlyWhileUnset) {
    UnsetVariable unset("VELK");
    ASSERT_TRUE(EnvironmentVariables::SetWorkingDirectory(m_Directory.Path().string()));
    // While VELK is unset, the getter falls back to the current working directory.
    EXPECT_EQ(EnvironmentVariables::GetVelkEnvironmentVariable("VELK"), m_Directory.Path().string());

    // Once VELK is set, its value takes precedence over the working directory.
    EnvironmentVariables::SetVelkEnvironmentVariable("VELK", "/opt/velk");
    EXPECT_EQ(EnvironmentVariables::GetVelkEnvironmentVariable("VELK"), "/opt/velk");
}

// Far beyond the 260 characters of the platform the design comes from: still read whole, so that
// files named after it never land in the file-system root.
TEST_F(WorkingDirectoryTest, ALongDirectoryIsReadWhole) {
    std::filesystem::path deep = m_Directory.Path();
    // Four nested names of 200 characters each, plus the temporary path, give a path longer than
    // 800 characters.
    for (int level = 0; level < 4; ++level)
        deep /= std::string(200, static_cast<char>('a' + level));
    std::filesystem::create_directories(deep);
    ASSERT_TRUE(EnvironmentVariables::SetWorkingDirectory(deep.string()));
    EXPECT_EQ(EnvironmentVariables::GetWorkingDirectory(), deep.string());
    EXPECT_GT(EnvironmentVariables::GetWorkingDirectory().size(), 800u);
}

} // namespace
} // namespace velk::base
