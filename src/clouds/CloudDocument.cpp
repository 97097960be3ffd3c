/*
 * Saves and loads a CellularCloudNode in one of three formats chosen by the path's extension: XML
 * through the XML node layer, a grid file through the cloud's SaveGrid and LoadGrid, or else a
 * node stream holding the node's data followed by its state. Each entry point returns true on
 * success; on failure it puts a message, usually starting with the path, into error.
 */
#include "clouds/CloudDocument.h"

#include "base/SmartPtr.h"
#include "clouds/CellularCloudNode.h"
#include "graph/meta/DocumentFile.h"
#include "graph/xml/XMLNode.h"

#include <filesystem>
#include <system_error>

namespace velk::clouds {

// Only the text after the last dot counts, and the match is case-sensitive. For example, "sky.XML"
// or a path with no dot at all falls through to NodeStream.
CloudDocumentFormat GetCloudDocumentFormat(const std::string& path) {
    const auto dot = path.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : path.substr(dot + 1);
    if (extension == "xml")
        return CloudDocumentFormat::Xml;
    if (extension == "cloudgrid")
        return CloudDocumentFormat::Grid;
    return CloudDocumentFormat::NodeStream;
}

namespace {

// The XML layer's results become the error text; its own report of refused files on standard
// error is switched off, as the caller shows the message.
bool SaveXml(const CellularCloudNode& cloud, const std::string& path, std::string& error) {
    base::SmartPtr<graph::xml::XMLNode> xml(new graph::xml::XMLNode);
    // Saving only reads the node's properties.
    const base::Result result = xml->SaveNode(const_cast<CellularCloudNode*>(&cloud), path, false);
    if (!result)
        error = result.Message();
    return result.Succeeded();
}

bool LoadXml(CellularCloudNode& cloud, const std::string& path, std::string& error) {
    base::SmartPtr<graph::xml::XMLNode> xml(new graph::xml::XMLNode);
    xml->SetReportErrors(false);
    const base::Result result = xml->LoadNode(&cloud, path, false);
    if (!result)
        error = result.Message();
    return result.Succeeded();
}

} // namespace

bool SaveCloudDocument(const CellularCloudNode& cloud, const std::string& path, std::string& error) {
    const CloudDocumentFormat format = GetCloudDocumentFormat(path);
    // XML is handled entirely by the XML layer, so no output file is opened here.
    if (format == CloudDocumentFormat::Xml)
        return SaveXml(cloud, path, error);
    graph::meta::DocumentOutputFile file(path);
    if (!file.IsOpen()) {
        error = path + ": cannot open for writing";
        return false;
    }
    if (format == CloudDocumentFormat::Grid) {
        cloud.SaveGrid(file);
    } else {
        cloud.RecursiveStreamOut(file, false);
        // The state follows the data, the same order in which LoadCloudDocument reads them back.
        cloud.RecursiveStateStreamOut(file, false);
    }
    // A failed Close is reported as an incomplete write, even though every write call before it
    // returned normally.
    if (!file.Close()) {
        error = path + ": could not write the whole file";
        return false;
    }
    return true;
}

bool LoadCloudDocument(CellularCloudNode& cloud, const std::string& path, std::string& error) {
    const CloudDocumentFormat format = GetCloudDocumentFormat(path);
    if (format == CloudDocumentFormat::Xml)
        return LoadXml(cloud, path, error);
    std::error_code ignored;
    // If the query itself fails, the error is ignored and the path counts as not a directory, so
    // the open check below still catches it.
    if (std::filesystem::is_directory(path, ignored)) {
        error = path + ": is a directory";
        return false;
    }
    graph::meta::DocumentInputFile file(path);
    if (!file.IsOpen()) {
        error = path + ": cannot open for reading";
        return false;
    }
    if (format == CloudDocumentFormat::Grid) {
        std::string reason;
        // LoadGrid fills reason, which is appended to the "refused" message.
        if (!cloud.LoadGrid(file, &reason)) {
            error = path + ": refused: " + reason;
            return false;
        }
        return true;
    }
    cloud.RecursiveStreamIn(file, false);
    cloud.RecursiveStateStreamIn(file, false);
    return true;
}

} // namespace velk::clouds
