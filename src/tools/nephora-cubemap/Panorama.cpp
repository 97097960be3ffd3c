/*
 * Builds the panorama pixel by pixel: each pixel's centre becomes a latitude and longitude, then a
 * direction, and the cube is read bilinearly there; rows run from the zenith down.
 */
#include "Panorama.h"

#include <cmath>
#include <numbers>

namespace nephora::cubemap {

Image Equirectangular(const Cube& cube, int width) {
    // Odd widths round down, so a width of 1025 gives 512 rows.
    const int height = width / 2;
    Image panorama{width, height, std::vector<Colour>(static_cast<std::size_t>(width) * height)};
    const double pi = std::numbers::pi;
    for (int y = 0; y < height; ++y) {
        const double latitude = pi / 2 - pi * (y + 0.5) / height;
        for (int x = 0; x < width; ++x) {
            const double longitude = 2 * pi * (x + 0.5) / width - pi;
            const Vector3 d{static_cast<float>(std::cos(latitude) * std::sin(longitude)),
                            static_cast<float>(std::sin(latitude)),
                            static_cast<float>(std::cos(latitude) * std::cos(longitude))};
            panorama.At(x, y) = SampleBilinear(cube, d);
        }
    }
    return panorama;
}

} // namespace nephora::cubemap
