// Fuzz target: ".cloud" documents: the node stream alone, read through the document layer's line-end
// translation, checked whole before anything changes.

#include "CloudDocumentInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return nephora::fuzz::LoadCloudInput("input.cloud", data, size);
}
