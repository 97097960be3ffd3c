#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// Starting other programs (the cube-map assembler, a tool the user located, the time-lapse's
// worker copies of the command line) and waiting for them. A program gets an argument vector,
// never a command line for a shell, so file names holding spaces, quotes, ";" or "$(...)" reach it
// as they are.
namespace velk::base {

struct ProgramRun {
    bool started = false;    // false: no program could be started from the path; errorOutput says why
    bool signalled = false;  // ended by a signal (exitStatus is its number)
    int exitStatus = 0;      // its exit status
    std::string errorOutput; // its standard error (the last 4096 bytes), or why it did not start or was lost

    // Started and ended with status 0.
    bool Succeeded() const { return started && !signalled && exitStatus == 0; }
};

// Where a child's standard output goes.
enum class ChildOutput { Shared, Discarded };

// A program running beside ours: standard input /dev/null, standard output ours or discarded,
// standard error captured. Only the child starts in workingDirectory (empty: ours); a relative
// program path is taken from our working directory. A child still running when its object goes is
// killed and waited for, so none outlives its owner unseen or stays behind as a zombie.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& arguments, const std::string& workingDirectory = {},
                          ChildOutput output = ChildOutput::Shared);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&&) = delete;

    // Takes what the child wrote so far and whether it ended, without waiting: true once it has
    // ended (or never started); the run is then complete.
    bool Poll();
    // Waits for the child to end and returns how it ran.
    const ProgramRun& Wait();
    const ProgramRun& GetRun() const { return m_Run; }

private:
    // Reads the error output: all there is now (blocking: until the child closes it).
    void ReadErrorOutput(bool blocking);
    // Records the wait status; or that waiting for the child failed with that error.
    void Ended(int status);
    void Lost(int error);

    ProgramRun m_Run;
    pid_t m_Child = -1;   // -1: not started, or ended and waited for
    int m_ErrorPipe = -1; // our end of the child's standard error
};

// Runs the program arguments[0] with these arguments and waits for it (a ChildProcess that shares
// our standard output).
ProgramRun RunProgram(const std::vector<std::string>& arguments, const std::string& workingDirectory = {});

// A file beside the running program: its executable's folder + "/" + fileName (fileName alone when
// the executable cannot be found).
std::string PathBesideProgram(const std::string& fileName);

} // namespace velk::base
