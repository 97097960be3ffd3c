// nephora-cli export timelapse: one numbered output per step of the sky's clock, from the 3D view
// in a window of its own: sky gradients, cube maps or screenshots.
//
// Step k (counted from 0) shows the clock time --from + k·--step minutes, up to --to. The cloud
// stays as generated unless --animate: then it marches one automaton step per CloudStepTimeHours
// of the view settings that have passed since --from, so that the cloud of a step depends on the
// step alone. The view, too, reaches every step the same way: from the first step's time. That is
// what lets --jobs N split the steps among N copies of this program, each with a view of its own,
// and still write the same files as one job (gradients and cube faces byte for byte; screenshots
// of the live cloud may differ by a level or three of 255 in a few pixels, traces the view keeps of
// frames long past). Each output is written whole or not at all, so an output that exists is
// complete, and an interrupted time-lapse resumes where it stopped (a step whose outputs are all
// there is skipped unless --force).

#include "Commands.h"
#include "CubeAssembly.h"
#include "ProgressBar.h"
#include "ViewerScene.h"

#include "base/FloatToInteger.h"
#include "base/ProgramRun.h"
#include "base/SmartPtr.h"
#include "base/TextFunctions.h"
#include "clouds/CellularCloudNode.h"
#include "scene/SunLightFile.h"
#include "sky/SkyNode.h"
#include "visual/ogreimplementation/OgreImageWriter.h"
#include "visual/ogreimplementation/OgreSkyRendering.h"
#include "visual/ogreimplementation/OgreViewNode.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace nephora::cli {

namespace {

using velk::visual::ogreimplementation::OgreViewNode;

// Frames the view draws at each time it is shown: it notices the sky's new time, relights the
// cloud and draws, and then a few more, after which what it shows no longer changes frame by frame
// (with 3, traces of the time before remain visible in a few pixels).
constexpr int SettleFrames = 8;
constexpr const char* StepToken = "%04d";

// What each step writes, as --kind names it.
enum class Kind { Gradient, Cube, Equirect, Screenshot };
const std::map<std::string, Kind> KindNames = {
    {"gradient", Kind::Gradient}, {"cube", Kind::Cube}, {"equirect", Kind::Equirect}, {"screenshot", Kind::Screenshot}};

std::string NameOf(Kind kind) {
    for (const auto& [name, value] : KindNames)
        if (value == kind)
            return name;
    return {};
}

struct TimelapseOptions {
    ViewerSceneOptions scene;
    Kind kind = Kind::Gradient;
    std::string from, to, out;
    int stepMinutes = 0;
    int jobs = 1;
    bool force = false;
    bool animate = false;
    // cube
    unsigned size = 0;
    bool hdr = false;
    bool noSkyColour = false;
    bool includeSun = false;
    bool sunFile = false; // cube, equirect
    // gradient
    unsigned rows = 128;
    unsigned columns = 256;
    unsigned bits = 32;
    // The steps a process started by --jobs takes on, "3,4,5"; empty in the process the user ran.
    std::string workerSteps;
};

// The plan: the clock time of every step, and the file names of its output.
struct Plan {
    int fromMinutes = 0;
    std::vector<int> minutes;                    // clock time of each step, minutes after midnight
    std::vector<std::vector<std::string>> files; // every file of each step's output
    std::vector<std::string> targets;            // the path each step's output is written from
};

// The pattern with its one %04d replaced by the step number (never through printf: the pattern is
// the user's text).
std::string StepPath(const std::string& pattern, int step) {
    char number[16];
    std::snprintf(number, sizeof number, "%04d", step);
    std::string path = pattern;
    path.replace(path.find(StepToken), std::string(StepToken).size(), number);
    return path;
}

// The six faces the view writes for a cube map at `path` (see OgreViewNode::SaveCloudTexture).
std::vector<std::string> CubeFaces(const std::string& path, bool hdr) {
    std::string extension = velk::base::FileNameExtension(path);
    const std::string base = path.substr(0, path.size() - extension.size()) + "_";
    if (hdr || extension.empty())
        extension = hdr ? ".hdr" : ".tga";
    std::vector<std::string> faces;
    for (const char* face : velk::visual::ogreimplementation::SkyRendering::CubeFaceNames)
        faces.push_back(base + face + extension);
    return faces;
}

void CheckOptions(const TimelapseOptions& o) {
    const std::size_t token = o.out.find(StepToken);
    if (token == std::string::npos || o.out.find(StepToken, token + 1) != std::string::npos)
        throw UsageError("--out must hold the step number as %04d exactly once: " + o.out);
    if (o.out.find('%') != token || o.out.find('%', token + 1) != std::string::npos)
        throw UsageError("--out may hold no '%' but its %04d: " + o.out);
    const std::string extension = velk::base::LowerCaseExtension(o.out);
    const auto one = [&](std::initializer_list<const char*> allowed) {
        return std::find(allowed.begin(), allowed.end(), extension) != allowed.end();
    };
    if (o.sunFile && o.kind != Kind::Cube && o.kind != Kind::Equirect)
        throw UsageError("--sun-file goes with --kind cube or equirect, not " + NameOf(o.kind));
    if (o.kind == Kind::Equirect && !one({".hdr", ".exr", ".png"}))
        throw UsageError("unknown panorama type '" + extension + "' of " + o.out + " (use .hdr, .exr or .png)");
    if (o.kind == Kind::Gradient && !one({".tga", ".png", ".jpg", ".hdr"}))
        throw UsageError("unknown image type '" + extension + "' of " + o.out + " (use .tga, .png, .jpg or .hdr)");
    if (o.kind == Kind::Cube && !one({"", ".tga", ".png", ".jpg", ".hdr"}))
        throw UsageError("unknown image type '" + extension + "' of " + o.out + " (use .tga, .png, .jpg or .hdr)");
    if (o.kind == Kind::Screenshot && !(one({".tga", ".png", ".jpg"}) || (o.hdr && extension == ".hdr")))
        throw UsageError("unknown image type '" + extension + "' of " + o.out +
                         " (use .tga, .png or .jpg; .hdr with --hdr)");
}

Plan MakePlan(const TimelapseOptions& o) {
    Plan plan;
    const auto minutes = [](const std::string& text, const char* what) {
        return static_cast<int>(std::lround(ParseClockTime(text, what) * 60.0));
    };
    plan.fromMinutes = minutes(o.from, "--from");
    const int to = minutes(o.to, "--to");
    if (to < plan.fromMinutes)
        throw UsageError("--to " + o.to + " is before --from " + o.from + " (a time-lapse stays within one day)");
    for (int m = plan.fromMinutes; m <= to; m += o.stepMinutes) {
        const std::string target = StepPath(o.out, static_cast<int>(plan.minutes.size()));
        plan.minutes.push_back(m);
        plan.targets.push_back(target);
        plan.files.push_back(o.kind == Kind::Cube ? CubeFaces(target, o.hdr) : std::vector<std::string>{target});
        if (o.sunFile)
            plan.files.back().push_back(scene::SunLightFilePath(target));
    }
    return plan;
}

bool Written(const Plan& plan, int step) {
    for (const std::string& file : plan.files[step])
        if (!std::filesystem::exists(file))
            return false;
    return true;
}

std::vector<int> ParseSteps(const std::string& text, int count) {
    std::vector<int> steps;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ',')) {
        char* end = nullptr;
        const long step = std::strtol(item.c_str(), &end, 10);
        if (item.empty() || *end || step < 0 || step >= count)
            throw UsageError("--worker-steps: bad step '" + item + "'");
        steps.push_back(static_cast<int>(step));
    }
    return steps;
}

// ---------------------------------------------------------------------------------------------
// One process: a view, and the steps in order.

class StepWriter {
public:
    StepWriter(const TimelapseOptions& options, const Plan& plan)
        : m_Options(options), m_Plan(plan), m_Scene(AssembleViewerScene(options.scene)) {
        if ((options.kind == Kind::Cube || options.kind == Kind::Equirect) && options.size != 0)
            m_Scene->GetView()->SetSkyTextureSize(options.size);
    }

    void Write(int step) {
        OgreViewNode& view = *m_Scene->GetView();
        if (m_Options.animate)
            Animate(step);
        // The view keeps traces of what it drew before: every step comes from the first step's
        // time, so that it looks the same whichever process draws it, after whichever step.
        for (const int minutes : {m_Plan.fromMinutes, m_Plan.minutes[step]}) {
            static_cast<velk::sky::Sky&>(*m_Scene->GetSky()).SetHourOfTheDay(static_cast<float>(minutes) / 60.0f);
            RunViewerFrames(*m_Scene, SettleFrames);
        }

        const std::string& target = m_Plan.targets[step];
        if (m_Options.kind == Kind::Gradient)
            ThrowOnFailure(view.SaveSkyTexture(target, m_Options.rows, m_Options.columns, m_Options.bits),
                           ExitStatus::WriteFailed);
        else if (m_Options.kind == Kind::Cube)
            ThrowOnFailure(
                view.SaveCloudTexture(target, !m_Options.noSkyColour, m_Options.hdr, 1.0f, m_Options.includeSun),
                ExitStatus::WriteFailed);
        else if (m_Options.kind == Kind::Equirect)
            WritePanorama(view, target);
        else
            ThrowOnFailure(view.Screenshot(target, m_Options.hdr), ExitStatus::WriteFailed);
        if (m_Options.sunFile)
            ThrowOnFailure(scene::WriteSunLightFile(scene::SunLightFilePath(target), *m_Scene->GetSky()),
                           ExitStatus::WriteFailed);
    }

private:
    // A panorama is assembled from a cube of faces beside it (float faces for a float panorama),
    // which go once it is made or refused.
    void WritePanorama(OgreViewNode& view, const std::string& panorama) const {
        const bool floatFaces = velk::base::LowerCaseExtension(panorama) != ".png";
        const std::string faces = panorama + "-face" + (floatFaces ? ".hdr" : ".tga");
        const auto removeFaces = [&] {
            std::error_code ignored;
            for (const std::string& face : CubeFaces(faces, floatFaces))
                std::filesystem::remove(face, ignored);
        };
        try {
            ThrowOnFailure(view.SaveCloudTexture(faces, !m_Options.noSkyColour, floatFaces, 1.0f, m_Options.includeSun),
                           ExitStatus::WriteFailed);
            CubeAssemblyOptions assembly;
            assembly.equirect = panorama;
            AssembleCubeFaces(assembly, faces, !m_Options.noSkyColour, floatFaces);
        } catch (...) {
            removeFaces();
            throw;
        }
        removeFaces();
    }

    // The cloud as it stands at the step: generated, then one march per CloudStepTimeHours passed
    // since the first step.
    void Animate(int step) {
        velk::clouds::CellularCloudNode& cloud = *m_Scene->GetCloud();
        cloud.Generate();
        const double stepMinutes = 60.0 * static_cast<double>(m_Scene->GetView()->GetCloudStepTimeHours());
        if (!(stepMinutes > 0.0))
            return;
        const double elapsed = static_cast<double>(m_Plan.minutes[step] - m_Plan.fromMinutes);
        const unsigned marches =
            velk::base::TruncatedWithin(elapsed / stepMinutes + 1e-9, 0u, std::numeric_limits<unsigned>::max());
        for (; m_Marches < marches; ++m_Marches)
            cloud.DoActionMarchOneStep();
    }

    const TimelapseOptions& m_Options;
    const Plan& m_Plan;
    std::unique_ptr<scene::Scene> m_Scene;
    unsigned m_Marches = 0;
};

// ---------------------------------------------------------------------------------------------
// Several processes: copies of this program, each given a share of the steps.

// A worker: this program again, with the same command line and its share of the steps.
velk::base::ChildProcess StartWorker(const std::vector<int>& steps) {
    std::vector<std::string> arguments = GetCommandLine();
    std::string list;
    for (int step : steps)
        list += (list.empty() ? "" : ",") + std::to_string(step);
    // The last --jobs wins: the worker runs its share itself.
    for (const char* extra : {"--jobs", "1", "--worker-steps"})
        arguments.emplace_back(extra);
    arguments.push_back(list);
    arguments.front() = "/proc/self/exe";
    velk::base::ChildProcess worker(arguments, {}, velk::base::ChildOutput::Discarded);
    if (!worker.GetRun().started)
        throw CommandError(ExitStatus::CouldNotStart, "cannot start a worker process: " + worker.GetRun().errorOutput);
    return worker;
}

// The worker's own line of error: the last line its main wrote ("nephora-cli: …"), without the
// program's name, which main puts in front again.
std::string WorkerFailure(const velk::base::ProgramRun& run) {
    const std::string name = "nephora-cli: ";
    std::string line = velk::base::LastNonEmptyLine(run.errorOutput);
    if (line.rfind(name, 0) == 0)
        line.erase(0, name.size());
    return line;
}

// Runs the pending steps in `jobs` processes, contiguous shares in step order, and draws the
// progress from the outputs that appear. The first worker that fails decides the result: its one
// line of error and its exit status are the command's.
void RunWorkers(const Plan& plan, const std::vector<int>& pending, int jobs, ProgressBar& progress) {
    std::vector<velk::base::ChildProcess> workers;
    const std::size_t count = pending.size();
    for (int job = 0; job < jobs; ++job) {
        const std::vector<int> share(pending.begin() + static_cast<std::ptrdiff_t>(count * job / jobs),
                                     pending.begin() + static_cast<std::ptrdiff_t>(count * (job + 1) / jobs));
        if (!share.empty())
            workers.push_back(StartWorker(share));
    }
    for (;;) {
        const bool allEnded = std::count_if(workers.begin(), workers.end(),
                                            [](velk::base::ChildProcess& worker) { return !worker.Poll(); }) == 0;
        const auto done = std::count_if(pending.begin(), pending.end(), [&](int step) { return Written(plan, step); });
        progress.SetProgress(nullptr, static_cast<float>(done) / static_cast<float>(count));
        if (allEnded)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const auto failed = std::find_if(workers.begin(), workers.end(), [](const velk::base::ChildProcess& worker) {
        return !worker.GetRun().Succeeded();
    });
    if (failed == workers.end())
        return;
    progress.EndProgress(nullptr);
    const velk::base::ProgramRun& run = failed->GetRun();
    const int status = run.signalled ? 128 + run.exitStatus : run.exitStatus;
    const std::string failure = WorkerFailure(run);
    throw CommandError(ExitStatusOfProgram(status),
                       failure.empty() ? "a worker process ended with status " + std::to_string(status) : failure);
}

void Timelapse(const TimelapseOptions& o) {
    CheckOptions(o);
    const Plan plan = MakePlan(o);
    const int count = static_cast<int>(plan.minutes.size());

    if (!o.workerSteps.empty()) {
        StepWriter writer(o, plan);
        for (int step : ParseSteps(o.workerSteps, count))
            if (o.force || !Written(plan, step))
                writer.Write(step);
        return;
    }

    const auto start = std::chrono::steady_clock::now();
    std::vector<int> pending;
    for (int step = 0; step < count; ++step)
        if (o.force || !Written(plan, step))
            pending.push_back(step);
    const velk::base::SmartPtr<ProgressBar> bar(new ProgressBar(isatty(STDERR_FILENO) != 0));
    ProgressBar& progress = *bar;
    progress.StartProgress(nullptr, "Time-lapse");
    if (!pending.empty() && o.jobs > 1) {
        RunWorkers(plan, pending, std::min<int>(o.jobs, static_cast<int>(pending.size())), progress);
    } else if (!pending.empty()) {
        StepWriter writer(o, plan);
        for (std::size_t i = 0; i < pending.size(); ++i) {
            writer.Write(pending[i]);
            progress.SetProgress(nullptr, static_cast<float>(i + 1) / static_cast<float>(pending.size()));
        }
    }
    progress.EndProgress(nullptr);
    std::printf("time-lapse: %zu of %d steps written, %d already there, in %.2f s\n", pending.size(), count,
                count - static_cast<int>(pending.size()), SecondsSince(start));
}

} // namespace

void AddTimelapseCommand(CLI::App& exportCommand) {
    auto o = std::make_shared<TimelapseOptions>();
    CLI::App* command = exportCommand.add_subcommand(
        "timelapse",
        "One numbered output per step of the sky's clock: sky gradients, cube maps, panoramas or screenshots");
    command->add_option("--from", o->from, "First clock time, HH:MM")->required();
    command->add_option("--to", o->to, "Last clock time, HH:MM (the same day)")->required();
    command->add_option("--step", o->stepMinutes, "Minutes between steps")->required()->check(CLI::Range(1, 1440));
    command->add_option("--kind", o->kind, "What each step writes (default gradient)")
        ->transform(CLI::CheckedTransformer(KindNames));
    command->add_option("--out", o->out, "Output path holding the step number as %04d, e.g. sky_%04d.png")->required();
    command->add_option("--jobs", o->jobs, "Processes sharing the steps, each with a 3D view (default 1)")
        ->check(CLI::Range(1, 64))
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    command->add_flag("--force", o->force, "Write every step, also those whose output exists");
    command->add_flag("--animate", o->animate,
                      "The cloud marches one step per CloudStepTimeHours of the view settings as the clock advances");
    command->add_option("--cloud", o->scene.cloudFile, "Cloud document (.cloud, .cloud.xml or .cloudgrid)");
    AddSkyViewOptions(command, o->scene);
    AddWindowOptions(command, o->scene);
    command->add_flag("--hdr", o->hdr, "cube: float faces (.hdr); screenshot: float pixels (an .hdr file)");
    command->add_option("--size", o->size, "cube, equirect: face size in pixels")->check(CLI::Range(8u, 2048u));
    AddSamplesOption(command, o->scene);
    command->add_flag("--no-sky-colour", o->noSkyColour, "cube: clouds on black instead of the sky");
    command->add_flag("--include-sun", o->includeSun, "cube: draw the sun into the faces");
    command->add_flag("--sun-file", o->sunFile,
                      "cube, equirect: also write BASE_sun.json beside each step's output (the sun as a light)");
    command->add_option("--rows", o->rows, "gradient: elevation steps (image height)")->check(CLI::Range(1u, 8192u));
    command->add_option("--columns", o->columns, "gradient: azimuth steps (image width)")->check(CLI::Range(1u, 8192u));
    command->add_option("--bits", o->bits, "gradient: float width of an .hdr file")->check(CLI::IsMember({16u, 32u}));
    command->add_option("--worker-steps", o->workerSteps)->group(""); // between the processes of --jobs
    // The clock of each step is the time-lapse's own.
    o->scene.timePlace.hourOption->group("");
    o->scene.timePlace.timeOption->group("");
    command->callback([o] {
        if (o->scene.timePlace.hourOption->count() || o->scene.timePlace.timeOption->count())
            throw UsageError("the time-lapse sets the clock itself: use --from and --to, not --hour or --time");
        Timelapse(*o);
    });
}

} // namespace nephora::cli
