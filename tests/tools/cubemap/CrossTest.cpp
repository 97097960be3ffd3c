#include "Cross.h"

#include <gtest/gtest.h>

namespace nephora::cubemap {
namespace {

// Each texel holds its face (red), column (green) and row (blue).
Cube LabelledCube(int size) {
    Cube cube;
    for (std::size_t f = 0; f < FaceCount; ++f) {
        cube.faces[f].size = size;
        for (int row = 0; row < size; ++row)
            for (int column = 0; column < size; ++column)
                cube.faces[f].texels.push_back(
                    {static_cast<float>(f), static_cast<float>(column), static_cast<float>(row), 1.0f});
    }
    return cube;
}

TEST(CrossTest, FacesUnfoldIntoAVerticalCross) {
    const int n = 4;
    const Image cross = VerticalCross(LabelledCube(n));
    ASSERT_EQ(cross.width, 3 * n);
    ASSERT_EQ(cross.height, 4 * n);
    // Cell (column, row) → the face there, or -1 for none.
    const int layout[4][3] = {
        {-1, PositiveY, -1}, {NegativeX, PositiveZ, PositiveX}, {-1, NegativeY, -1}, {-1, NegativeZ, -1}};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column) {
            const Colour& corner = cross.At(column * n, row * n);
            if (layout[row][column] < 0) {
                EXPECT_EQ(corner.a, 0.0f) << column << ", " << row;
                continue;
            }
            EXPECT_EQ(corner.r, static_cast<float>(layout[row][column])) << column << ", " << row;
            // Upright faces start with their own top-left texel; -Z is turned by 180°.
            const bool turned = layout[row][column] == NegativeZ;
            EXPECT_EQ(corner.g, turned ? n - 1 : 0);
            EXPECT_EQ(corner.b, turned ? n - 1 : 0);
            EXPECT_EQ(cross.At(column * n + 1, row * n + 2).g, turned ? n - 2 : 1);
            EXPECT_EQ(cross.At(column * n + 1, row * n + 2).b, turned ? n - 3 : 2);
        }
}

} // namespace
} // namespace nephora::cubemap
