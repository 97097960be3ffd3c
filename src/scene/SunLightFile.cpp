/*
 * Writes the sun file as JSON. GetSunLight supplies the sun's direction, angles and irradiances,
 * and the helpers here turn them into engine-frame vectors, normalised colours and lux values. The
 * ordered document is then written atomically. SunLightFilePath derives the file's name from the
 * export's path.
 */
#include "scene/SunLightFile.h"

#include "base/Files.h"
#include "base/TextFunctions.h"
#include "math/Angles.h"
#include "sky/SunLight.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace nephora::scene {

using velk::sky::float4;

namespace {

nlohmann::json Triple(float x, float y, float z) { return nlohmann::json::array({x, y, z}); }
nlohmann::json Rgb(const float4& c) { return Triple(c.x, c.y, c.z); }
// World (x east, y north, z up) to the engine frame of the cube files (x east, y up, z north).
nlohmann::json EngineFrame(const float4& v) { return Triple(v.x, v.z, v.y); }
// Luminance of the colour in model units, scaled by LuxPerUnit into lux.
float Lux(const float4& c) { return velk::sky::Luminance(c) * velk::sky::LuxPerUnit; }

// The colour with its largest channel 1 (black stays black).
nlohmann::json Colour(const float4& c) {
    const float largest = std::max({c.x, c.y, c.z});
    // Divides by the largest channel: (2, 1, 0.5) becomes (1, 0.5, 0.25); the check for a largest
    // channel above zero avoids dividing by zero for black.
    return largest > 0.0f ? Triple(c.x / largest, c.y / largest, c.z / largest) : Triple(0.0f, 0.0f, 0.0f);
}

} // namespace

std::string SunLightFilePath(const std::string& path) { return velk::base::ReplaceExtension(path, "_sun.json"); }

velk::base::Result WriteSunLightFile(const std::string& path, velk::sky::Sky& sky) {
    const velk::sky::SunLight sun = velk::sky::GetSunLight(sky);
    const float4& d = sun.directionToSun;
    // Light travels away from the sun, so its direction is the direction to the sun negated; w is
    // 0 because this is a direction.
    const float4 lightDirection{-d.x, -d.y, -d.z, 0.0f};
    // ordered_json keeps the keys in insertion order, so the file lists them as written here.
    const nlohmann::ordered_json document = {
        {"frame", "direction vectors in the engine frame of the cube and panorama files: x east, y up, z north"},
        {"world_frame", "x east, y north, z up"},
        {"direction_to_sun", EngineFrame(d)},
        {"light_direction", EngineFrame(lightDirection)},
        {"direction_to_sun_world", Triple(d.x, d.y, d.z)},
        {"elevation_degrees", velk::math::RadiansToDegrees(sun.elevation)},
        {"azimuth_degrees", velk::math::RadiansToDegrees(sun.azimuth)},
        {"azimuth_from", "south, towards the west (compass bearing = azimuth + 180)"},
        {"colour", Colour(sun.normal)},
        {"illuminance_lux", Lux(sun.normal)},
        {"horizontal_illuminance_lux", Lux(sun.horizontal)},
        {"sky_horizontal_illuminance_lux", Lux(sun.sky)},
        {"irradiance_rgb", Rgb(sun.normal)},
        {"horizontal_irradiance_rgb", Rgb(sun.horizontal)},
        {"sky_horizontal_irradiance_rgb", Rgb(sun.sky)},
        {"units",
         {{"rgb", "linear RGB in the units of the HDR cube and panorama files: a pixel value is a radiance in these "
                  "units, an irradiance here is in the same units times steradians"},
          {"lux_per_unit", velk::sky::LuxPerUnit},
          {"luminance", "Rec. 709: 0.2126 r + 0.7152 g + 0.0722 b"}}}};
    // Written with two-space indentation and a final newline; the atomic write leaves either the
    // whole file or none.
    return velk::base::WriteBytesAtomically(path, document.dump(2) + "\n");
}

} // namespace nephora::scene
