#pragma once

#include "base/Result.h"

#include <string>

namespace velk::clouds {
class CellularCloudNode;
}

// The cloud document: one cloud node in one of three formats, chosen by the file name.
namespace nephora::scene {

// Chosen by the text after the last "." of the path, compared exactly: "xml" (so ".cloud.xml") is
// the XML graph, "cloudgrid" the node stream followed by the grid's bit planes, anything else
// (".cloud", no extension, ".CLOUDGRID") the node stream alone.
enum class CloudDocumentFormat { NodeStream, Grid, Xml };

CloudDocumentFormat GetCloudDocumentFormat(const std::string& path);

// Writes the cloud in the format of the path: the binary forms through the document file's line-end
// translation, the XML form through the XML graph persistence. A failure names the file and why.
// The file is written beside the target and then renamed over it: a save that fails, also half-way,
// leaves the document that was there as it was, and no file behind.
velk::base::Result SaveCloudDocument(const velk::clouds::CellularCloudNode& cloud, const std::string& path);

// Reads the cloud from the path in its format. Every format is checked whole before anything
// changes: a node stream must start with the cloud's node header and hold every property, none of
// them a NaN (what follows them is not read), a grid file must also hold whole planes of valid dimensions, an XML
// file must parse and hold the cloud's class. A failure names the file and why, and leaves the
// cloud unchanged. The caller then decides whether the cells must be regenerated
// (SetRecalculate). Nothing is printed.
velk::base::Result LoadCloudDocument(velk::clouds::CellularCloudNode& cloud, const std::string& path);

} // namespace nephora::scene
