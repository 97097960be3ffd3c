// Fuzz target: ".cloudgrid" documents: the node stream, then the grid's bit planes, checked whole before anything
// changes.

#include "CloudDocumentInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return nephora::fuzz::LoadCloudInput("input.cloudgrid", data, size);
}
