/*
 * Builds the assembler's argument vectors from a CubeMapAssembly and runs them one after another,
 * retrying with a tool the user locates. AssemblerCommands combines DDSCommand and CrossCommand,
 * which both start from CommonPart, and splices the Extras switches into the first command just
 * before its trailing -exit. AssembleCubeMap picks the tool through ToolPathToRun and runs the
 * commands through RunAssemblerCommands. It then uses ShouldLocateTool to choose between asking
 * locateTool for another path and returning a failure worded by AssemblerFailure.
 */
#include "scene/CubeMapAssembler.h"

#include "base/TextFunctions.h"
#include "visual/representation/CubeFaces.h"

#include <filesystem>

namespace nephora::scene {

namespace {

using velk::base::ProgramRun;
using velk::visual::representation::CubeFaceNames;

// The part both command lines share: the tool, the six faces, and errors on the console.
std::vector<std::string> CommonPart(const std::string& toolPath, const CubeMapAssembly& assembly) {
    std::vector<std::string> arguments{toolPath};
    // CubeFaceNames and AssemblerFaces are indexed together, so each face file is tagged with the
    // assembler's own face name; baseName "cloudcube" with extension "tga" gives files named
    // "cloudcube_<face>.tga".
    for (std::size_t face = 0; face < CubeFaceNames.size(); ++face)
        arguments.push_back(std::string("-importFace") + AssemblerFaces[face] + ":" + assembly.baseName + "_" +
                            CubeFaceNames[face] + "." + assembly.extension);
    arguments.push_back("-consoleErrorOutput");
    return arguments;
}

// The panorama and lighting switches, which the first command carries.
std::vector<std::string> Extras(const CubeMapAssembly& assembly) {
    std::vector<std::string> extras;
    // Each switch is added only when its field is set, so an Extras that comes back empty means no
    // command needs to grow and no extra command is made.
    if (!assembly.equirect.empty())
        extras.push_back("-exportEquirect:" + assembly.equirect);
    if (assembly.equirectWidth != 0)
        extras.push_back("-equirectWidth:" + std::to_string(assembly.equirectWidth));
    if (!assembly.sphericalHarmonics.empty())
        extras.push_back("-exportIrradianceSH:" + assembly.sphericalHarmonics);
    return extras;
}

} // namespace

std::vector<std::string> DDSCommand(const std::string& toolPath, const CubeMapAssembly& assembly) {
    std::vector<std::string> arguments = CommonPart(toolPath, assembly);
    // HDR wins over the sky-colour choice: hdr true gives A16B16G16R16F whatever includeSkyColour
    // says; otherwise sky colour picks DXT1 and its absence picks DXT5.
    const char* format = assembly.hdr ? "A16B16G16R16F" : assembly.includeSkyColour ? "DXT1" : "DXT5";
    arguments.insert(arguments.end(), {"-exportFilename:" + assembly.baseName + ".dds", "-exportCubeDDS",
                                       std::string("-exportPixelFormat:") + format});
    // GGX prefiltering stores its results in the mip levels, so it turns on -exportMips even when
    // mips is false.
    if (assembly.mips || assembly.prefilterGGX)
        arguments.push_back("-exportMips");
    if (assembly.prefilterGGX)
        arguments.push_back("-prefilterGGX");
    // -exit is always last, which AssemblerCommands relies on when it inserts the extras at end()
    // - 1.
    arguments.push_back("-exit");
    return arguments;
}

std::vector<std::string> CrossCommand(const std::string& toolPath, const CubeMapAssembly& assembly) {
    std::vector<std::string> arguments = CommonPart(toolPath, assembly);
    const char* format = assembly.hdr ? "A16B16G16R16F" : "A8B8G8R8";
    arguments.insert(arguments.end(), {"-exportCrossPrefix:" + assembly.baseName, "-exportCubeCross",
                                       std::string("-exportPixelFormat:") + format, "-exit"});
    return arguments;
}

std::vector<std::vector<std::string>> AssemblerCommands(const std::string& toolPath, const CubeMapAssembly& assembly) {
    std::vector<std::vector<std::string>> commands;
    if (assembly.makeDDS)
        commands.push_back(DDSCommand(toolPath, assembly));
    if (assembly.makeCross)
        commands.push_back(CrossCommand(toolPath, assembly));
    // When neither the DDS nor the cross is asked for but a panorama or lighting file is, a bare
    // command (the common part plus -exit) is made to carry the switches.
    if (const std::vector<std::string> extras = Extras(assembly); !extras.empty()) {
        if (commands.empty()) {
            commands.push_back(CommonPart(toolPath, assembly));
            commands.back().push_back("-exit");
        }
        std::vector<std::string>& first = commands.front();
        // end() - 1 is the trailing -exit that every command built here ends with; only the first
        // command gets the extras, so the panorama and lighting files are made once.
        first.insert(first.end() - 1, extras.begin(), extras.end()); // before its -exit
    }
    return commands;
}

ProgramRun RunAssemblerCommands(const std::vector<std::vector<std::string>>& commands, const std::string& directory) {
    ProgramRun run;
    // started is set before the loop so that, with no commands to run, the returned run does not
    // read as a tool that never started.
    run.started = true;
    for (const std::vector<std::string>& command : commands) {
        run = velk::base::RunProgram(command, directory);
        // The sequence stops at the first failure, so a later command never runs after a failed
        // one, and the failing run is what is returned.
        if (!run.Succeeded())
            break;
    }
    return run;
}

// True for a run that never started or that exited normally with status 1; because signalled is
// checked first, signal number 1 does not count.
bool ShouldLocateTool(const ProgramRun& run) { return !run.started || (!run.signalled && run.exitStatus == 1); }

std::string AssemblerFailure(const ProgramRun& run) {
    const std::string output = velk::base::LastNonEmptyLine(run.errorOutput);
    if (!run.started)
        return "could not be started" + (output.empty() ? std::string() : ": " + output);
    // For a signalled run, exitStatus holds the signal number, which is why both branches format
    // the same field.
    const std::string reason = run.signalled ? "ended by signal " + std::to_string(run.exitStatus)
                                             : "exited with status " + std::to_string(run.exitStatus);
    return output.empty() ? reason : reason + ": " + output;
}

std::string BundledAssemblerPath() { return velk::base::PathBesideProgram(AssemblerFileName); }

std::string ToolPathToRun(const std::string& remembered) {
    // An empty path means no tool is known; it stays empty so that AssembleCubeMap asks locateTool
    // rather than falling back.
    if (remembered.empty())
        return remembered;
    std::error_code error;
    // The error_code overload keeps a filesystem error from throwing; an error counts as "not
    // there" and falls back to the bundled assembler.
    return std::filesystem::exists(remembered, error) ? remembered : BundledAssemblerPath();
}

velk::base::Result AssembleCubeMap(std::string& toolPath, const CubeMapAssembly& assembly, const std::string& directory,
                                   const std::function<bool(std::string& toolPath)>& locateTool) {
    // Building the commands with the current path only tests whether the assembly asks for
    // anything; an assembly that asks for nothing succeeds without a tool being run or located.
    if (AssemblerCommands(toolPath, assembly).empty())
        return {};
    // Succeeds only when a callback is set, it returns true and it leaves a non-empty path; any
    // other outcome is treated as a cancel, which ends the assembly without a failure.
    const auto locate = [&] { return locateTool && locateTool(toolPath) && !toolPath.empty(); };
    if (toolPath.empty() && !locate())
        return {};
    std::error_code error;
    // The folder is checked once, before any tool runs, so a missing folder is reported as such
    // and not as a tool failure that would prompt for another tool.
    if (!directory.empty() && !std::filesystem::is_directory(directory, error))
        return velk::base::Result::Failure(directory, "the folder of the cube faces is not there");
    // The commands run from the first again with every tool the user locates.
    for (;;) {
        // Resolved on every pass because locate may have changed toolPath, and the commands are
        // rebuilt so the new tool becomes argument 0.
        const std::string tool = ToolPathToRun(toolPath);
        const ProgramRun run = RunAssemblerCommands(AssemblerCommands(tool, assembly), directory);
        if (run.Succeeded())
            return {};
        if (!ShouldLocateTool(run))
            return velk::base::Result::Failure(tool, AssemblerFailure(run));
        // The loop ends only on success, on a failure that locating a tool cannot help, or when
        // the user declines to locate one.
        if (!locate())
            return {};
    }
}

} // namespace nephora::scene
