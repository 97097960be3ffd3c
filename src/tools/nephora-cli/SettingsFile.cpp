#include "SettingsFile.h"

#include "Commands.h"
#include "base/SmartPtr.h"
#include "graph/xml/XMLNode.h"

#include <filesystem>
#include <fstream>

namespace nephora::cli {

void LoadSettingsFile(velk::graph::meta::Node* node, const std::string& filename, const std::string& kind) {
    // A folder opens as a stream too, but is no settings file.
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(filename, ignored) || !std::ifstream(filename))
        throw UsageError("cannot open " + kind + " file " + filename);
    velk::base::SmartPtr<velk::graph::xml::XMLNode> loader(new velk::graph::xml::XMLNode);
    // The loader's reason becomes the one line of the error, so it does not report it itself.
    loader->SetReportErrors(false);
    if (const velk::base::Result result = loader->LoadNode(node, filename, false); !result)
        throw UsageError("cannot load " + kind + " file " + filename + ": " + result.GetReason());
}

} // namespace nephora::cli
