#include "SettingsFile.h"

#include "Commands.h"
#include "base/SmartPtr.h"
#include "graph/xml/XMLNode.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace nephora::cli {

void LoadSettingsFile(velk::graph::meta::Node* node, const std::string& filename, const std::string& kind) {
    // A folder opens as a stream too, but is no settings file.
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(filename, ignored) || !std::ifstream(filename))
        throw UsageError("cannot open " + kind + " file " + filename);
    velk::base::SmartPtr<velk::graph::xml::XMLNode> loader(new velk::graph::xml::XMLNode);
    // The loader's own report on standard error becomes the one line of the error.
    std::ostringstream report;
    std::streambuf* const standardError = std::cerr.rdbuf(report.rdbuf());
    try {
        loader->LoadNode(node, filename, false);
    } catch (...) {
        std::cerr.rdbuf(standardError);
        throw;
    }
    std::cerr.rdbuf(standardError);
    if (!loader->GetLastError().empty())
        throw UsageError("cannot load " + kind + " file " + filename + ": " + loader->GetLastError());
}

} // namespace nephora::cli
