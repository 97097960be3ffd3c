// nephora-cli: headless batch use and inspection of Nephora's model.

#include "Commands.h"

#include <iostream>

namespace nephora::cli {

namespace {
std::vector<std::string> commandLine;
}

void SetCommandLine(int argc, char** argv) { commandLine.assign(argv, argv + argc); }
const std::vector<std::string>& GetCommandLine() { return commandLine; }

} // namespace nephora::cli

int main(int argc, char** argv) {
    using nephora::cli::ExitStatus;
    const auto exitWith = [](ExitStatus status) { return static_cast<int>(status); };
    nephora::cli::SetCommandLine(argc, argv);
    CLI::App app("nephora-cli: headless batch use and inspection of Nephora clouds and skies", "nephora-cli");
    app.set_version_flag("--version", std::string("nephora-cli ") + NEPHORA_VERSION);
    // Set before the subcommands are added: each of them inherits it.
    app.footer("Exit status:\n"
               "  0  done\n"
               "  1  the 3D view, or a program the work needs, could not start\n"
               "  2  the command line, a value or an input file was refused\n"
               "  4  an output file could not be written");
    app.require_subcommand(1);
    nephora::cli::AddReflectCommand(app);
    nephora::cli::AddCloudCommand(app);
    nephora::cli::AddSkyCommand(app);
    nephora::cli::AddPropsCommand(app);
    nephora::cli::AddCameraCommand(app);
#ifdef NEPHORA_WITH_RENDER
    nephora::cli::AddRenderCommand(app);
    nephora::cli::AddExportCommand(app);
    nephora::cli::AddViewCommand(app);
#endif

    // CLI11 would only say that a subcommand is required; name the word it did not know.
    if (argc > 1 && argv[1][0] != '-') {
        try {
            app.get_subcommand(argv[1]);
        } catch (const CLI::OptionNotFound&) {
            std::cerr << "nephora-cli: unknown command: " << argv[1] << " (see nephora-cli --help)\n";
            return exitWith(ExitStatus::Refused);
        }
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "nephora-cli: " << e.what() << '\n';
        return exitWith(ExitStatus::Refused);
    } catch (const nephora::cli::CommandError& e) {
        std::cerr << "nephora-cli: " << e.what() << '\n';
        return exitWith(e.GetStatus());
    } catch (const std::exception& e) {
        // Nothing a command foresaw (no memory, say): the work could not be done, as
        // nephora-cubemap reports it.
        std::cerr << "nephora-cli: " << e.what() << '\n';
        return exitWith(ExitStatus::CouldNotStart);
    }
    return exitWith(ExitStatus::Done);
}
