// nephora-cli sky ...

#include "Commands.h"

namespace nephora::cli {

void AddSkyCommand(CLI::App&) {}

} // namespace nephora::cli
