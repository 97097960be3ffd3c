#pragma once

#include <string>
#include <vector>

namespace velk::clouds {
class CellularCloudNode;
}

namespace nephora::cli {

// A top-down picture of a lit cloud: one pixel per grid column (row 0 at the north edge, column 0 at
// the west edge), each column composited from the top layer down over a sky-blue ground. A cloudy
// cell is a grey whose brightness is its direct and ambient light and whose opacity follows the
// cloud's Density over the cell's height. Returns width × length × 3 bytes (RGB), rows first.
std::vector<unsigned char> RenderCloudPreview(velk::clouds::CellularCloudNode& cloud, unsigned& width,
                                              unsigned& length);

} // namespace nephora::cli
