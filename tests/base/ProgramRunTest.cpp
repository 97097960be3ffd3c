#include "base/ProgramRun.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace {

using velk::base::ChildOutput;
using velk::base::ChildProcess;

// A child runs beside us until it ends: Poll says so without waiting and keeps the end of its error
// output; one still running when its owner goes is ended with it, not left behind.
TEST(ChildProcess, RunsBesideUsAndNeverOutlivesItsOwner) {
    ChildProcess child({"/bin/sh", "-c", "echo first >&2; echo out; sleep 1; echo last words >&2; exit 3"}, {},
                       ChildOutput::Discarded);
    ASSERT_TRUE(child.GetRun().started);
    const auto polled = std::chrono::steady_clock::now();
    child.Poll();
    EXPECT_LT(std::chrono::steady_clock::now() - polled, std::chrono::milliseconds(500)) << "Poll does not wait";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!child.Poll() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(child.GetRun().exitStatus, 3);
    EXPECT_FALSE(child.GetRun().signalled);
    EXPECT_EQ(child.GetRun().errorOutput, "first\nlast words\n");

    const auto start = std::chrono::steady_clock::now();
    { ChildProcess sleeper({"/bin/sleep", "60"}); }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "no child of ours is left, running or as a zombie";
    EXPECT_EQ(errno, ECHILD);

    const ChildProcess missing({"no/such/program"});
    EXPECT_FALSE(missing.GetRun().started);
    EXPECT_FALSE(missing.GetRun().errorOutput.empty());
}

} // namespace
