// nephora-cli sky sun | moon | colour | gradient: where the sun and the moon stand, the colour of
// the sky and of sunlight, and the sky-gradient image, for a date, clock time, time zone and place.
//
// The time and place options of every sky subcommand start from the sky's defaults (2007, day 277
// counted from 0 = 1 January, 12:00 local clock time, time zone 0, 53° north, longitude 0), or from
// a sky settings file ("sky.xml") given with --sky; options given explicitly win over the file.
// Angles on the command line are degrees (north and east positive); the JSON answers give radians.

#include "Commands.h"
#include "SkyImageFile.h"
#include "TimePlaceOptions.h"

#include "base/SmartPtr.h"
#include "math/Angles.h"
#include "scene/SettingsFile.h"
#include "sky/Sky.h"
#include "sky/SkyNode.h"
#include "sky/TextureGenerator.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace nephora::cli {

using velk::sky::float4;
using velk::sky::Sky;
using velk::sky::SkyNode;

namespace {

using velk::math::DegreesToRadians;
// Converts in double, so the printed degrees carry no further float rounding.
double Degrees(float radians) { return velk::math::RadiansToDegrees(static_cast<double>(radians)); }

// The options of every sky query: the date, time and place, the sky file they start from, and
// the answer's form.
struct TimeAndPlace {
    TimePlaceOptions timePlace;
    bool json = false;
    std::string skyFile;
};

// Shared by sun, moon, colour and gradient, so all four read the same time, place, --sky and
// --json options.
void AddTimeAndPlaceOptions(CLI::App* command, TimeAndPlace& o) {
    AddTimePlaceOptions(command, o.timePlace);
    command->add_flag("--json", o.json, "Print one JSON object");
    command->add_option("--sky", o.skyFile, "Start from the sky settings in this XML file (sky.xml)");
}

// A sky for the options, time-stepped so that the sun and the derived coefficients are current.
// (Latitudes of ±90° and longitudes of ±180° land on the sky's limits, ±1.57 and ±3.14159 rad.)
velk::base::SmartPtr<SkyNode> MakeSky(const TimeAndPlace& o) {
    // The sky file is loaded first and the time and place options are applied after it, which is
    // how explicit options win over the file. The zero-length time step then brings the sun and
    // derived coefficients up to date.
    velk::base::SmartPtr<SkyNode> node(new SkyNode);
    if (!o.skyFile.empty())
        ThrowOnFailure(nephora::scene::LoadSettings(*node, o.skyFile, nephora::scene::MissingSettings::Refuse));
    Sky& sky = *node;
    ApplyTimePlace(o.timePlace, sky);
    sky.TimeStep(0.0f);
    return node;
}

// JSON triples drop the fourth component.
nlohmann::json Triple(float x, float y, float z) { return nlohmann::json::array({x, y, z}); }
nlohmann::json Triple(const float4& v) { return Triple(v.x, v.y, v.z); }

// Formats one number with a printf format into a 64-byte buffer; snprintf cuts off anything
// longer.
std::string Text(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Three columns; adding 0 turns a negative zero into a plain one.
std::string TripleText(const float4& v) {
    return Text("%10.6f", v.x + 0.0f) + Text(" %10.6f", v.y + 0.0f) + Text(" %10.6f", v.z + 0.0f);
}

// The moment and place as the sky holds them.
std::string Describe(const Sky& sky) {
    // GetDate gives the day of the month counted from 0, hence the + 1 when printing.
    int month, dayOfMonth;
    sky.GetDate(month, dayOfMonth);
    // Hours become whole minutes by rounding. 12.5 h gives 750 minutes, shown as 12:30; 13.999 h
    // gives 839.94, rounded to 840, shown as 14:00.
    const long minutes = std::lround(static_cast<double>(sky.GetHourOfTheDay()) * 60.0);
    char text[200];
    std::snprintf(text, sizeof text,
                  "%d-%02d-%02d %02ld:%02ld local time (time zone %+g h), latitude %.4f°, longitude %.4f°",
                  sky.GetYear(), month, dayOfMonth + 1, minutes / 60, minutes % 60,
                  static_cast<double>(sky.GetTimezone()), Degrees(sky.GetLatitude()), Degrees(sky.GetLongitude()));
    return text;
}

// Prints each angle both in degrees and in radians.
void PrintAngles(float azimuth, float elevation) {
    std::cout << "azimuth    " << Text("%9.4f°", Degrees(azimuth)) << Text("  (%.6f rad)", azimuth) << '\n'
              << "elevation  " << Text("%9.4f°", Degrees(elevation)) << Text("  (%.6f rad)", elevation) << '\n';
}

void AddSunCommand(CLI::App& sky) {
    auto* command = sky.add_subcommand(
        "sun", "Where the sun stands: azimuth (from the south, the noon sun, towards the west) and elevation, and "
               "the directions in the world (x east, y north, z up)");
    auto options = std::make_shared<TimeAndPlace>();
    AddTimeAndPlaceOptions(command, *options);
    command->callback([options] {
        const auto node = MakeSky(*options);
        Sky& model = *node;
        const float4 toSun = model.GetDirectionToSun();
        // The light travels away from the sun, so its direction is the negated direction to the
        // sun, with w 0 as for any direction.
        const float4 light{-toSun.x, -toSun.y, -toSun.z, 0.0f};
        // --json prints the angles in radians and in degrees along with both vectors; otherwise
        // the same values print as text.
        if (options->json) {
            const nlohmann::json answer = {{"azimuth", model.GetSunAzimuth()},
                                           {"elevation", model.GetSunElevation()},
                                           {"azimuth_degrees", Degrees(model.GetSunAzimuth())},
                                           {"elevation_degrees", Degrees(model.GetSunElevation())},
                                           {"light_direction", Triple(light)},
                                           {"direction_to_sun", Triple(toSun)}};
            std::cout << answer.dump(2) << '\n';
            return;
        }
        std::cout << "sun at " << Describe(model) << '\n';
        PrintAngles(model.GetSunAzimuth(), model.GetSunElevation());
        std::cout << "light direction   " << TripleText(light) << '\n'
                  << "direction to sun  " << TripleText(toSun) << '\n';
    });
}

void AddMoonCommand(CLI::App& sky) {
    auto* command = sky.add_subcommand(
        "moon", "Where the moon stands: azimuth (from the south towards the east) and elevation, and the direction "
                "to it (cos e sin a, -cos e cos a, sin e) in the world (x east, y north, z up)");
    auto options = std::make_shared<TimeAndPlace>();
    AddTimeAndPlaceOptions(command, *options);
    command->callback([options] {
        const auto node = MakeSky(*options);
        const Sky& model = *node;
        float azimuth, elevation;
        // The moon's angles come back through out-parameters and are turned into a direction by
        // the moon's own function. Its azimuth runs towards the east while the sun's runs towards
        // the west, as the two commands' help texts say.
        model.GetMoonPosition(azimuth, elevation);
        const float4 direction = velk::sky::DirectionFromMoonAngles(azimuth, elevation);
        if (options->json) {
            const nlohmann::json answer = {{"azimuth", azimuth},
                                           {"elevation", elevation},
                                           {"azimuth_degrees", Degrees(azimuth)},
                                           {"elevation_degrees", Degrees(elevation)},
                                           {"direction", Triple(direction)}};
            std::cout << answer.dump(2) << '\n';
            return;
        }
        std::cout << "moon at " << Describe(model) << '\n';
        PrintAngles(azimuth, elevation);
        std::cout << "direction  " << TripleText(direction) << '\n';
    });
}

void AddColourCommand(CLI::App& sky) {
    auto* command = sky.add_subcommand(
        "colour", "The sky's colour in a direction and the sunlight's colour, seen from an altitude");
    // Adds the viewing direction and the eye's altitude to the shared time and place options.
    struct Options : TimeAndPlace {
        float azimuthDegrees = 0.0f;
        float elevationDegrees = 0.0f;
        float altitude = 0.0f;
    };
    auto options = std::make_shared<Options>();
    // Both angles are required. Azimuth spans -360 to 360 degrees, elevation -90 to 90, and
    // altitude 0 to 64 km.
    command
        ->add_option("--azimuth", options->azimuthDegrees,
                     "Azimuth in degrees; the direction is (-sin a cos e, cos a cos e, sin e)")
        ->required()
        ->check(CLI::Range(-360.0f, 360.0f));
    command->add_option("--elevation", options->elevationDegrees, "Elevation in degrees above the horizon")
        ->required()
        ->check(CLI::Range(-90.0f, 90.0f));
    command->add_option("--altitude", options->altitude, "Altitude of the eye in km, within the atmosphere (default 0)")
        ->check(CLI::Range(0.0f, 64.0f));
    AddTimeAndPlaceOptions(command, *options);
    command->callback([options] {
        // Each call builds a fresh sky from the options.
        const auto node = MakeSky(*options);
        Sky& model = *node;
        const float a = DegreesToRadians(options->azimuthDegrees);
        const float e = DegreesToRadians(options->elevationDegrees);
        // The command-line degrees are converted to radians and turned into a direction by the
        // sun's convention, the one the --azimuth help text gives.
        const float4 direction = velk::sky::DirectionFromSunAngles(a, e);
        const float4 colour = model.GetColourFromBlack(direction, options->altitude);
        // Sunlight is sampled at the point straight above the origin at the eye's altitude, so it
        // does not depend on the viewing direction.
        const float4 sunlight = model.GetSunlightColour(float4{0.0f, 0.0f, options->altitude, 0.0f});
        if (options->json) {
            const nlohmann::json answer = {{"colour", Triple(colour)}, {"sunlight", Triple(sunlight)}};
            std::cout << answer.dump(2) << '\n';
            return;
        }
        std::cout << "sky at " << Describe(model) << ", from " << options->altitude << " km\n"
                  << "direction  " << TripleText(direction) << '\n'
                  << "colour     " << TripleText(colour) << '\n'
                  << "sunlight   " << TripleText(sunlight) << '\n';
    });
}

void AddGradientCommand(CLI::App& sky) {
    auto* command = sky.add_subcommand(
        "gradient", "Write the sky-gradient image: rows of elevation (row 0 the zenith) by columns of azimuth");
    struct Options : TimeAndPlace {
        std::string out;
        int rows = 64;
        int columns = 256;
        float exposure = 1.0f;
    };
    auto options = std::make_shared<Options>();
    command->add_option("--out", options->out, "Image file: .hdr (Radiance, float), .png, .tga or .jpg (8-bit)")
        ->required();
    command->add_option("--rows", options->rows, "Rows, zenith to nadir (default 64)")->check(CLI::Range(2, 8192));
    command->add_option("--columns", options->columns, "Columns, azimuth 0 to 360 degrees (default 256)")
        ->check(CLI::Range(1, 8192));
    command->add_option("--exposure", options->exposure, "Factor on the sky colour (default 1)")
        ->check(CLI::Range(0.0f, 1.0e6f));
    AddTimeAndPlaceOptions(command, *options);
    command->callback([options] {
        // The file name is checked before the sky is built or the image made, so a refused name
        // fails at once.
        if (const velk::base::Result refused = RefuseSkyImageName(options->out); !refused)
            throw UsageError(refused.Message());
        const auto node = MakeSky(*options);
        const int rows = options->rows, columns = options->columns;
        // The image holds one float4 per texel, row by row from the zenith. The default 64 rows by
        // 256 columns make 16384 texels.
        const std::size_t texels = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
        std::vector<float4> image(texels);
        velk::sky::TextureGenerator::Make2DSkyImage(node.get(), rows, columns, image.data(),
                                                    velk::sky::TextureGenerator::RGBA, options->exposure, true, 0.0f);
        // The image files hold colour only: the fourth component (the exposure) is left out.
        std::vector<float> rgb(3 * texels);
        // Copies x, y and z of each texel, in the same order, into a packed RGB float array.
        for (std::size_t t = 0; t < texels; ++t) {
            rgb[3 * t + 0] = image[t].x;
            rgb[3 * t + 1] = image[t].y;
            rgb[3 * t + 2] = image[t].z;
        }
        // The width is the column count and the height the row count.
        ThrowOnFailure(WriteSkyImage(options->out, columns, rows, rgb), ExitStatus::WriteFailed);
        if (options->json) {
            // The horizon sample is column 0 of row (rows - 1) / 2. With 64 rows that is row 31,
            // index 31 * 256 = 7936. With 2 rows it is row 0, the zenith texel itself.
            const nlohmann::json answer = {
                {"file", options->out},
                {"rows", rows},
                {"columns", columns},
                {"zenith", Triple(image.front())},
                {"horizon", Triple(image[static_cast<std::size_t>((rows - 1) / 2) * columns])}};
            std::cout << answer.dump(2) << '\n';
            return;
        }
        // The text form names the moment and the file written; in both forms the image is already
        // on disk by this point.
        std::cout << "sky gradient at " << Describe(*node) << '\n'
                  << "wrote " << options->out << " (" << columns << " x " << rows << ")\n";
    });
}

} // namespace

// Registers the four queries and "sky new"; exactly one subcommand must follow "sky".
void AddSkyCommand(CLI::App& app) {
    auto* sky = app.add_subcommand("sky", "Sun, moon and sky colour of the atmospheric model");
    sky->require_subcommand(1);
    AddSunCommand(*sky);
    AddMoonCommand(*sky);
    AddColourCommand(*sky);
    AddGradientCommand(*sky);
    AddSkyNewCommand(*sky);
}

} // namespace nephora::cli
