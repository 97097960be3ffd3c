/*
 * Runs another program from an argument vector with posix_spawn, giving it /dev/null as standard
 * input and a pipe as standard error. It drains that pipe until end of file, keeping only the last
 * KeptErrorOutput bytes, and only then reaps the child and decodes its wait status. Any failure
 * before the child exists returns a ProgramRun with started false and the reason in errorOutput.
 * PathBesideProgram joins a file name to the folder of the running executable.
 */
#include "ProgramRun.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

extern char** environ;

namespace nephora::cli {

namespace {

// The tail of the error output kept: a program's reason is usually at its end.
constexpr std::size_t KeptErrorOutput = 4096;

std::string SystemReason(int error) { return std::error_code(error, std::generic_category()).message(); }

ProgramRun NotStarted(const std::string& reason) {
    ProgramRun run;
    run.errorOutput = reason;
    return run;
}

} // namespace

ProgramRun RunProgram(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments.front().empty())
        return NotStarted("no program given");
    int pipeEnds[2];
    // Close-on-exec keeps both pipe ends out of the child. The dup2 onto standard error gives the
    // child a descriptor of its own that does not carry that flag.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return NotStarted("no pipe for its error output: " + SystemReason(errno));
    const int readEnd = pipeEnds[0];
    const int writeEnd = pipeEnds[1];

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const bool prepared = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0 &&
                          posix_spawn_file_actions_adddup2(&actions, writeEnd, STDERR_FILENO) == 0;
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    // glibc reports a failed exec here, with the child already gone.
    const int failed = prepared ? posix_spawn(&child, argv.front(), &actions, nullptr, argv.data(), environ) : EINVAL;
    posix_spawn_file_actions_destroy(&actions);
    // Without this close the parent would still hold a writer itself, and the read loop below
    // would never see end of file.
    close(writeEnd); // the child's copy stays open until it ends
    if (failed) {
        close(readEnd);
        return NotStarted(SystemReason(failed));
    }

    ProgramRun run;
    run.started = true;
    char buffer[4096];
    for (;;) {
        const ssize_t count = read(readEnd, buffer, sizeof buffer);
        if (count > 0) {
            run.errorOutput.append(buffer, static_cast<std::size_t>(count));
            // For example, 4000 kept bytes plus a 200-byte read make 4200, so the first 104 are
            // dropped.
            if (run.errorOutput.size() > KeptErrorOutput)
                run.errorOutput.erase(0, run.errorOutput.size() - KeptErrorOutput);
        } else if (count == 0 || errno != EINTR) {
            break;
        }
    }
    close(readEnd);
    int status = 0;
    // Retried on EINTR. Any other failure leaves started true, but sets exitStatus to -1 and puts
    // the reason in place of the captured output.
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) {
            run.exitStatus = -1;
            run.errorOutput = "lost track of it: " + SystemReason(errno);
            return run;
        }
    run.signalled = WIFSIGNALED(status);
    run.exitStatus = run.signalled ? WTERMSIG(status) : WEXITSTATUS(status);
    return run;
}

std::string PathBesideProgram(const std::string& fileName) {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    // Without /proc/self/exe the bare name comes back, so it then resolves against the working
    // directory.
    return error ? fileName : (program.parent_path() / fileName).string();
}

} // namespace nephora::cli
