// nephora-cli cloud ...

#include "Commands.h"

namespace nephora::cli {

void AddCloudCommand(CLI::App&) {}

} // namespace nephora::cli
