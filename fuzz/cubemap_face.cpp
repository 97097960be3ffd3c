// Fuzz target: the face readers of the cube-map assembler (TGA, PNG, JPEG, Radiance HDR, OpenEXR,
// told apart by content).

#include "FuzzInput.h"

#include "ImageFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = nephora::fuzz::WriteInputFile("face", data, size);
    nephora::cubemap::Image image;
    if (nephora::cubemap::ReadImage(path, image) &&
        image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
        nephora::fuzz::Fail("a face was read with another number of pixels than its size");
    return 0;
}
