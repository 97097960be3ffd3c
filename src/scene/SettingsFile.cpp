/*
 * Reads and writes one node's settings file through a fresh XMLNode with error reporting turned
 * off, so problems come back only as a Result. Before reading, LoadSettings checks whether the
 * path exists and lets MissingSettings choose between success and a "no such file" failure.
 */
#include "scene/SettingsFile.h"

#include "base/SmartPtr.h"
#include "graph/xml/XMLNode.h"

#include <filesystem>
#include <system_error>

namespace nephora::scene {

using velk::base::Result;

Result LoadSettings(velk::graph::meta::Node& node, const std::string& path, MissingSettings missing) {
    std::error_code error;
    // With the error_code overload, a path whose status cannot be read counts as not existing
    // instead of throwing.
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) {
        if (missing == MissingSettings::KeepDefaults)
            return {};
        return Result::Failure(path, "no such file");
    }
    // The XML reader refuses what is not a file (a folder opens as a stream too).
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
