#include "base/ProgramRun.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

extern char** environ;

namespace velk::base {

namespace {

// The tail of a program's error output kept: the cause is usually at its end.
constexpr std::size_t KeptErrorOutput = 4096;

std::string SystemReason(int error) { return std::error_code(error, std::generic_category()).message(); }

ProgramRun NotStarted(const std::string& reason) {
    ProgramRun run;
    run.errorOutput = reason;
    return run;
}

// Closes a descriptor when it goes.
class Descriptor {
public:
    explicit Descriptor(int descriptor = -1) : m_Descriptor(descriptor) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_Descriptor; }
    void Close() {
        if (m_Descriptor >= 0)
            close(m_Descriptor);
        m_Descriptor = -1;
    }

private:
    int m_Descriptor;
};

// The spawn attributes' file actions, destroyed when they go.
class FileActions {
public:
    FileActions() { m_Ready = posix_spawn_file_actions_init(&m_Actions) == 0; }
    ~FileActions() {
        if (m_Ready)
            posix_spawn_file_actions_destroy(&m_Actions);
    }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    bool IsReady() const { return m_Ready; }
    posix_spawn_file_actions_t* Get() { return &m_Actions; }

private:
    posix_spawn_file_actions_t m_Actions{};
    bool m_Ready = false;
};

} // namespace

ProgramRun RunProgram(const std::vector<std::string>& arguments, const std::string& workingDirectory) {
    if (arguments.empty() || arguments.front().empty())
        return NotStarted("no program given");
    // The child resolves a relative path after entering its working directory: make it absolute
    // against ours first.
    std::error_code error;
    const std::string program = std::filesystem::absolute(arguments.front(), error).string();
    if (error)
        return NotStarted(error.message());
    const std::string directory = workingDirectory.empty() ? "." : workingDirectory;

    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return NotStarted("no pipe for its error output: " + SystemReason(errno));
    Descriptor readEnd(pipeEnds[0]);
    Descriptor writeEnd(pipeEnds[1]);

    FileActions actions;
    if (!actions.IsReady() || posix_spawn_file_actions_addopen(actions.Get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0) ||
        posix_spawn_file_actions_adddup2(actions.Get(), writeEnd.Get(), STDERR_FILENO) ||
        posix_spawn_file_actions_addchdir_np(actions.Get(), directory.c_str()))
        return NotStarted("cannot prepare its start");

    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.front() = const_cast<char*>(program.c_str());
    argv.push_back(nullptr);

    pid_t child = 0;
    // glibc reports a failed chdir or exec here, with the child already gone.
    if (const int failed = posix_spawn(&child, program.c_str(), actions.Get(), nullptr, argv.data(), environ))
        return NotStarted(SystemReason(failed));
    writeEnd.Close(); // the child's copy stays open until it ends

    ProgramRun run;
    run.started = true;
    char buffer[4096];
    for (;;) {
        const ssize_t count = read(readEnd.Get(), buffer, sizeof buffer);
        if (count > 0) {
            run.errorOutput.append(buffer, static_cast<std::size_t>(count));
            if (run.errorOutput.size() > KeptErrorOutput)
                run.errorOutput.erase(0, run.errorOutput.size() - KeptErrorOutput);
        } else if (count == 0 || errno != EINTR) {
            break;
        }
    }
    int status = 0;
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
    return error ? fileName : (program.parent_path() / fileName).string();
}

} // namespace velk::base
