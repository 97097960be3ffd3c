// Fuzz target: the shader options file of the 3D view ("shader_options.bin").

#include "FuzzInput.h"

#include "base/SmartPtr.h"
#include "visual/representation/ShaderOptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using velk::visual::representation::ShaderOptions;
    const std::string path = nephora::fuzz::WriteInputFile("shader_options.bin", data, size);
    // A node of a name no file has reads nothing when it is made.
    velk::base::SmartPtr<ShaderOptions> options(new ShaderOptions("no-such-shader-options"));
    options->SetFilePath(path);
    options->Load();
    options->SetFilePath(""); // nothing is written back when it goes
    return 0;
}
