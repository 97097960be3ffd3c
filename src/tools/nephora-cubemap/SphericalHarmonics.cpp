/*
 * Projects a cube's radiance onto nine spherical-harmonic coefficients by summing basis value ×
 * texel solid angle × colour over every texel. It then writes them as JSON, next to the
 * cosine-lobe factors and their products.
 */
#include "SphericalHarmonics.h"

#include "ImageFiles.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <numbers>

namespace nephora::cubemap {

std::array<double, ShCoefficientCount> ShBasis(double x, double y, double z) {
    return {0.282095,
            0.488603 * y,
            0.488603 * z,
            0.488603 * x,
            1.092548 * x * y,
            1.092548 * y * z,
            0.315392 * (3 * z * z - 1),
            1.092548 * x * z,
            0.546274 * (x * x - y * y)};
}

double CosineLobeFactor(int coefficient) {
    const double pi = std::numbers::pi;
    // Coefficient 0 is band 0, 1 to 3 are band 1, and 4 to 8 are band 2; for example, coefficient
    // 5 gives π / 4.
    return coefficient == 0 ? pi : coefficient < 4 ? 2 * pi / 3 : pi / 4;
}

ShCoefficients ProjectRadiance(const Cube& cube) {
    ShCoefficients sh{};
    const int size = cube.Size();
    for (std::size_t f = 0; f < FaceCount; ++f)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const Vector3 d = TexelDirection(static_cast<CubeFace>(f), x, y, size);
                // Texel directions are normalised here in double before the basis is evaluated,
                // because ShBasis expects a unit direction.
                const double length = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
                const auto basis = ShBasis(d.x / length, d.y / length, d.z / length);
                const double angle = TexelSolidAngle(x, y, size);
                const Colour& c = cube.faces[f].At(x, y);
                // Only red, green and blue are projected and alpha is ignored; the sums are kept
                // in double across all texels.
                for (int i = 0; i < ShCoefficientCount; ++i) {
                    const double w = basis[i] * angle;
                    sh[i][0] += w * c.r;
                    sh[i][1] += w * c.g;
                    sh[i][2] += w * c.b;
                }
            }
    return sh;
}

velk::base::Result WriteShJson(const std::string& path, const ShCoefficients& radiance) {
    nlohmann::json radianceList = nlohmann::json::array(), lobe = nlohmann::json::array(),
                   irradiance = nlohmann::json::array();
    for (int i = 0; i < ShCoefficientCount; ++i) {
        const double a = CosineLobeFactor(i);
        radianceList.push_back({radiance[i][0], radiance[i][1], radiance[i][2]});
        lobe.push_back(a);
        // Irradiance is each radiance coefficient scaled by its band's factor, so coefficient 0 is
        // multiplied by π.
        irradiance.push_back({a * radiance[i][0], a * radiance[i][1], a * radiance[i][2]});
    }
    const nlohmann::json document = {
        {"frame", "x east, y up, z north (world x east, y north, z up)"},
        {"basis",
         {"0.282095", "0.488603 y", "0.488603 z", "0.488603 x", "1.092548 x y", "1.092548 y z", "0.315392 (3 z^2 - 1)",
          "1.092548 x z", "0.546274 (x^2 - y^2)"}},
        {"radiance", radianceList},
        {"cosineLobe", lobe},
        {"irradiance", irradiance},
        {"irradianceAt", "E(n) = sum of irradiance[i] * basis[i](n), for a unit normal n"}};
    const std::string text = document.dump(2) + "\n";
    return WriteAtomically(path, [&text](const std::string& temporary) {
        std::ofstream file(temporary, std::ios::binary);
        file << text;
        // The stream is closed before its state is tested, so a failure while flushing the text
        // also counts as a failed write, and the file is then not replaced.
        file.close();
        return static_cast<bool>(file);
    });
}

} // namespace nephora::cubemap
