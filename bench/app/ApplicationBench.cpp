// The program's speed as a user feels it, each against a baseline measured in the same run:
// - startup_vs_render: from starting `nephora` to its first frame in the 3D panel, against
//   `nephora-cli render` drawing the same cloud at the panel's size and ending. The program names
//   its document in its title at the end of its start-up, in the idle event that draws the first
//   frame, so the title's arrival marks that frame.
// - idle_cpu_share: the processor time the running program uses over 10 s with nothing changing
//   and AlwaysDraw off, against the wall time.
// - sky_edit_vs_frame: a changed sky time (as the environment panel sends it) until the view has
//   redrawn, against a plain redraw of the same scene.
// - sky_drag_fps_ratio: frames per second while the Time slider of the environment pane is swept
//   across its range (one slider event every 10 ms, the pace of a dragged thumb), against frames
//   per second of plain redraws asked for at the same pace. Read as a ratio of frame rates, so the
//   baseline's time per frame is the numerator.

#include "Ratios.h"

#include "app/NephoraFrame.h"
#include "settings/NephoraOptions.h"
#include "settings/Workspace.h"
#include "sky/SkyNode.h"
#include "visual/ogreimplementation/OgreEngine.h"
#include "visual/ogreimplementation/OgreView.h"
#include "visual/ogreimplementation/OgreViewNode.h"

#include <benchmark/benchmark.h>

#include <OgreRenderTarget.h>
#include <OgreRenderTargetListener.h>
#include <OgreRenderWindow.h>

#include <wx/app.h>
#include <wx/slider.h>
#include <wx/timer.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using velk::visual::ogreimplementation::OgreViewNode;

// The 3D panel's size in the default layout of the 1200 × 1024 window.
constexpr int PanelWidth = 878;
constexpr int PanelHeight = 654;
constexpr double IdleSeconds = 10.0;

std::filesystem::path ProgramFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

std::filesystem::path FreshFolder(const std::string& name) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

pid_t Spawn(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&quiet);
    return pid;
}

int WaitFor(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// Whether a top-level window whose name starts with prefix is on the display.
bool HasWindowNamed(Display* display, const std::string& prefix) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return false;
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name) {
            found = std::string(name).rfind(prefix, 0) == 0;
            XFree(name);
        }
    }
    if (children)
        XFree(children);
    return found;
}

void ProgramStartup(benchmark::State& state) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        state.SkipWithError("no X display");
        return;
    }
    const std::string program = (ProgramFolder() / "nephora").string();
    for (auto _ : state) {
        const std::filesystem::path workspace = FreshFolder("nephora-startup-bench");
        const auto start = Clock::now();
        const pid_t pid = Spawn({program, "--workspace", workspace.string()});
        bool shown = false;
        while (pid > 0 && !shown && Clock::now() - start < std::chrono::seconds(120)) {
            shown = HasWindowNamed(display, "Nephora - ");
            if (!shown)
                usleep(2000);
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (pid > 0) {
            kill(pid, SIGTERM);
            WaitFor(pid);
        }
        if (!shown) {
            state.SkipWithError("the program did not start");
            break;
        }
    }
    XCloseDisplay(display);
}

void CommandLineRender(benchmark::State& state) {
    const std::string cli = (ProgramFolder() / "nephora-cli").string();
    const std::string cloud =
        velk::visual::ogreimplementation::OgreEngine::DefaultDataDirectory() + "/Cloud Presets/Example.cloud.xml";
    const std::filesystem::path out = FreshFolder("nephora-startup-baseline") / "frame.png";
    for (auto _ : state) {
        const auto start = Clock::now();
        const pid_t pid = Spawn({cli, "render", "--out", out.string(), "--cloud", cloud, "--width",
                                 std::to_string(PanelWidth), "--height", std::to_string(PanelHeight), "--frames", "1"});
        const int status = pid > 0 ? WaitFor(pid) : -1;
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (status != 0) {
            state.SkipWithError("nephora-cli render failed");
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The program in this process: its main window started in a workspace of its own.

// Runs the toolkit's main loop until `done` says so (checked every 10 ms and after each frame).
template <class Done> void RunUntil(Done done) {
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (done())
            wxTheApp->ExitMainLoop();
    });
    poll.Start(10);
    wxTheApp->OnRun();
}

// Counts the frames the view draws, and ends the toolkit's main loop after each one when asked.
class FrameWatch : public Ogre::RenderTargetListener {
public:
    void postRenderTargetUpdate(const Ogre::RenderTargetEvent&) override {
        ++frames;
        if (stopAfterFrame)
            wxTheApp->ExitMainLoop();
    }
    int frames = 0;
    bool stopAfterFrame = false;
};

struct RunningProgram {
    NephoraOptions options;
    NephoraFrame* frame = nullptr;
    OgreViewNode* view = nullptr;
    FrameWatch watch;
};

// The program's window, started once for all in-process benchmarks, with AlwaysDraw off as a user
// sets it in the View pane.
RunningProgram* Program() {
    static RunningProgram* program = [] {
        auto* running = new RunningProgram;
        const std::filesystem::path workspace = FreshFolder("nephora-app-bench");
        if (!nephora::settings::EnterWorkspace(workspace,
                                               velk::visual::ogreimplementation::OgreEngine::DefaultDataDirectory()))
            return running;
        running->frame = new NephoraFrame("Nephora", running->options);
        running->frame->Show();
        RunUntil([&] { return running->frame->IsStarted(); });
        running->view = running->frame->GetScene().GetView();
        if (!running->view || !running->view->HasView())
            return running;
        running->view->GetView()->GetRenderWindow()->addListener(&running->watch);
        running->view->SetAlwaysDraw(false);
        const auto settle = Clock::now();
        RunUntil([&] { return Clock::now() - settle > std::chrono::seconds(2); });
        return running;
    }();
    return program;
}

// One measurement of the idle program, shared by the two benchmarks of its ratio.
struct IdleMeasurement {
    double cpuSeconds = 0.0;
    double wallSeconds = 0.0;
};

double ProcessorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

const IdleMeasurement& MeasureIdle() {
    static const IdleMeasurement measurement = [] {
        IdleMeasurement measured;
        // One timer ends the wait: nothing else may wake the program.
        wxTimer stop;
        stop.Bind(wxEVT_TIMER, [](wxTimerEvent&) { wxTheApp->ExitMainLoop(); });
        const double cpu = ProcessorSeconds();
        const auto start = Clock::now();
        stop.StartOnce(static_cast<int>(IdleSeconds * 1000));
        wxTheApp->OnRun();
        measured.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        measured.cpuSeconds = ProcessorSeconds() - cpu;
        return measured;
    }();
    return measurement;
}

bool ProgramRunning(benchmark::State& state) {
    RunningProgram* program = Program();
    if (!program->view || !program->view->HasView()) {
        state.SkipWithError("the program's view did not start");
        return false;
    }
    return true;
}

void IdleProcessorTime(benchmark::State& state) {
    if (!ProgramRunning(state))
        return;
    for (auto _ : state)
        state.SetIterationTime(MeasureIdle().cpuSeconds);
}

void IdleWallTime(benchmark::State& state) {
    if (!ProgramRunning(state))
        return;
    for (auto _ : state)
        state.SetIterationTime(MeasureIdle().wallSeconds);
}

// Until the view has drawn one frame after `change`.
double SecondsToFrame(RunningProgram& program, const std::function<void()>& change) {
    const int before = program.watch.frames;
    program.watch.stopAfterFrame = true;
    const auto start = Clock::now();
    change();
    wxWakeUpIdle();
    RunUntil([&] { return program.watch.frames > before || Clock::now() - start > std::chrono::seconds(30); });
    program.watch.stopAfterFrame = false;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void SkyEdit(benchmark::State& state) {
    if (!ProgramRunning(state))
        return;
    RunningProgram& program = *Program();
    velk::sky::SkyNode& sky = *program.frame->GetScene().GetSky();
    float step = 0.05f;
    for (auto _ : state) {
        step = -step; // back and forth around the same hour
        state.SetIterationTime(SecondsToFrame(program, [&] { sky.SetHourOfTheDay(sky.GetHourOfTheDay() + step); }));
    }
}

void PlainRedraw(benchmark::State& state) {
    if (!ProgramRunning(state))
        return;
    RunningProgram& program = *Program();
    for (auto _ : state)
        state.SetIterationTime(SecondsToFrame(program, [&] { program.view->Redraw(); }));
}

// Seconds per frame drawn while `step` runs every 10 ms for two seconds.
double SecondsPerFrame(RunningProgram& program, const std::function<void()>& step) {
    const int before = program.watch.frames;
    wxTimer pace;
    pace.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { step(); });
    const auto start = Clock::now();
    pace.Start(10);
    RunUntil([&] { return Clock::now() - start > std::chrono::seconds(2); });
    pace.Stop();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return seconds / std::max(1, program.watch.frames - before);
}

constexpr int TimeSliderId = 30012;

void SkyDrag(benchmark::State& state) {
    if (!ProgramRunning(state))
        return;
    RunningProgram& program = *Program();
    auto* slider = dynamic_cast<wxSlider*>(program.frame->FindWindow(TimeSliderId));
    if (!slider) {
        state.SkipWithError("no Time slider");
        return;
    }
    // Back and forth across the whole day, as the thumb passes its positions.
    int direction = 12;
    const auto drag = [&] {
        if (slider->GetValue() + direction > slider->GetMax() || slider->GetValue() + direction < slider->GetMin())
            direction = -direction;
        slider->SetValue(slider->GetValue() + direction);
        wxCommandEvent moved(wxEVT_SLIDER, TimeSliderId);
        moved.SetEventObject(slider);
        moved.SetInt(slider->GetValue());
        slider->GetEventHandler()->ProcessEvent(moved);
    };
    for (auto _ : state)
        state.SetIterationTime(SecondsPerFrame(program, drag));
}

void PacedRedraws(benchmark::State& state) {
    if (!ProgramRunning(state))
        return;
    RunningProgram& program = *Program();
    for (auto _ : state)
        state.SetIterationTime(SecondsPerFrame(program, [&] { program.view->Redraw(); }));
}

const bool Registered = [] {
    benchmark::RegisterBenchmark("app/startup/nephora", ProgramStartup)->UseManualTime()->Iterations(3);
    benchmark::RegisterBenchmark("baseline/startup/nephora-cli_render", CommandLineRender)
        ->UseManualTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark("app/idle/processor_time", IdleProcessorTime)->UseManualTime()->Iterations(1);
    benchmark::RegisterBenchmark("baseline/idle/wall_time", IdleWallTime)->UseManualTime()->Iterations(1);
    benchmark::RegisterBenchmark("app/sky_edit_to_frame", SkyEdit)->UseManualTime()->Iterations(20);
    benchmark::RegisterBenchmark("baseline/redraw_to_frame", PlainRedraw)->UseManualTime()->Iterations(20);
    benchmark::RegisterBenchmark("app/sky_drag_frame", SkyDrag)->UseManualTime()->Iterations(3);
    benchmark::RegisterBenchmark("baseline/paced_redraw_frame", PacedRedraws)->UseManualTime()->Iterations(3);
    return true;
}();

NEPHORA_RATIO("startup_vs_render", "app/startup/nephora/iterations:3/manual_time",
              "baseline/startup/nephora-cli_render/iterations:3/manual_time", "<=", 1.5);
NEPHORA_RATIO("idle_cpu_share", "app/idle/processor_time/iterations:1/manual_time",
              "baseline/idle/wall_time/iterations:1/manual_time", "<=", 0.02);
NEPHORA_RATIO("sky_edit_vs_frame", "app/sky_edit_to_frame/iterations:20/manual_time",
              "baseline/redraw_to_frame/iterations:20/manual_time", "<=", 3.0);
NEPHORA_RATIO("sky_drag_fps_ratio", "baseline/paced_redraw_frame/iterations:3/manual_time",
              "app/sky_drag_frame/iterations:3/manual_time", ">=", 0.5);

} // namespace
