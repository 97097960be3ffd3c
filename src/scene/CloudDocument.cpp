#include "scene/CloudDocument.h"

#include "base/Files.h"
#include "base/SmartPtr.h"
#include "base/TextFunctions.h"
#include "clouds/CellularCloudNode.h"
#include "graph/meta/DocumentFile.h"
#include "graph/xml/XMLNode.h"

#include <filesystem>
#include <system_error>

namespace nephora::scene {

using velk::base::Result;
using velk::clouds::CellularCloudNode;

CloudDocumentFormat GetCloudDocumentFormat(const std::string& path) {
    const std::string extension = velk::base::FileNameExtension(path);
    if (extension == ".xml")
        return CloudDocumentFormat::Xml;
    if (extension == ".cloudgrid")
        return CloudDocumentFormat::Grid;
    return CloudDocumentFormat::NodeStream;
}

namespace {

// The XML persistence, quiet: its refusals come back as results.
velk::base::SmartPtr<velk::graph::xml::XMLNode> QuietXml() {
    velk::base::SmartPtr<velk::graph::xml::XMLNode> xml(new velk::graph::xml::XMLNode);
    xml->SetReportErrors(false);
    return xml;
}

} // namespace

namespace {

// Writes the cloud to `file` in the format of `path` (the new file beside the target that the
// atomic write gives).
Result WriteCloud(const CellularCloudNode& cloud, const std::string& path, const std::string& file) {
    const CloudDocumentFormat format = GetCloudDocumentFormat(path);
    if (format == CloudDocumentFormat::Xml) // saving only reads the node's properties
        return QuietXml()->SaveNode(const_cast<CellularCloudNode*>(&cloud), file, false);
    velk::graph::meta::DocumentOutputFile stream(file);
    if (!stream.IsOpen())
        return Result::Failure(file, "cannot open for writing");
    if (format == CloudDocumentFormat::Grid) {
        cloud.SaveGrid(stream);
    } else {
        cloud.RecursiveStreamOut(stream, false);
        cloud.RecursiveStateStreamOut(stream, false);
    }
    if (!stream.Close())
        return Result::Failure(file, "could not write the whole file");
    return {};
}

} // namespace

// A save that fails half-way (a full disk) never damages the document that was there.
Result SaveCloudDocument(const CellularCloudNode& cloud, const std::string& path) {
    return velk::base::WriteFileAtomically(
        path, [&](const std::string& newFile) { return WriteCloud(cloud, path, newFile); });
}

Result LoadCloudDocument(CellularCloudNode& cloud, const std::string& path) {
    // The XML reader checks the file itself; a pipe or a device may never end, or never start: no
    // document is one.
    const CloudDocumentFormat format = GetCloudDocumentFormat(path);
    if (format == CloudDocumentFormat::Xml)
        return QuietXml()->LoadNode(&cloud, path, false);
    if (Result file = velk::base::CheckRegularFile(path); !file)
        return file;
    velk::graph::meta::DocumentInputFile file(path);
    if (!file.IsOpen())
        return Result::Failure(path, "cannot open for reading");
    std::string reason;
    const bool loaded =
        format == CloudDocumentFormat::Grid ? cloud.LoadGrid(file, &reason) : cloud.LoadStream(file, &reason);
    if (!loaded)
        return Result::Failure(path, "refused: " + reason);
    return {};
}

} // namespace nephora::scene
