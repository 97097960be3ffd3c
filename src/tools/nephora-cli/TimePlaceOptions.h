#pragma once

#include <CLI/CLI.hpp>

namespace velk::sky {
class Sky;
}

// The date, clock time and place options that every command drawing or writing a sky accepts:
// --year, --day, --hour, --timezone, --latitude, --longitude as the sky stores them, and --date
// YYYY-MM-DD and --time HH:MM as friendlier spellings of the year and day, and of the hour; and
// --ground ALBEDO, which shows the ground below the horizon.
// Angles on the command line are degrees (north and east positive); the sky holds radians.
namespace nephora::cli {

struct TimePlaceOptions {
    int year = 0;
    int day = 0; // of the year, 0 = 1 January, as the sky's own calendar counts
    float hour = 0.0f;
    float timezone = 0.0f;
    float latitudeDegrees = 0.0f;
    float longitudeDegrees = 0.0f;
    float groundAlbedo = 0.0f;
    std::string date;
    std::string time;
    CLI::Option* yearOption = nullptr;
    CLI::Option* dayOption = nullptr;
    CLI::Option* hourOption = nullptr;
    CLI::Option* timezoneOption = nullptr;
    CLI::Option* latitudeOption = nullptr;
    CLI::Option* longitudeOption = nullptr;
    CLI::Option* dateOption = nullptr;
    CLI::Option* timeOption = nullptr;
    CLI::Option* groundOption = nullptr;

    // True when any of the options was given.
    bool AnyGiven() const;
};

// Registers the options; values outside their ranges, and --date with --year or --day, or --time
// with --hour, are refused by the parser (one line, exit status 2).
void AddTimePlaceOptions(CLI::App* command, TimePlaceOptions& options);

// Sets what was given on the sky, leaving the rest as it is (the defaults, or a sky file read
// before). A date that does not exist, or one the sky's calendar cannot hold, is a UsageError and
// leaves the sky unchanged. The caller time-steps the sky afterwards.
void ApplyTimePlace(const TimePlaceOptions& options, velk::sky::Sky& sky);

// "HH:MM" as hours (00:00 … 24:00); a UsageError naming `what` for anything else.
float ParseClockTime(const std::string& text, const std::string& what);

} // namespace nephora::cli
