#pragma once

#include <string>
#include <vector>

// Starting another program (the cube-map assembler, or a tool the user located) and waiting for it.
// The program gets an argument vector, never a command line for a shell, so file names holding
// spaces, quotes, ";" or "$(...)" reach it as they are.
namespace velk::base {

struct ProgramRun {
    bool started = false;    // false: no program could be started from the path; errorOutput says why
    bool signalled = false;  // ended by a signal (exitStatus is its number)
    int exitStatus = 0;      // its exit status
    std::string errorOutput; // its standard error (the last 4096 bytes), or why it did not start or was lost
};

// Runs the program arguments[0] with these arguments and waits for it. Only the child starts in
// workingDirectory (empty: ours); a relative program path is taken from our working directory.
// Standard input is /dev/null, standard output is ours, standard error is captured.
ProgramRun RunProgram(const std::vector<std::string>& arguments, const std::string& workingDirectory = {});

// A file beside the running program: its executable's folder + "/" + fileName (fileName alone when
// the executable cannot be found).
std::string PathBesideProgram(const std::string& fileName);

} // namespace velk::base
