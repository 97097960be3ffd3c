// Fuzz target: "perspective.txt", the layout of the panes, read as the program reads it before
// handing it to the docking library.

#include "FuzzInput.h"

#include "settings/Perspective.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = nephora::fuzz::WriteInputFile("perspective.txt", data, size);
    std::string layout;
    const velk::base::Result read = nephora::settings::ReadPerspective(path, layout);
    if (!read && (read.GetReason().empty() || !layout.empty()))
        nephora::fuzz::Fail("a refused layout gives no reason or is read all the same");
    if (read && !layout.empty() && !nephora::settings::CheckPerspective(layout))
        nephora::fuzz::Fail("a layout read fails the check");
    return 0;
}
