#pragma once

#include "CommandLine.h"
#include "CubeMap.h"

#include "base/Result.h"

#include <iosfwd>

// One run of the assembler: reads and checks the six faces, then makes every file the request
// asks for. Nothing is written unless all faces are sound and every output's folder exists; each
// file appears under its name only when complete.
namespace nephora::cubemap {

// Exit statuses. 1 is what a caller takes for "the tool did not start": it is kept for that.
enum ExitStatus {
    Done = 0,
    CouldNotStart = 1,
    CommandLineRefused = 2,
    FacesRefused = 3,
    WriteFailed = 4,
};

// The six faces named by the request, as one cube in the import frame. Faces must be readable,
// square and all of one size.
velk::base::Result ReadFaces(const Request& request, Cube& cube, bool& floatFaces);

// Runs the request; errors go to errors as one line each. The exit status.
ExitStatus Assemble(const Request& request, std::ostream& errors);

} // namespace nephora::cubemap
