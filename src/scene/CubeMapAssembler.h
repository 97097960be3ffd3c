#pragma once

#include "base/ProgramRun.h"
#include "base/Result.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

// The cube-map assembler: the command-line tool that joins the six exported cube faces into one
// DDS cube map, a vertical-cross image, a panorama or spherical-harmonic lighting. It is the program
// "nephora-cubemap" installed beside Nephora, or any tool the user locates that takes the same
// command line. The export pane and `nephora-cli export cube` both drive it through this client. It
// is started with an argument vector, never through a shell, so a face name holding quotes,
// semicolons or "$(...)" reaches it as it is.
namespace nephora::scene {

// The program's file name beside Nephora, and the tool path remembered by default.
inline constexpr const char* AssemblerFileName = "nephora-cubemap";

// The assembler's name for each face of CubeFaceNames ("bottom" … "back"), in the order the
// command line imports them: its own convention for the same faces.
inline constexpr std::array<const char*, 6> AssemblerFaces = {"ZNeg", "ZPos", "XPos", "XNeg", "YPos", "YNeg"};

// What one assembly works on and what it makes. The faces are baseName + "_" + face + "." +
// extension, found by file name from where the assembler runs; what it makes is named after
// baseName too.
struct CubeMapAssembly {
    std::string baseName;  // no extension; a folder only relative to where it runs: "cloudcube", "out/sky"
    std::string extension; // of the faces, without the dot: "tga", "jpg", "hdr"
    bool hdr = false;
    bool includeSkyColour = true;
    bool makeDDS = false;   // baseName.dds
    bool makeCross = false; // the vertical cross, baseName + the assembler's suffix
    // With the DDS cube: a full mip chain, or one whose levels hold the sky convolved with GGX.
    bool mips = false;
    bool prefilterGGX = false;
    // Made by the first command (or by one of their own when neither cube is asked for).
    std::string equirect;           // a panorama file; empty: none
    unsigned equirectWidth = 0;     // 0: the assembler's default, four face widths
    std::string sphericalHarmonics; // a JSON file; empty: none
};

// The command lines, argument by argument; the tool path is the first.
//   DDS:   tool -importFace<F>:<face file> ×6 -consoleErrorOutput -exportFilename:<base>.dds
//          -exportCubeDDS -exportPixelFormat:<A16B16G16R16F in HDR, else DXT1 with sky colour,
//          DXT5 without (the clouds alone need alpha)> [-exportMips] [-prefilterGGX] -exit
//   Cross: tool -importFace<F>:<face file> ×6 -consoleErrorOutput -exportCrossPrefix:<base>
//          -exportCubeCross -exportPixelFormat:<A16B16G16R16F in HDR, else A8B8G8R8> -exit
// The panorama and lighting switches (-exportEquirect:, -equirectWidth:, -exportIrradianceSH:) go
// before the first command's -exit.
std::vector<std::string> DDSCommand(const std::string& toolPath, const CubeMapAssembly& assembly);
std::vector<std::string> CrossCommand(const std::string& toolPath, const CubeMapAssembly& assembly);
// The commands the assembly asks for, the DDS one first; none when it asks for nothing.
std::vector<std::vector<std::string>> AssemblerCommands(const std::string& toolPath, const CubeMapAssembly& assembly);

// Runs the commands one after another in directory (empty: ours); the first run that does not end
// with status 0 ends the sequence and is returned, else the last.
velk::base::ProgramRun RunAssemblerCommands(const std::vector<std::vector<std::string>>& commands,
                                            const std::string& directory);
// A tool that did not start. Exit status 1 counts as one: a wrapper that cannot find the real
// program ends with it, and so did the command interpreter the tool was once started through.
bool ShouldLocateTool(const velk::base::ProgramRun& run);
// Why a run failed, in one line, with the last line the tool wrote on standard error: "exited with
// status 3: cannot read c_top.tga", "ended by signal 9", "could not be started: <why>".
std::string AssemblerFailure(const velk::base::ProgramRun& run);

// The assembler installed beside the running program: its executable's directory +
// "/nephora-cubemap".
std::string BundledAssemblerPath();
// The tool to start for the remembered path: that path when a file is there (relative to the
// working directory), else the bundled assembler. An empty path stays empty: no tool is known.
std::string ToolPathToRun(const std::string& remembered);

// Assembles the faces in directory (empty: the working directory) as the assembly asks, for the
// user of the window. An empty toolPath asks for the tool first. A tool that does not start (or
// ends with status 1) asks locateTool for another: false ends the assembly, true stores the chosen
// path in toolPath and runs the commands again from the first. A cancelled locate is no failure.
// A tool that fails otherwise is, naming the tool and AssemblerFailure.
velk::base::Result AssembleCubeMap(std::string& toolPath, const CubeMapAssembly& assembly, const std::string& directory,
                                   const std::function<bool(std::string& toolPath)>& locateTool);

} // namespace nephora::scene
