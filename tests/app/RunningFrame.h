#pragma once

// The program's main window started in this process as the program starts it: a fresh workspace
// of its own as the current directory, the frame shown and the toolkit's main loop run until the
// start-up (its first idle event) is done. The tests then drive its controls and run the loop
// again to let the view draw.
#include "app/NephoraFrame.h"
#include "settings/NephoraOptions.h"
#include "settings/Workspace.h"
#include "visual/ogreimplementation/OgreEngine.h"
#include "visual/ogreimplementation/OgreViewNode.h"

#include <wx/app.h>
#include <wx/timer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace nephora::tests {

// Runs the toolkit's main loop until `done` says so (asked every 10 ms) or `limit` has passed;
// returns whether `done` said so.
inline bool RunLoopUntil(const std::function<bool()>& done,
                         std::chrono::milliseconds limit = std::chrono::milliseconds(60000)) {
    const auto start = std::chrono::steady_clock::now();
    bool reached = done();
    if (reached)
        return true;
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        reached = done();
        if (reached || std::chrono::steady_clock::now() - start > limit)
            wxTheApp->ExitMainLoop();
    });
    poll.Start(10);
    wxTheApp->OnRun();
    return reached;
}

// Runs the main loop for a while (the view draws, idle events come).
inline void RunLoopFor(std::chrono::milliseconds duration) {
    const auto start = std::chrono::steady_clock::now();
    RunLoopUntil([&] { return std::chrono::steady_clock::now() - start >= duration; });
}

class RunningFrame {
public:
    // `prepare` runs in the new workspace before the frame starts (say, to leave files there, or to
    // set the options the program would have read or taken from its command line).
    explicit RunningFrame(const std::string& name, const std::function<void(NephoraOptions&)>& prepare = {})
        : m_Workspace(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()))) {
        std::filesystem::remove_all(m_Workspace);
        if (!nephora::settings::EnterWorkspace(m_Workspace,
                                               velk::visual::ogreimplementation::OgreEngine::DefaultDataDirectory()))
            return;
        if (prepare)
            prepare(options);
        frame = new NephoraFrame("Nephora", options);
        frame->Show();
        RunLoopUntil([this] { return frame->IsStarted(); });
    }
    ~RunningFrame() {
        // The frame writes its settings into the workspace as it goes.
        if (frame) {
            frame->Destroy();
            wxTheApp->ProcessIdle();
        }
        std::error_code ignored;
        std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
        std::filesystem::remove_all(m_Workspace, ignored);
    }
    RunningFrame(const RunningFrame&) = delete;
    RunningFrame& operator=(const RunningFrame&) = delete;

    // Runs `action` inside the main loop, as a user's click arrives there (work that shows progress
    // needs the loop running), and returns when it is done.
    void InLoop(const std::function<void()>& action) {
        bool done = false;
        frame->CallAfter([&] {
            action();
            done = true;
        });
        RunLoopUntil([&] { return done; });
    }

    velk::visual::ogreimplementation::OgreViewNode* View() const {
        return frame ? frame->GetScene().GetView() : nullptr;
    }
    bool HasView() const { return View() && View()->HasView(); }
    const std::filesystem::path& Workspace() const { return m_Workspace; }

    NephoraOptions options;
    NephoraFrame* frame = nullptr;

private:
    std::filesystem::path m_Workspace;
};

} // namespace nephora::tests
