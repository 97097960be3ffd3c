/*
 * Builds the command lines for the cube-map assembler, runs them as child processes, and asks the
 * user for another tool when one cannot be started. AssembleCubeMap drives the rest: it returns at
 * once when nothing is asked for, gets a tool if none is known, and checks the folder. It then
 * runs the commands from AssemblerCommands (DDS first, then cross) in that folder and stops at the
 * first one that does not succeed. A tool that did not start, or that exited with status 1, sends
 * it back through locateTool and then to the first command again. Any other failure becomes a
 * Result naming the tool and the text from FailureReason.
 */
#include "app/CubeMapAssembler.h"

#include "base/ProgramRun.h"

#include <filesystem>

namespace nephora::app {

namespace {

// The part both command lines share: the tool, the six faces, and errors on the console.
std::vector<std::string> CommonPart(const std::string& toolPath, const CubeMapAssembly& assembly) {
    // The tool path goes first because RunTool starts the program named by arguments[0].
    std::vector<std::string> arguments{toolPath};
    // The two face tables are paired by index. With baseName "cloudcube" and extension "tga", face
    // 0 gives "-importFaceZNeg:cloudcube_bottom.tga".
    for (std::size_t face = 0; face < CubeFaces.size(); ++face)
        arguments.push_back(std::string("-importFace") + AssemblerFaces[face] + ":" + assembly.baseName + "_" +
                            CubeFaces[face] + "." + assembly.extension);
    arguments.push_back("-consoleErrorOutput");
    return arguments;
}

// "nephora-cubemap exited with status 3: <its error output>".
std::string FailureReason(const ToolRun& run) {
    // When the tool was ended by a signal, exitStatus holds the signal's number, so the same field
    // fills both wordings.
    std::string reason = run.signalled ? "ended by signal " + std::to_string(run.exitStatus)
                                       : "exited with status " + std::to_string(run.exitStatus);
    std::string output = run.errorOutput;
    // Trailing newlines, carriage returns and spaces are trimmed. Status 3 with "bad face\n" gives
    // "exited with status 3: bad face". Output that is only whitespace leaves the reason alone.
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r' || output.back() == ' '))
        output.pop_back();
    return output.empty() ? reason : reason + ": " + output;
}

} // namespace

std::vector<std::string> DDSCommand(const std::string& toolPath, const CubeMapAssembly& assembly) {
    std::vector<std::string> arguments = CommonPart(toolPath, assembly);
    // HDR takes precedence over the sky-colour switch. In LDR, DXT1 is used with the sky colour
    // and DXT5 without it.
    const char* format = assembly.hdr ? "A16B16G16R16F" : assembly.includeSkyColour ? "DXT1" : "DXT5";
    arguments.insert(arguments.end(), {"-exportFilename:" + assembly.baseName + ".dds", "-exportCubeDDS",
                                       std::string("-exportPixelFormat:") + format, "-exit"});
    return arguments;
}

std::vector<std::string> CrossCommand(const std::string& toolPath, const CubeMapAssembly& assembly) {
    std::vector<std::string> arguments = CommonPart(toolPath, assembly);
    // The cross has no sky-colour case: its LDR format always carries alpha.
    const char* format = assembly.hdr ? "A16B16G16R16F" : "A8B8G8R8";
    arguments.insert(arguments.end(), {"-exportCrossPrefix:" + assembly.baseName, "-exportCubeCross",
                                       std::string("-exportPixelFormat:") + format, "-exit"});
    return arguments;
}

// The DDS command always comes before the cross when both are asked for. AssembleCubeMap returns
// before calling this when neither is.
std::vector<std::vector<std::string>> AssemblerCommands(const std::string& toolPath, const CubeMapAssembly& assembly) {
    std::vector<std::vector<std::string>> commands;
    if (assembly.makeDDS)
        commands.push_back(DDSCommand(toolPath, assembly));
    if (assembly.makeCross)
        commands.push_back(CrossCommand(toolPath, assembly));
    return commands;
}

ToolRun RunTool(const std::vector<std::string>& arguments, const std::string& workingDirectory) {
    const velk::base::ProgramRun ran = velk::base::RunProgram(arguments, workingDirectory);
    ToolRun run;
    run.errorOutput = ran.errorOutput;
    // A run that never started keeps exitStatus 0 and signalled false, and errorOutput says why.
    // ShouldLocateTool is true for it through NotStarted alone.
    if (!ran.started) {
        run.outcome = ToolRun::NotStarted;
        return run;
    }
    run.signalled = ran.signalled;
    run.exitStatus = ran.exitStatus;
    // Only a clean exit with status 0 counts as success. A signal counts as Failed whatever its
    // number.
    run.outcome = !ran.signalled && ran.exitStatus == 0 ? ToolRun::Succeeded : ToolRun::Failed;
    return run;
}

std::string BundledAssemblerPath() { return velk::base::PathBesideProgram(AssemblerFileName); }

std::string ToolPathToRun(const std::string& remembered) {
    // An empty path is not replaced by the bundled assembler: the caller has to locate a tool
    // first.
    if (remembered.empty())
        return remembered;
    std::error_code error;
    // The error_code overload does not throw. A path that cannot be examined counts as absent, and
    // the bundled assembler is run in its place.
    return std::filesystem::exists(remembered, error) ? remembered : BundledAssemblerPath();
}

velk::base::Result AssembleCubeMap(std::string& toolPath, const CubeMapAssembly& assembly, const std::string& directory,
                                   const std::function<bool(std::string& toolPath)>& locateTool) {
    // Asking for neither output succeeds without a tool, without a folder check, and without
    // starting anything.
    if (!assembly.makeDDS && !assembly.makeCross)
        return {};
    // Counts as located only when there is a callback, it returns true, and it leaves a non-empty
    // path. Anything else is treated as a cancel.
    const auto locate = [&] { return locateTool && locateTool(toolPath) && !toolPath.empty(); };
    // No known tool and a declined locate ends with an empty Result, so the caller reports
    // nothing.
    if (toolPath.empty() && !locate())
        return {};
    std::error_code error;
    // An empty directory means the working directory and is not checked.
    if (!directory.empty() && !std::filesystem::is_directory(directory, error))
        return velk::base::Result::Failure(directory, "the folder of the cube faces is not there");
    // The commands run from the first again with every tool the user locates.
    for (;;) {
        // Recomputed on each pass because locate() may have replaced toolPath since the last one.
        const std::string tool = ToolPathToRun(toolPath);
        ToolRun run;
        for (const std::vector<std::string>& command : AssemblerCommands(tool, assembly)) {
            run = RunTool(command, directory);
            if (run.outcome != ToolRun::Succeeded)
                break;
        }
        if (run.outcome == ToolRun::Succeeded)
            return {};
        // Exit status 3, for example, ends here with a failure. Status 1 falls through to locate
        // another tool.
        if (!run.ShouldLocateTool())
            return velk::base::Result::Failure(tool, FailureReason(run));
        // The loop ends only on success, on a failure that is not a missing tool, or on a declined
        // locate.
        if (!locate())
            return {};
    }
}

} // namespace nephora::app
