// nephora-cubemap: joins the six cube faces Nephora exports into one DDS cube map, a vertical
// cross, an equirectangular panorama and spherical-harmonic lighting (CommandLine.h lists the
// switches, Frames.h the directions).

#include "Assembler.h"
#include "CommandLine.h"

#include <exception>
#include <iostream>
#include <new>

int main(int argc, char** argv) {
    using namespace nephora::cubemap;
    try {
        const ParsedCommandLine parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
        if (parsed.request.help) {
            std::cout << UsageText();
            return Done;
        }
        if (!parsed.error.empty()) {
            std::cerr << "nephora-cubemap: " << parsed.error << '\n';
            return CommandLineRefused;
        }
        return Assemble(parsed.request, std::cerr);
    } catch (const std::bad_alloc&) {
        std::cerr << "nephora-cubemap: could not start its work: not enough memory\n";
    } catch (const std::exception& error) {
        std::cerr << "nephora-cubemap: could not start its work: " << error.what() << '\n';
    }
    return CouldNotStart;
}
