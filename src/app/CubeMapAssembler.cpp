#include "app/CubeMapAssembler.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

extern char** environ;

namespace nephora::app {

namespace {

// The tail of a tool's error output kept for the message: the cause is usually at its end.
constexpr std::size_t KeptErrorOutput = 4096;

// The part both command lines share: the tool, the six faces, and errors on the console.
std::vector<std::string> CommonPart(const std::string& toolPath, const CubeMapAssembly& assembly) {
    std::vector<std::string> arguments{toolPath};
    for (std::size_t face = 0; face < CubeFaces.size(); ++face)
        arguments.push_back(std::string("-importFace") + AssemblerFaces[face] + ":" + assembly.baseName + "_" +
                            CubeFaces[face] + "." + assembly.extension);
    arguments.push_back("-consoleErrorOutput");
    return arguments;
}

std::string SystemReason(int error) { return std::error_code(error, std::generic_category()).message(); }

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
    posix_spawn_file_actions_t m_Actions;
    bool m_Ready = false;
};

ToolRun NotStarted(std::string reason) {
    ToolRun run;
    run.outcome = ToolRun::NotStarted;
    run.errorOutput = std::move(reason);
    return run;
}

// "nephora-cubemap exited with status 3: <its error output>".
std::string FailureReason(const ToolRun& run) {
    std::string reason = run.signalled ? "ended by signal " + std::to_string(run.exitStatus)
                                       : "exited with status " + std::to_string(run.exitStatus);
    std::string output = run.errorOutput;
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r' || output.back() == ' '))
        output.pop_back();
    return output.empty() ? reason : reason + ": " + output;
}

} // namespace

std::vector<std::string> DDSCommand(const std::string& toolPath, const CubeMapAssembly& assembly) {
    std::vector<std::string> arguments = CommonPart(toolPath, assembly);
    const char* format = assembly.hdr ? "A16B16G16R16F" : assembly.includeSkyColour ? "DXT1" : "DXT5";
    arguments.insert(arguments.end(), {"-exportFilename:" + assembly.baseName + ".dds", "-exportCubeDDS",
                                       std::string("-exportPixelFormat:") + format, "-exit"});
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
    return commands;
}

ToolRun RunTool(const std::vector<std::string>& arguments, const std::string& workingDirectory) {
    if (arguments.empty() || arguments.front().empty())
        return NotStarted("no tool given");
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

    ToolRun run;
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
        if (errno != EINTR)
            return NotStarted("lost track of it: " + SystemReason(errno));
    if (WIFSIGNALED(status)) {
        run.outcome = ToolRun::Failed;
        run.signalled = true;
        run.exitStatus = WTERMSIG(status);
    } else {
        run.exitStatus = WEXITSTATUS(status);
        run.outcome = run.exitStatus == 0 ? ToolRun::Succeeded : ToolRun::Failed;
    }
    return run;
}

std::string BundledAssemblerPath() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return AssemblerFileName;
    return (program.parent_path() / AssemblerFileName).string();
}

std::string ToolPathToRun(const std::string& remembered) {
    if (remembered.empty())
        return remembered;
    std::error_code error;
    return std::filesystem::exists(remembered, error) ? remembered : BundledAssemblerPath();
}

velk::base::Result AssembleCubeMap(std::string& toolPath, const CubeMapAssembly& assembly, const std::string& directory,
                                   const std::function<bool(std::string& toolPath)>& locateTool) {
    if (!assembly.makeDDS && !assembly.makeCross)
        return {};
    const auto locate = [&] { return locateTool && locateTool(toolPath) && !toolPath.empty(); };
    if (toolPath.empty() && !locate())
        return {};
    std::error_code error;
    if (!directory.empty() && !std::filesystem::is_directory(directory, error))
        return velk::base::Result::Failure(directory, "the folder of the cube faces is not there");
    // The commands run from the first again with every tool the user locates.
    for (;;) {
        const std::string tool = ToolPathToRun(toolPath);
        ToolRun run;
        for (const std::vector<std::string>& command : AssemblerCommands(tool, assembly)) {
            run = RunTool(command, directory);
            if (run.outcome != ToolRun::Succeeded)
                break;
        }
        if (run.outcome == ToolRun::Succeeded)
            return {};
        if (!run.ShouldLocateTool())
            return velk::base::Result::Failure(tool, FailureReason(run));
        if (!locate())
            return {};
    }
}

} // namespace nephora::app
