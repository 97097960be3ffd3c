#pragma once

#include "base/Result.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

// The cube-map assembler: the command-line tool that joins the six exported cube faces into one
// DDS cube map or one vertical-cross image. It is the program "nephora-cubemap" installed beside
// Nephora, or any tool the user locates that takes the same command line. It is started with an
// argument vector, never through a shell, so a face name holding quotes, semicolons or "$(...)"
// reaches it as it is.
namespace nephora::app {

// The program's file name beside Nephora, and the tool path remembered by default.
inline constexpr const char* AssemblerFileName = "nephora-cubemap";

// The faces as the export names them, and the assembler's name for each, in the order the
// command line imports them. World axes x east, y north, z up: "bottom" looks down (-z), "left"
// west, "front" north. The assembler's face names are its own convention for the same faces.
inline constexpr std::array<const char*, 6> CubeFaces = {"bottom", "top", "left", "right", "front", "back"};
inline constexpr std::array<const char*, 6> AssemblerFaces = {"ZNeg", "ZPos", "XPos", "XNeg", "YPos", "YNeg"};

// What one assembly works on and what it makes. The faces are baseName + "_" + face + "." +
// extension in the cube-map directory; the assembler runs there and finds them by file name.
struct CubeMapAssembly {
    std::string baseName;  // no directory, no extension: "cloudcube"
    std::string extension; // of the faces, without the dot: "tga", "jpg", "hdr"
    bool hdr = false;
    bool includeSkyColour = true;
    bool makeDDS = false;
    bool makeCross = false;
};

// The command lines, argument by argument; the tool path is the first.
//   DDS:   tool -importFace<F>:<face file> ×6 -consoleErrorOutput -exportFilename:<base>.dds
//          -exportCubeDDS -exportPixelFormat:<A16B16G16R16F in HDR, else DXT1 with sky colour,
//          DXT5 without (the clouds alone need alpha)> -exit
//   Cross: tool -importFace<F>:<face file> ×6 -consoleErrorOutput -exportCrossPrefix:<base>
//          -exportCubeCross -exportPixelFormat:<A16B16G16R16F in HDR, else A8B8G8R8> -exit
std::vector<std::string> DDSCommand(const std::string& toolPath, const CubeMapAssembly& assembly);
std::vector<std::string> CrossCommand(const std::string& toolPath, const CubeMapAssembly& assembly);
// The commands the assembly asks for, the DDS one first; none when it asks for neither.
std::vector<std::vector<std::string>> AssemblerCommands(const std::string& toolPath, const CubeMapAssembly& assembly);

// How one run of a tool ended.
struct ToolRun {
    enum Outcome {
        Succeeded,  // exit status 0
        NotStarted, // no program could be started from the path (missing, not executable)
        Failed      // another exit status, or ended by a signal
    };
    Outcome outcome = Succeeded;
    int exitStatus = 0;      // the exit status, or the signal's number when ended by one
    bool signalled = false;  // ended by a signal
    std::string errorOutput; // what it wrote on standard error (its last 4096 bytes), or why it did not start

    // Exit status 1 is counted as a tool that did not start: a wrapper that cannot find the real
    // program ends with it, and so did the command interpreter the tool was once started through.
    bool ShouldLocateTool() const {
        return outcome == NotStarted || (outcome == Failed && !signalled && exitStatus == 1);
    }
};

// Runs the program arguments[0] with these arguments in workingDirectory and waits for it. The
// program's own working directory is left as it is: only the child starts in workingDirectory (a
// relative tool path is taken from the program's working directory). Standard input is
// /dev/null, standard output is shared, standard error is captured.
ToolRun RunTool(const std::vector<std::string>& arguments, const std::string& workingDirectory);

// The assembler installed beside the running program: its executable's directory +
// "/nephora-cubemap".
std::string BundledAssemblerPath();
// The tool to start for the remembered path: that path when a file is there (relative to the
// working directory), else the bundled assembler. An empty path stays empty: no tool is known.
std::string ToolPathToRun(const std::string& remembered);

// Assembles the faces in directory (empty: the working directory) as the assembly asks. An empty
// toolPath asks for the tool first. A tool that does not start (or ends with status 1) asks
// locateTool for another: false ends the assembly, true stores the chosen path in toolPath and
// runs the commands again from the first. A cancelled locate is no failure. A tool that fails
// otherwise is, naming the tool and what it wrote on standard error.
velk::base::Result AssembleCubeMap(std::string& toolPath, const CubeMapAssembly& assembly, const std::string& directory,
                                   const std::function<bool(std::string& toolPath)>& locateTool);

} // namespace nephora::app
