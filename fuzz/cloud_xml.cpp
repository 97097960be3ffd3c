// Fuzz target: ".cloud.xml" documents: the XML single-node form, read by property name.

#include "CloudDocumentInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return nephora::fuzz::LoadCloudInput("input.cloud.xml", data, size);
}
