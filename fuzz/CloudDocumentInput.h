#pragma once

#include "FuzzInput.h"

#include "base/SmartPtr.h"
#include "clouds/CellularCloudNode.h"
#include "scene/CloudDocument.h"

#include <sstream>

// The cloud document targets: the input is read as a cloud document whose file name picks the format
// (".cloud", ".cloudgrid", ".cloud.xml"), into a default cloud, as the program opens a file.
namespace nephora::fuzz {

// Everything a cloud document can set: the node stream and the grid's planes.
inline std::string CloudSnapshot(const velk::clouds::CellularCloudNode& cloud) {
    std::ostringstream bytes;
    cloud.SaveGrid(bytes);
    return bytes.str();
}

// The cloud read back from its own grid file.
inline std::string ReloadedSnapshot(const std::string& gridFile) {
    std::istringstream saved(gridFile);
    velk::base::SmartPtr<velk::clouds::CellularCloudNode> copy(new velk::clouds::CellularCloudNode);
    std::string reason;
    if (!copy->LoadGrid(saved, &reason))
        Fail("the grid file of a loaded cloud is refused: " + reason);
    return CloudSnapshot(*copy);
}

// Checks the document layer's promises: a refused file leaves the cloud exactly as it was, and a
// loaded cloud is a fixed point of saving and loading. (Reading clamps every value into its range,
// so the first save of a default cloud, whose grid dimensions are 0, may read back clamped; from
// then on a save must read back as the same cloud.)
inline int LoadCloudInput(const char* fileName, const std::uint8_t* data, std::size_t size) {
    const std::string path = WriteInputFile(fileName, data, size);
    velk::base::SmartPtr<velk::clouds::CellularCloudNode> cloud(new velk::clouds::CellularCloudNode);
    const std::string before = CloudSnapshot(*cloud);
    const velk::base::Result loaded = nephora::scene::LoadCloudDocument(*cloud, path);
    const std::string after = CloudSnapshot(*cloud);
    if (!loaded) {
        if (after != before)
            Fail("a refused document changed the cloud (" + loaded.GetReason() + ")");
        return 0;
    }
    const std::string once = ReloadedSnapshot(after);
    if (ReloadedSnapshot(once) != once)
        Fail("a loaded cloud does not read back as itself from its own grid file");
    return 0;
}

} // namespace nephora::fuzz
