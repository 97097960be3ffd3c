/*
 * Renders a top-down RGB preview of a cellular cloud by compositing each grid column front to
 * back. The cloud's grid and extents give every cell's centre. Each cloudy cell adds its capped
 * direct-plus-ambient light, weighted by the light still passing through. Whatever transmittance
 * remains shows the ground colour. The grid's width and length are written back through the
 * reference parameters so the caller knows the image's size.
 */
#include "CloudPreview.h"

#include "clouds/CellularCloudNode.h"
#include "math/Vector3.h"

#include <algorithm>
#include <cmath>

namespace nephora::cli {

std::vector<unsigned char> RenderCloudPreview(velk::clouds::CellularCloudNode& cloud, unsigned& width,
                                              unsigned& length) {
    unsigned height = 0;
    cloud.GetGrid(width, length, height);
    velk::math::Vector3 minimum, maximum;
    cloud.GetExtents(minimum, maximum);
    const velk::math::Vector3 size = maximum - minimum;
    // A grid with no layers gets a zero cell height and so fully transparent cells; the z loop
    // below then never runs and every pixel is the ground colour.
    const float cellHeight = height ? size.z / static_cast<float>(height) : 0.0f; // metres
    // Opacity of one cloudy cell seen from above: Density is optical density per metre.
    const float cellOpacity = 1.0f - std::exp(-cloud.GetDensity() * cellHeight);
    const float ground[3] = {0.53f, 0.81f, 0.92f}; // sky blue, seen through the gaps

    std::vector<unsigned char> rgb(std::size_t{width} * length * 3);
    for (unsigned row = 0; row < length; ++row) {
        const unsigned y = length - 1 - row; // north at the top of the picture
        for (unsigned x = 0; x < width; ++x) {
            float radiance = 0.0f, transmittance = 1.0f;
            // Counts z from height - 1 down to 0, top layer first; testing before decrementing
            // stops after 0 without the unsigned value wrapping.
            for (unsigned z = height; z-- > 0;) {
                if (!cloud.GetCloud(x, y, z))
                    continue;
                const velk::math::Vector3 centre(
                    minimum.x + (static_cast<float>(x) + 0.5f) * size.x / static_cast<float>(width),
                    minimum.y + (static_cast<float>(y) + 0.5f) * size.y / static_cast<float>(length),
                    minimum.z + (static_cast<float>(z) + 0.5f) * cellHeight);
                const float light = std::min(0.75f * cloud.GetLight(centre) + 0.25f * cloud.GetAmbient(centre), 1.0f);
                // Front-to-back compositing: with cellOpacity 0.5 and light 1 in two cells,
                // radiance goes 0.5 then 0.75 and transmittance ends at 0.25, so a channel becomes
                // 0.75 + 0.25 × ground, clamped to 0..1.
                radiance += transmittance * cellOpacity * light;
                transmittance *= 1.0f - cellOpacity;
            }
            unsigned char* pixel = &rgb[(std::size_t{row} * width + x) * 3];
            for (int c = 0; c < 3; ++c)
                pixel[c] =
                    static_cast<unsigned char>(255.0f * std::clamp(radiance + transmittance * ground[c], 0.0f, 1.0f));
        }
    }
    return rgb;
}

} // namespace nephora::cli
