// The cube-map assembler's command lines, and its runs through a stand-in tool: a shell script that
// records where it ran and the arguments it received.
#include "scene/CubeMapAssembler.h"

#include "../base/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace nephora::scene {
namespace {

namespace fs = std::filesystem;

// Joins the arguments with single spaces, starting from the first one, so {"tool", "-a", "b c"}
// becomes "tool -a b c". It needs at least one argument, because front() and next(begin()) are
// undefined on an empty vector. A space inside an argument looks the same as a separator here, so
// the tests check argument counts or single elements separately.
std::string Joined(const std::vector<std::string>& arguments) {
    return std::accumulate(std::next(arguments.begin()), arguments.end(), arguments.front(),
                           [](std::string line, const std::string& argument) { return line + " " + argument; });
}

// Sets only the six fields the tests vary, and leaves every other CubeMapAssembly field at its
// default. With the default flags, only the DDS export is asked for.
CubeMapAssembly Assembly(const std::string& base, const std::string& extension, bool hdr, bool includeSkyColour,
                         bool makeDDS = true, bool makeCross = false) {
    CubeMapAssembly assembly;
    assembly.baseName = base;
    assembly.extension = extension;
    assembly.hdr = hdr;
    assembly.includeSkyColour = includeSkyColour;
    assembly.makeDDS = makeDDS;
    assembly.makeCross = makeCross;
    return assembly;
}

// ---------------------------------------------------------------------------------------------
// Command lines

TEST(CubeMapAssemblerCommands, AreTheDesignedCommandLinesArgumentByArgument) {
    // The expected import part for base "cloudcube" and extension "tga". Each face file is
    // base_side.extension, paired with a fixed face switch: bottom with ZNeg, top with ZPos, left
    // with XPos, right with XNeg, front with YPos and back with YNeg. The trailing space lets the
    // export part be appended directly.
    const std::string faces = "-importFaceZNeg:cloudcube_bottom.tga -importFaceZPos:cloudcube_top.tga "
                              "-importFaceXPos:cloudcube_left.tga -importFaceXNeg:cloudcube_right.tga "
                              "-importFaceYPos:cloudcube_front.tga -importFaceYNeg:cloudcube_back.tga "
                              "-consoleErrorOutput ";
    const std::string hdrFaces = "-importFaceZNeg:sky_bottom.hdr -importFaceZPos:sky_top.hdr "
                                 "-importFaceXPos:sky_left.hdr -importFaceXNeg:sky_right.hdr "
                                 "-importFaceYPos:sky_front.hdr -importFaceYNeg:sky_back.hdr -consoleErrorOutput ";
    // Holds the expected command as one joined string, so a single comparison covers every
    // argument after the tool and its order.
    struct Case {
        const char* what;
        CubeMapAssembly assembly;
        bool cross;
        std::string expected; // after the tool path
    };
    // The table traces the pixel format choice. An LDR DDS gets DXT1 with the sky colour and DXT5
    // without it. An HDR export gets A16B16G16R16F whatever includeSkyColour says. An LDR cross
    // always gets A8B8G8R8. The DDS name is base + ".dds", and the cross takes the bare base as
    // its prefix.
    const std::vector<Case> cases = {
        {"DDS, LDR with the sky colour", Assembly("cloudcube", "tga", false, true), false,
         faces + "-exportFilename:cloudcube.dds -exportCubeDDS -exportPixelFormat:DXT1 -exit"},
        {"DDS, LDR clouds alone keep their alpha", Assembly("cloudcube", "tga", false, false), false,
         faces + "-exportFilename:cloudcube.dds -exportCubeDDS -exportPixelFormat:DXT5 -exit"},
        {"DDS, HDR", Assembly("sky", "hdr", true, false), false,
         hdrFaces + "-exportFilename:sky.dds -exportCubeDDS -exportPixelFormat:A16B16G16R16F -exit"},
        {"cross, LDR with the sky colour", Assembly("cloudcube", "tga", false, true), true,
         faces + "-exportCrossPrefix:cloudcube -exportCubeCross -exportPixelFormat:A8B8G8R8 -exit"},
        {"cross, LDR clouds alone", Assembly("cloudcube", "tga", false, false), true,
         faces + "-exportCrossPrefix:cloudcube -exportCubeCross -exportPixelFormat:A8B8G8R8 -exit"},
        {"cross, HDR", Assembly("sky", "hdr", true, true), true,
         hdrFaces + "-exportCrossPrefix:sky -exportCubeCross -exportPixelFormat:A16B16G16R16F -exit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same tool path, which contains a space, goes to whichever builder the case names.
        const std::vector<std::string> command = c.cross ? CrossCommand("/opt/a tool/nephora-cubemap", c.assembly)
                                                         : DDSCommand("/opt/a tool/nephora-cubemap", c.assembly);
        // Checked before the joined line, because joining would hide an argument split at the
        // space or two arguments run together.
        ASSERT_EQ(command.size(), 12u) << "the tool, six faces, the error switch and four export switches";
        EXPECT_EQ(command.front(), "/opt/a tool/nephora-cubemap") << "a path with a space stays one argument";
        EXPECT_EQ(Joined(command), "/opt/a tool/nephora-cubemap " + c.expected);
    }

    // Compares only the tail, so this holds with a bare tool name and no dependence on the faces
    // string above. If the line were shorter than the ending, substr would get a position past the
    // end, throw std::out_of_range, and gtest would report a failure.
    const std::string designedEnding = "-importFaceYNeg:cloudcube_back.tga -consoleErrorOutput "
                                       "-exportFilename:cloudcube.dds -exportCubeDDS -exportPixelFormat:DXT1 -exit";
    const std::string line = Joined(DDSCommand("nephora-cubemap", Assembly("cloudcube", "tga", false, true)));
    EXPECT_EQ(line.substr(line.size() - designedEnding.size()), designedEnding);
}

TEST(CubeMapAssemblerCommands, FollowTheDDSAndCrossSwitchesDDSFirst) {
    // Collects element 8 of each command: index 0 is the tool, 1 to 6 are the faces, 7 is the
    // error switch, so 8 is the first export switch. That switch tells a DDS command from a cross
    // command.
    const auto commands = [](bool dds, bool cross) {
        std::vector<std::string> kinds;
        for (const auto& command : AssemblerCommands("tool", Assembly("c", "tga", false, true, dds, cross)))
            kinds.push_back(command[8]); // -exportFilename:… or -exportCrossPrefix:…
        return kinds;
    };
    // With neither flag set there is no command at all. With both set, the DDS command comes
    // first.
    EXPECT_EQ(commands(false, false), std::vector<std::string>{});
    EXPECT_EQ(commands(true, false), std::vector<std::string>{"-exportFilename:c.dds"});
    EXPECT_EQ(commands(false, true), std::vector<std::string>{"-exportCrossPrefix:c"});
    EXPECT_EQ(commands(true, true), (std::vector<std::string>{"-exportFilename:c.dds", "-exportCrossPrefix:c"}));
}

TEST(CubeMapAssemblerCommands, MipsPanoramaAndLightingGoWithTheFirstCommand) {
    // The base carries a folder, "out/sky". That folder stays in every face name and in the DDS
    // file name, as the checks on element 1 and on the export switches show.
    CubeMapAssembly assembly = Assembly("out/sky", "hdr", true, false, true, true);
    assembly.prefilterGGX = true;
    assembly.equirect = "pano.exr";
    assembly.equirectWidth = 512;
    assembly.sphericalHarmonics = "sh.json";
    const auto commands = AssemblerCommands("tool", assembly);
    ASSERT_EQ(commands.size(), 2u);
    // Starting at element 8 skips the tool, the six faces and the error switch. The extra switches
    // sit between the pixel format and -exit, and only in the first command.
    EXPECT_EQ(Joined(std::vector<std::string>(commands[0].begin() + 8, commands[0].end())),
              "-exportFilename:out/sky.dds -exportCubeDDS -exportPixelFormat:A16B16G16R16F -exportMips -prefilterGGX "
              "-exportEquirect:pano.exr -equirectWidth:512 -exportIrradianceSH:sh.json -exit");
    EXPECT_EQ(commands[1].back(), "-exit");
    EXPECT_EQ(commands[1].size(), 12u) << "the cross carries nothing else";
    EXPECT_EQ(commands[0][1], "-importFaceZNeg:out/sky_bottom.hdr");

    // Without a cube, the panorama has a command of its own.
    assembly.makeDDS = assembly.makeCross = false;
    const auto alone = AssemblerCommands("tool", assembly);
    ASSERT_EQ(alone.size(), 1u);
    // Starting at element 7 shows that the tool and six face imports are still at elements 0 to 6,
    // because the panorama is made from the same faces. Only the cube export switches are missing.
    EXPECT_EQ(Joined(std::vector<std::string>(alone[0].begin() + 7, alone[0].end())),
              "-consoleErrorOutput -exportEquirect:pano.exr -equirectWidth:512 -exportIrradianceSH:sh.json -exit");
}

TEST(CubeMapAssemblerCommands, TheBundledAssemblerIsBesideTheProgramAndStandsInForAMissingPath) {
    // /proc/self/exe is the path of the running test program on Linux. The bundled tool is
    // expected in that program's directory.
    const fs::path program = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(BundledAssemblerPath(), (program.parent_path() / "nephora-cubemap").string());
    // A path with no file behind it is replaced by the bundled path, and so is the bare default
    // name. An existing file is kept, and an empty path stays empty.
    EXPECT_EQ(ToolPathToRun("no such folder/nephora-cubemap"), BundledAssemblerPath());
    EXPECT_EQ(ToolPathToRun("nephora-cubemap"), BundledAssemblerPath()) << "the default, not in the workspace";
    EXPECT_EQ(ToolPathToRun(program.string()), program.string()) << "a tool that is there is kept";
    EXPECT_EQ(ToolPathToRun(""), "") << "no tool known: the user is asked";
}

// ---------------------------------------------------------------------------------------------
// Runs

// The workspace is a fresh directory and the working directory; the faces' folder "Saved Skies"
// lies in it.
class CubeMapAssemblerRun : public ::testing::Test {
protected:
    // Both members are built before this body runs, so the working directory changes only after
    // they exist. CubeFolder is relative, so it is created inside the workspace.
    CubeMapAssemblerRun() {
        fs::current_path(m_Workspace.Path());
        fs::create_directory(CubeFolder());
    }

    // Relative on purpose: it resolves against the working directory the constructor set, and its
    // space puts the tool in a folder whose name has a space.
    static fs::path CubeFolder() { return "Saved Skies"; }
    fs::path Workspace() const { return m_Workspace.Path(); }

    // A stand-in for the assembler at tools/<name>: it appends its working directory, its
    // program path and its arguments, one a line, and then "--" to tools/<name>.record; then
    // writes errorLine on standard error and ends with the status (or kills itself).
    fs::path StandIn(const std::string& name, int status = 0, const std::string& errorLine = "",
                     bool killItself = false) {
        // create_directories does not fail when the folder exists, so several scripts can share
        // tools/.
        fs::create_directories(Workspace() / "tools");
        const fs::path script = Workspace() / "tools" / name;
        // The braces group pwd, the printf and echo into one append. printf with '%s\n' writes $0
        // and then each argument on a line of its own, whatever characters the argument holds.
        // kill -9 $$ ends the shell before its exit line is reached.
        std::ofstream(script) << "#!/bin/sh\n"
                              << "{ pwd; printf '%s\\n' \"$0\" \"$@\"; echo --; } >> '" << script.string()
                              << ".record'\n"
                              << (errorLine.empty() ? "" : "echo '" + errorLine + "' >&2\n")
                              << (killItself ? "kill -9 $$\n" : "") << "exit " << status << "\n";
        // owner_all replaces the mode with read, write and execute for the owner; without execute
        // the script could not be started as a program.
        fs::permissions(script, fs::perms::owner_all);
        return script;
    }

    // Each run the stand-in recorded: working directory, program, arguments.
    static std::vector<std::vector<std::string>> Runs(const fs::path& standIn) {
        // Starts with one open run. Each "--" closes it and opens another, so the last "--" leaves
        // one empty run, which pop_back drops: two runs give three vectors, then two. With no
        // record file, nothing is read and the single empty run is dropped, giving zero runs.
        std::vector<std::vector<std::string>> runs(1);
        std::ifstream record(standIn.string() + ".record");
        for (std::string line; std::getline(record, line);) {
            if (line == "--")
                runs.emplace_back();
            else
                runs.back().push_back(line);
        }
        runs.pop_back();
        return runs;
    }

    // The tool's command as it should arrive: where it ran, then its arguments.
    std::vector<std::string> Arrived(const std::vector<std::string>& command) const {
        // The first recorded line is pwd, so the expected run begins with the absolute path of the
        // faces' folder. The command follows, with its tool path arriving as $0.
        std::vector<std::string> run{(Workspace() / CubeFolder()).string()};
        run.insert(run.end(), command.begin(), command.end());
        return run;
    }

    velk::base::tests::WorkingDirectoryRestorer m_Restorer;
    velk::base::tests::TemporaryDirectory m_Workspace;
};

// Only the DDS command and the cross command are asked for, and the tool exists, so both must run.
TEST_F(CubeMapAssemblerRun, BothCommandsRunInTheFacesFolderWithTheSameSixFaces) {
    const fs::path tool = StandIn("assembler");
    // Remembered relative to the workspace, while the tool runs in the faces' folder.
    std::string toolPath = "tools/assembler";
    // The locate callback counts its calls and declines. A tool that runs must never trigger it.
    int locates = 0;
    const CubeMapAssembly assembly = Assembly("cloudcube", "tga", false, true, true, true);
    const velk::base::Result result = AssembleCubeMap(toolPath, assembly, CubeFolder().string(), [&](std::string&) {
        ++locates;
        return false;
    });

    EXPECT_TRUE(result) << result.Message();
    EXPECT_EQ(locates, 0);
    EXPECT_EQ(fs::current_path(), Workspace()) << "the program's working directory is left alone";
    const auto runs = Runs(tool);
    ASSERT_EQ(runs.size(), 2u);
    // The recorded program path is the absolute tool path, even though toolPath was given relative
    // to the workspace. So the path was resolved before the run moved into the faces' folder.
    EXPECT_EQ(runs[0], Arrived(DDSCommand(tool.string(), assembly)));
    EXPECT_EQ(runs[1], Arrived(CrossCommand(tool.string(), assembly)));
    // Elements 2 to 8 of a record are the six faces and the error switch, after pwd and the
    // program. They match between the two commands.
    EXPECT_EQ(std::vector<std::string>(runs[0].begin() + 2, runs[0].begin() + 9),
              std::vector<std::string>(runs[1].begin() + 2, runs[1].begin() + 9));
}

TEST_F(CubeMapAssemblerRun, AnOddBaseNameIsOneArgumentAndNeverACommand) {
    const fs::path tool = StandIn("assembler");
    std::string toolPath = tool.string();
    const CubeMapAssembly assembly =
        Assembly("a b\"; touch PWNED; $(touch PWNED2) `touch PWNED3` 'q", "tga", false, true, true, true);
    // A null locate callback is passed; the tool exists, so nothing asks for one.
    EXPECT_TRUE(AssembleCubeMap(toolPath, assembly, CubeFolder().string(), nullptr));

    const auto runs = Runs(tool);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0], Arrived(DDSCommand(tool.string(), assembly)));
    // Element 2 is the first argument after pwd and the program. The quotes, semicolons, $(...)
    // and backticks arrive as plain characters inside a single argument, so the command is run as
    // an argument vector and no shell reads it.
    EXPECT_EQ(runs[0][2], "-importFaceZNeg:a b\"; touch PWNED; $(touch PWNED2) `touch PWNED3` 'q_bottom.tga");
    // Walks the whole workspace, including the faces' folder and tools/. No file with the names
    // from the embedded touch commands may exist anywhere in it.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Workspace())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name != "PWNED" && name != "PWNED2" && name != "PWNED3") << entry.path();
    }
}

TEST_F(CubeMapAssemblerRun, AToolThatDoesNotStartAsksForAnother) {
    // Created in the workspace, which is the working directory, so the relative name
    // "not-a-program" finds it.
    std::ofstream("not-a-program") << "plain text\n"; // there, but not executable
    const fs::path exitsWithOne = StandIn("exits-with-one", 1);
    const fs::path good = StandIn("good");
    struct Case {
        const char* what;
        std::string toolPath;
        bool locateAnswer;
        std::size_t runsOfGood;
    };
    // When the user locates a tool, both commands run with the located one, so good records two
    // runs. When the locate is cancelled, good never runs. In these tests exit status 1 leads to a
    // locate, while statuses 3 and 4 in the tests below are reported as failures.
    const std::vector<Case> cases = {
        {"no tool known, locate cancelled", "", false, 0},
        {"no tool known, located", "", true, 2},
        {"not executable, locate cancelled", "not-a-program", false, 0},
        {"not executable, located: both commands from the first", "not-a-program", true, 2},
        {"exit status 1, locate cancelled", exitsWithOne.string(), false, 0},
        {"exit status 1, located", exitsWithOne.string(), true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The scripts append to their records, so the records are removed to count runs for this
        // case alone.
        fs::remove(good.string() + ".record");
        fs::remove(exitsWithOne.string() + ".record");
        std::string toolPath = c.toolPath;
        std::vector<std::string> offered;
        // Records every path it is offered. On a yes it writes the good tool into the caller's
        // string, which AssembleCubeMap then uses.
        const auto locate = [&](std::string& path) {
            offered.push_back(path);
            if (c.locateAnswer)
                path = good.string();
            return c.locateAnswer;
        };
        const velk::base::Result result =
            AssembleCubeMap(toolPath, Assembly("c", "tga", false, true, true, true), CubeFolder().string(), locate);

        EXPECT_TRUE(result) << "a cancelled locate is no failure: " << result.Message();
        EXPECT_EQ(offered, std::vector<std::string>{c.toolPath}) << "asked once, on the remembered path";
        // toolPath is passed by reference, so the caller keeps the located tool and the next
        // assembly starts with it.
        EXPECT_EQ(toolPath, c.locateAnswer ? good.string() : c.toolPath);
        EXPECT_EQ(Runs(good).size(), c.runsOfGood);
        // exits-with-one is run at most for the DDS command; after its status 1 the located tool
        // runs both commands.
        EXPECT_LE(Runs(exitsWithOne).size(), 1u) << "the first command, and nothing after it";
    }
}

// The two scripts fail differently. One exits with status 3. The other ends with status 0 in its
// script, but kill -9 runs first, so the run ends by signal 9. Each writes one line on standard
// error before ending.
TEST_F(CubeMapAssemblerRun, AToolThatFailsIsReportedWithWhatItWroteOnStandardError) {
    struct Case {
        const char* what;
        fs::path tool;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"exit status 3", StandIn("exits-with-three", 3, "cannot read c_top.tga"),
         "exited with status 3: cannot read c_top.tga"},
        {"killed", StandIn("killed", 0, "half done", true), "ended by signal 9: half done"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string toolPath = c.tool.string();
        int locates = 0;
        const velk::base::Result result = AssembleCubeMap(toolPath, Assembly("c", "tga", false, true, true, true),
                                                          CubeFolder().string(), [&](std::string&) {
                                                              ++locates;
                                                              return false;
                                                          });
        // The failure names the tool as its file, with the status or signal followed by the stderr
        // line as its reason. It never calls locate.
        ASSERT_FALSE(result);
        EXPECT_EQ(result.GetFile(), c.tool.string());
        EXPECT_EQ(result.GetReason(), c.reason);
        EXPECT_EQ(locates, 0);
        EXPECT_EQ(Runs(c.tool).size(), 1u) << "the cross is not attempted after the DDS file failed";
    }
}

TEST_F(CubeMapAssemblerRun, ARunThatFailsSaysWhyInOneLine) {
    // Takes a list of argument vectors and the folder they run in. A program that does not exist
    // fails before starting, and that kind of failure asks for a locate.
    const velk::base::ProgramRun missing = RunAssemblerCommands({{"no/such/program", "-exit"}}, CubeFolder().string());
    EXPECT_FALSE(missing.Succeeded());
    EXPECT_TRUE(ShouldLocateTool(missing));
    // rfind with position 0 only matches at the start, so this checks that the message begins with
    // the prefix.
    EXPECT_EQ(AssemblerFailure(missing).rfind("could not be started: ", 0), 0u) << AssemblerFailure(missing);

    // The first failure ends the sequence; the tool's last line is the reason.
    const fs::path failing = StandIn("fails", 4, "first line\ncannot write c.dds\n");
    const fs::path good = StandIn("good");
    const velk::base::ProgramRun run =
        RunAssemblerCommands({{good.string()}, {failing.string()}, {good.string()}}, CubeFolder().string());
    EXPECT_FALSE(run.Succeeded());
    // An exit status of 4 means the tool started, so no locate is asked for.
    EXPECT_FALSE(ShouldLocateTool(run));
    EXPECT_EQ(AssemblerFailure(run), "exited with status 4: cannot write c.dds");
    EXPECT_EQ(Runs(good).size(), 1u);
}

} // namespace
} // namespace nephora::scene
