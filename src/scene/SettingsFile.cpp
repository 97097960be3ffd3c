#include "scene/SettingsFile.h"

#include "base/SmartPtr.h"
#include "graph/xml/XMLNode.h"

#include <filesystem>
#include <system_error>

namespace nephora::scene {

using velk::base::Result;

Result LoadSettings(velk::graph::meta::Node& node, const std::string& path, MissingSettings missing) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) {
        if (missing == MissingSettings::KeepDefaults)
            return {};
        return Result::Failure(path, "no such file");
    }
    // A folder opens as a stream too, but is no settings file.
    if (!std::filesystem::is_regular_file(status))
        return Result::Failure(path, "is not a file");
    velk::base::SmartPtr<velk::graph::xml::XMLNode> xml(new velk::graph::xml::XMLNode);
    xml->SetReportErrors(false);
    return xml->LoadNode(&node, path, false);
}

Result SaveSettings(velk::graph::meta::Node& node, const std::string& path) {
    velk::base::SmartPtr<velk::graph::xml::XMLNode> xml(new velk::graph::xml::XMLNode);
    xml->SetReportErrors(false);
    return xml->SaveNode(&node, path, false);
}

} // namespace nephora::scene
