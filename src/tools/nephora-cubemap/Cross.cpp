/*
 * Unfolds a cube into its vertical cross. A zeroed 3N × 4N image is filled cell by cell from the
 * Cells table, each face copied texel for texel, with the turned face read from its opposite
 * corner.
 */
#include "Cross.h"

namespace nephora::cubemap {

namespace {

// Where each face goes, in face-sized cells, and whether it is turned by 180°.
struct CrossCell {
    CubeFace face;
    int column, row;
    bool turned;
};
constexpr CrossCell Cells[FaceCount] = {{PositiveY, 1, 0, false}, {NegativeX, 0, 1, false}, {PositiveZ, 1, 1, false},
                                        {PositiveX, 2, 1, false}, {NegativeY, 1, 2, false}, {NegativeZ, 1, 3, true}};

} // namespace

Image VerticalCross(const Cube& cube) {
    const int n = cube.Size();
    // 12 n² is 3n × 4n. The default Colours leave the six empty cells at zero.
    Image cross{3 * n, 4 * n, std::vector<Colour>(static_cast<std::size_t>(12) * n * n)};
    for (const CrossCell& cell : Cells) {
        const Face& face = cube.faces[cell.face];
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                cross.At(cell.column * n + x, cell.row * n + y) =
                    cell.turned ? face.At(n - 1 - x, n - 1 - y) : face.At(x, y);
    }
    return cross;
}

} // namespace nephora::cubemap
