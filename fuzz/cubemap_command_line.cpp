// Fuzz target: the cube-map assembler's command line. The input is the argument vector, one argument
// per line.

#include "FuzzInput.h"

#include "CommandLine.h"

#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        arguments.emplace_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    const nephora::cubemap::ParsedCommandLine parsed = nephora::cubemap::ParseCommandLine(arguments);
    if (!parsed.error.empty() && parsed.error.find('\n') != std::string::npos)
        nephora::fuzz::Fail("a refusal is more than one line: " + parsed.error);
    return 0;
}
