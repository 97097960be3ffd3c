#pragma once

#include <string>

namespace velk::clouds {

class CellularCloudNode;

// The three kinds of cloud document, chosen by the text after the last "." of the path, compared
// exactly: "xml" (so ".cloud.xml") is the XML graph, "cloudgrid" the node stream followed by the
// grid's bit planes, anything else (".cloud", no extension, ".CLOUDGRID") the node stream alone.
enum class CloudDocumentFormat { NodeStream, Grid, Xml };

CloudDocumentFormat GetCloudDocumentFormat(const std::string& path);

// Writes the cloud in the format of the path: the binary forms through the document file's line-end
// translation, the XML form through the XML graph persistence.
// False, with a message naming the file in `error`, when it cannot be written.
bool SaveCloudDocument(const CellularCloudNode& cloud, const std::string& path, std::string& error);

// Reads the cloud from the path in its format. A node stream is applied as far as it goes (a short
// one leaves the later properties as they were); a grid file is checked whole before anything
// changes. False, with a message naming the file and the reason in `error` (and the cloud
// unchanged), when the file cannot be opened or is refused. The caller then decides whether the
// cells must be regenerated (SetRecalculate).
bool LoadCloudDocument(CellularCloudNode& cloud, const std::string& path, std::string& error);

} // namespace velk::clouds
