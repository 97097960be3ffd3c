// Fuzz target: the program's options file ("NephoraOptions.bin"), read as the program reads it.

#include "FuzzInput.h"

#include "settings/NephoraOptions.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = nephora::fuzz::WriteInputFile(NephoraOptions::FileName, data, size);
    NephoraOptions options;
    if (options.Load(path)) {
        // A record read whole writes back as a file that reads as the same record.
        std::ostringstream written;
        options.Write(written);
        std::istringstream again(written.str());
        NephoraOptions copy;
        std::ostringstream rewritten;
        if (!copy.Read(again) || (copy.Write(rewritten), rewritten.str() != written.str()))
            nephora::fuzz::Fail("the options read from a file do not read back after writing");
    }
    return 0;
}
