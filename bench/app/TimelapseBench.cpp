// The command line's batch speed on the machine's cores:
// - timelapse_jobs2_vs_jobs1: the wall time of a 12-step sky-gradient time-lapse
//   (`nephora-cli export timelapse`) split over two processes (--jobs 2), against the same
//   time-lapse in one. Every run writes all twelve files afresh (--force).

#include "Ratios.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs the time-lapse once per iteration with the given job count, timing each run from spawn to
// exit as manual time; the folder is emptied first, so files from earlier runs never linger, and
// it is removed at the end.
void Timelapse(benchmark::State& state, int jobs) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "nephora-timelapse-bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The command line program is found next to this benchmark's own executable.
    const std::filesystem::path cli = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "nephora-cli";
    // From 06:00 to 17:00 in steps of 60 minutes gives the twelve frames, and %04d numbers their
    // files.
    std::vector<std::string> arguments = {cli.string(),
                                          "export",
                                          "timelapse",
                                          "--from",
                                          "06:00",
                                          "--to",
                                          "17:00",
                                          "--step",
                                          "60",
                                          "--kind",
                                          "gradient",
                                          "--out",
                                          (folder / "gradient_%04d.png").string(),
                                          "--force",
                                          "--jobs",
                                          std::to_string(jobs)};
    // These pointers point into the strings of arguments, so arguments must stay alive and
    // unchanged while the spawns below use them.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    // Only standard output is silenced; standard error still reaches the console.
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = -1;
        // status stays -1 when posix_spawn fails, so a failed spawn counts as a failed run below.
        int status = -1;
        if (posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ) == 0)
            waitpid(pid, &status, 0);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // A skipped run is left out of the reporter's collected times, so the ratio below is not
        // printed.
        if (status != 0) {
            state.SkipWithError("nephora-cli export timelapse failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&quiet);
    std::filesystem::remove_all(folder);
}

// UseManualTime and Iterations(2) give the run names the "/iterations:2/manual_time" suffix that
// the ratio must match exactly.
const bool Registered = [] {
    benchmark::RegisterBenchmark("cli/timelapse/jobs2", [](benchmark::State& state) { Timelapse(state, 2); })
        ->UseManualTime()
        ->Iterations(2);
    benchmark::RegisterBenchmark("baseline/timelapse/jobs1", [](benchmark::State& state) { Timelapse(state, 1); })
        ->UseManualTime()
        ->Iterations(2);
    return true;
}();

// The two-process time divided by the one-process time must be at most 0.65; for example, 6.5 s
// against 10 s just meets it.
NEPHORA_RATIO("timelapse_jobs2_vs_jobs1", "cli/timelapse/jobs2/iterations:2/manual_time",
              "baseline/timelapse/jobs1/iterations:2/manual_time", "<=", 0.65);

} // namespace
