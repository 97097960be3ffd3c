// Fuzz target: the shader options file of the 3D view ("shader_options.bin").

#include "FuzzInput.h"

#include "base/SmartPtr.h"
#include "visual/representation/ShaderOptions.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using velk::visual::representation::ShaderOptions;
    const std::string path = nephora::fuzz::WriteInputFile("shader_options.bin", data, size);
    // A node of a name no file has reads nothing when it is made.
    velk::base::SmartPtr<ShaderOptions> options(new ShaderOptions("no-such-shader-options"));
    options->SetFilePath(path);
    options->Load();
    options->SetFilePath(""); // nothing is written back when it goes
    // The exposure takes the multiplier's logarithm and the divisor divides: whatever the file
    // holds, both stay numbers above 0.
    for (const float value : {options->GetSunlightMultiplier(), options->GetHDRDivisor()})
        if (!(value > 0.0f && std::isfinite(value)))
            nephora::fuzz::Fail("a sunlight multiplier or HDR divisor that is not a number above 0 was taken");
    return 0;
}
