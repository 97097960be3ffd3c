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
    nephora::cli::SetCommandLine(argc, argv);
    CLI::App app("nephora-cli: headless batch use and inspection of Nephora clouds and skies", "nephora-cli");
    app.set_version_flag("--version", std::string("nephora-cli ") + NEPHORA_VERSION);
    app.require_subcommand(1);
    nephora::cli::AddReflectCommand(app);
    nephora::cli::AddDemoCommand(app);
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
            return 2;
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
        return 2;
    } catch (const nephora::cli::UsageError& e) {
        std::cerr << "nephora-cli: " << e.what() << '\n';
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "nephora-cli: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
