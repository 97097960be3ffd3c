#pragma once

#include <string>
#include <vector>

// Starting another program of ours (the cube-map assembler) and waiting for it. The program gets an
// argument vector, never a command line for a shell, so file names holding spaces, quotes, ";" or
// "$(...)" reach it as they are.
namespace nephora::cli {

struct ProgramRun {
    bool started = false;    // false: no program could be started from the path; errorOutput says why
    bool signalled = false;  // ended by a signal (exitStatus is its number)
    int exitStatus = 0;      // the exit status (-1 when it could not be learnt)
    std::string errorOutput; // its standard error (the last 4096 bytes), or why it did not start
};

// Runs arguments[0] (a path) with these arguments in our working directory and waits for it.
// Standard input is /dev/null, standard output is ours, standard error is captured.
ProgramRun RunProgram(const std::vector<std::string>& arguments);

// path beside the running program: its executable's folder + "/" + fileName.
std::string PathBesideProgram(const std::string& fileName);

} // namespace nephora::cli
