/*
 * Starts a program with posix_spawn, with stdin from /dev/null and stderr into a pipe. Then it
 * follows the child. Poll checks without blocking. Wait blocks until the child ends. Both collect
 * the tail of its error output into m_Run, and the destructor kills and reaps a child still
 * running. RunProgram is the blocking one-call form.
 */
#include "base/ProgramRun.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

// The child inherits this process's environment unchanged.
extern char** environ;

namespace velk::base {

namespace {

// The tail of a program's error output kept: the cause is usually at its end.
constexpr std::size_t KeptErrorOutput = 4096;

// Turns an errno value into its generic-category message.
std::string SystemReason(int error) { return std::error_code(error, std::generic_category()).message(); }

// Closes a descriptor when it goes.
class Descriptor {
public:
    explicit Descriptor(int descriptor = -1) : m_Descriptor(descriptor) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_Descriptor; }
    // Hands the descriptor to the caller; this object then closes nothing.
    int Release() {
        const int descriptor = m_Descriptor;
        m_Descriptor = -1;
        return descriptor;
    }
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
    // Destroy is called only when init succeeded.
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

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, const std::string& workingDirectory,
                           ChildOutput output) {
    // An empty argument list or an empty program name never starts a child. The reason goes in
    // errorOutput.
    if (arguments.empty() || arguments.front().empty()) {
        m_Run.errorOutput = "no program given";
        return;
    }
    // The child resolves a relative path after entering its working directory: make it absolute
    // against ours first.
    std::error_code error;
    const std::string program = std::filesystem::absolute(arguments.front(), error).string();
    if (error) {
        m_Run.errorOutput = error.message();
        return;
    }
    // An empty directory means the child stays in ours.
    const std::string directory = workingDirectory.empty() ? "." : workingDirectory;

    int pipeEnds[2];
    // O_CLOEXEC keeps both pipe ends out of any program started later. The dup2 onto stderr below
    // gives the child a copy without that flag.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        m_Run.errorOutput = "no pipe for its error output: " + SystemReason(errno);
        return;
    }
    Descriptor readEnd(pipeEnds[0]);
    Descriptor writeEnd(pipeEnds[1]);

    FileActions actions;
    // Each file-action call returns nonzero on failure, and the || stops at the first one. Stdin
    // from /dev/null means the child never waits for our input. Without Discarded, stdout is
    // inherited.
    if (!actions.IsReady() || posix_spawn_file_actions_addopen(actions.Get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0) ||
        (output == ChildOutput::Discarded &&
         posix_spawn_file_actions_addopen(actions.Get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0)) ||
        posix_spawn_file_actions_adddup2(actions.Get(), writeEnd.Get(), STDERR_FILENO) ||
        posix_spawn_file_actions_addchdir_np(actions.Get(), directory.c_str())) {
        m_Run.errorOutput = "cannot prepare its start";
        return;
    }

    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // The argv strings point into arguments and program, which outlive the spawn.
    argv.front() = const_cast<char*>(program.c_str());
    argv.push_back(nullptr);

    pid_t child = 0;
    // glibc reports a failed chdir or exec here, with the child already gone.
    if (const int failed = posix_spawn(&child, program.c_str(), actions.Get(), nullptr, argv.data(), environ)) {
        m_Run.errorOutput = SystemReason(failed);
        return;
    }
    m_Child = child;
    m_Run.started = true;
    // Closing our write end lets reads see end-of-file once the child's copy closes. With it open,
    // a blocking read would never end.
    writeEnd.Close(); // the child's copy stays open until it ends
    m_ErrorPipe = readEnd.Release();
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : m_Run(std::move(other.m_Run)), m_Child(other.m_Child), m_ErrorPipe(other.m_ErrorPipe) {
    // The moved-from object then neither kills nor closes anything in its destructor.
    other.m_Child = -1;
    other.m_ErrorPipe = -1;
}

ChildProcess::~ChildProcess() {
    if (m_Child > 0) {
        // A child still running is killed, then reaped, so it does not stay behind as a zombie.
        kill(m_Child, SIGKILL);
        Wait();
    }
    if (m_ErrorPipe >= 0)
        close(m_ErrorPipe);
}

void ChildProcess::ReadErrorOutput(bool blocking) {
    if (m_ErrorPipe < 0)
        return;
    char buffer[4096];
    for (;;) {
        if (!blocking) {
            // A zero timeout makes poll only check for data waiting.
            pollfd ready{m_ErrorPipe, POLLIN, 0};
            if (poll(&ready, 1, 0) <= 0)
                return;
        }
        const ssize_t count = read(m_ErrorPipe, buffer, sizeof buffer);
        if (count > 0) {
            m_Run.errorOutput.append(buffer, static_cast<std::size_t>(count));
            // Only the last KeptErrorOutput bytes are kept: 4000 held plus 200 read is 4200, so
            // the first 104 are erased.
            if (m_Run.errorOutput.size() > KeptErrorOutput)
                m_Run.errorOutput.erase(0, m_Run.errorOutput.size() - KeptErrorOutput);
        } else if (count == 0 || errno != EINTR) {
            close(m_ErrorPipe); // the child closed it (or it broke): nothing more will come
            m_ErrorPipe = -1;
            return;
        }
    }
}

void ChildProcess::Ended(int status) {
    m_Child = -1;
    m_Run.signalled = WIFSIGNALED(status);
    // For a child ended by a signal, exitStatus holds that signal's number, not an exit code.
    m_Run.exitStatus = m_Run.signalled ? WTERMSIG(status) : WEXITSTATUS(status);
}

void ChildProcess::Lost(int error) {
    m_Child = -1;
    m_Run.exitStatus = -1;
    // This replaces any error output collected so far with the reason.
    m_Run.errorOutput = "lost track of it: " + SystemReason(error);
}

bool ChildProcess::Poll() {
    if (m_Child <= 0)
        return true;
    ReadErrorOutput(false);
    int status = 0;
    const pid_t waited = waitpid(m_Child, &status, WNOHANG);
    // 0 means still running; an interrupted call counts as still running too.
    if (waited == 0 || (waited < 0 && errno == EINTR))
        return false;
    if (waited < 0) {
        Lost(errno);
        return true;
    }
    Ended(status);
    ReadErrorOutput(true); // what it wrote last; its end of the pipe is closed
    return true;
}

const ProgramRun& ChildProcess::Wait() {
    if (m_Child <= 0)
        return m_Run;
    // Reading to end-of-file before waitpid keeps a child that writes more than the pipe holds
    // from blocking while we wait.
    ReadErrorOutput(true);
    int status = 0;
    while (waitpid(m_Child, &status, 0) < 0)
        if (errno != EINTR) {
            Lost(errno);
            return m_Run;
        }
    Ended(status);
    return m_Run;
}

ProgramRun RunProgram(const std::vector<std::string>& arguments, const std::string& workingDirectory) {
    // The run is copied out before the temporary goes. The child is already reaped, so its
    // destructor kills nothing.
    return ChildProcess(arguments, workingDirectory).Wait();
}

std::string PathBesideProgram(const std::string& fileName) {
    std::error_code error;
    // /proc/self/exe names the running executable. If it cannot be read, fileName comes back bare,
    // relative to the working directory.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? fileName : (program.parent_path() / fileName).string();
}

} // namespace velk::base
