/*
 * Registers the date, time, place and ground options on a CLI11 command, checks --date and --time
 * while the command line is parsed, and later turns the parsed values into calls on a Sky.
 * AddTimePlaceOptions fills both the value fields of TimePlaceOptions and its Option pointers, and
 * AnyGiven and ApplyTimePlace read those pointers, so AddTimePlaceOptions must run first. The text
 * of --date and --time is parsed twice: once by the validators, which only accept or refuse it,
 * and again by ApplyTimePlace, which uses the result.
 */
#include "TimePlaceOptions.h"

#include "Commands.h"

#include "math/Angles.h"
#include "sky/Sky.h"

#include <charconv>

namespace nephora::cli {

using velk::sky::Sky;

namespace {

// The digits of text[begin, begin + count) as a number, or -1 when they are not all digits.
int Digits(const std::string& text, std::size_t begin, std::size_t count) {
    // from_chars accepts a leading '-', so a sign in the first place is refused separately, and
    // the end must be reached so that "2a" in a two-digit field is refused; e.g.
    // Digits("2007-10-05", 5, 2) is 10.
    int value = 0;
    const char* first = text.data() + begin;
    const auto [end, error] = std::from_chars(first, first + count, value);
    return error == std::errc() && end == first + count && text[begin] != '-' && text[begin] != '+' ? value : -1;
}

struct CalendarDate {
    int year = 0;
    int dayOfTheYear = 0; // 0 = 1 January
};

// "YYYY-MM-DD" as the year and the day of the year, or the reason it is not a date the sky can
// hold. The sky's days run from 0 to its maximum (364): 31 December of a leap year is beyond it.
std::string ParseDate(const std::string& text, CalendarDate& date) {
    const std::string bad = "'" + text + "' is not a date of the form YYYY-MM-DD";
    // The length and the dash positions are checked first, so every Digits call below reads inside
    // the text.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return bad;
    const int year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
    if (year < 0 || month < 0 || day < 0)
        return bad;
    if (month < 1 || month > 12)
        return "month " + std::to_string(month) + " of " + text + " is not 1 … 12";
    static constexpr int kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // February has 29 days in the years Sky::IsLeapYear names; every other month uses the table.
    const auto length = [year](int m) { return m == 2 && Sky::IsLeapYear(year) ? 29 : kMonthLengths[m - 1]; };
    if (day < 1 || day > length(month))
        return text + " has no day " + std::to_string(day) + " in its month";
    // The lengths of the months before this one are added to the zero-based day: "2007-10-05"
    // gives 4 + 273 = 277.
    int dayOfTheYear = day - 1;
    for (int m = 1; m < month; ++m)
        dayOfTheYear += length(m);
    if (dayOfTheYear > Sky::GetMaximumOfDayOfTheYear())
        return "the sky's calendar ends at day " + std::to_string(Sky::GetMaximumOfDayOfTheYear()) +
               " of the year, before " + text;
    // The date is assigned only on success, so a refused text leaves the caller's value as it was.
    date = {year, dayOfTheYear};
    return "";
}

// "HH:MM" as hours, or the reason it is not a clock time.
std::string ParseTime(const std::string& text, float& hours) {
    const std::size_t colon = text.find(':');
    const std::string bad = "'" + text + "' is not a clock time of the form HH:MM";
    // One or two hour digits and exactly two minute digits: "9:05" passes, "09:5" and "123:00" do
    // not.
    if (colon == std::string::npos || colon == 0 || colon > 2 || text.size() != colon + 3)
        return bad;
    const int h = Digits(text, 0, colon), m = Digits(text, colon + 1, 2);
    if (h < 0 || m < 0)
        return bad;
    // 24:00 is accepted as the day's end, but nothing after it; "13:45" becomes 13 + 45/60 = 13.75
    // hours.
    if (m > 59 || h > 24 || (h == 24 && m > 0))
        return text + " is not a time of day (00:00 … 24:00)";
    hours = static_cast<float>(h) + static_cast<float>(m) / 60.0f;
    return "";
}

} // namespace

bool TimePlaceOptions::AnyGiven() const {
    // Null pointers are skipped, so an option that was never registered counts as not given.
    for (const CLI::Option* option : {yearOption, dayOption, hourOption, timezoneOption, latitudeOption,
                                      longitudeOption, dateOption, timeOption, groundOption})
        if (option && option->count() > 0)
            return true;
    return false;
}

void AddTimePlaceOptions(CLI::App* command, TimePlaceOptions& o) {
    o.yearOption = command->add_option("--year", o.year, "Year (default 2007)");
    o.dayOption = command->add_option("--day", o.day, "Day of the year, 0 = 1 January (default 277)")
                      ->check(CLI::Range(Sky::GetMinimumOfDayOfTheYear(), Sky::GetMaximumOfDayOfTheYear()));
    o.hourOption = command->add_option("--hour", o.hour, "Local clock time in hours (default 12)")
                       ->check(CLI::Range(Sky::GetMinimumOfHourOfTheDay(), Sky::GetMaximumOfHourOfTheDay()));
    o.timezoneOption = command->add_option("--timezone", o.timezone, "Time zone in hours east of GMT (default 0)")
                           ->check(CLI::Range(Sky::GetMinimumOfTimezone(), Sky::GetMaximumOfTimezone()));
    o.latitudeOption = command->add_option("--latitude", o.latitudeDegrees, "Latitude in degrees north (default 53)")
                           ->check(CLI::Range(-90.0f, 90.0f));
    o.longitudeOption = command->add_option("--longitude", o.longitudeDegrees, "Longitude in degrees east (default 0)")
                            ->check(CLI::Range(-180.0f, 180.0f));
    // The checks run while parsing, so a bad date or time is refused before any work starts.
    const CLI::Validator date(
        [](std::string& text) {
            // CLI11 treats an empty returned string as valid and any other string as the error
            // message, which is exactly what ParseDate returns; the parsed date itself is
            // discarded here.
            CalendarDate parsed;
            return ParseDate(text, parsed);
        },
        "YYYY-MM-DD");
    const CLI::Validator time(
        [](std::string& text) {
            float hours = 0.0f;
            return ParseTime(text, hours);
        },
        "HH:MM");
    o.dateOption = command->add_option("--date", o.date, "Date YYYY-MM-DD: sets the year and the day of the year")
                       ->check(date)
                       ->excludes(o.yearOption)
                       ->excludes(o.dayOption);
    o.timeOption = command->add_option("--time", o.time, "Local clock time HH:MM: sets the hour")
                       ->check(time)
                       ->excludes(o.hourOption);
    o.groundOption =
        command
            ->add_option("--ground", o.groundAlbedo, "Show a diffuse ground of this albedo (0 … 1) below the horizon")
            ->check(CLI::Range(Sky::GetMinimumOfGroundAlbedo(), Sky::GetMaximumOfGroundAlbedo()));
}

float ParseClockTime(const std::string& text, const std::string& what) {
    float hours = 0.0f;
    if (const std::string failure = ParseTime(text, hours); !failure.empty())
        throw UsageError(what + ": " + failure);
    return hours;
}

void ApplyTimePlace(const TimePlaceOptions& o, Sky& sky) {
    // Everything is parsed before the sky changes.
    int year = o.year, day = o.day;
    float hour = o.hour;
    // These pointers are dereferenced without a check, so AddTimePlaceOptions must have run on the
    // same struct.
    const bool dateGiven = o.dateOption->count() > 0, timeGiven = o.timeOption->count() > 0;
    if (dateGiven) {
        CalendarDate date;
        // A failure throws before any setter runs, which is what keeps the sky unchanged on a bad
        // date or time.
        if (const std::string failure = ParseDate(o.date, date); !failure.empty())
            throw UsageError("--date: " + failure);
        year = date.year;
        day = date.dayOfTheYear;
    }
    if (timeGiven)
        hour = ParseClockTime(o.time, "--time");

    // The year first (it decides the calendar), then the place, then the day and the hour, which
    // place the sun.
    if (o.yearOption->count() || dateGiven)
        sky.SetYear(year);
    if (o.timezoneOption->count())
        sky.SetTimezone(o.timezone);
    if (o.latitudeOption->count())
        sky.SetLatitude(velk::math::DegreesToRadians(o.latitudeDegrees));
    if (o.longitudeOption->count())
        sky.SetLongitude(velk::math::DegreesToRadians(o.longitudeDegrees));
    if (o.dayOption->count() || dateGiven)
        sky.SetDayOfTheYear(day);
    if (o.hourOption->count() || timeGiven)
        sky.SetHourOfTheDay(hour);
    // The ground is switched on before its albedo is set; without --ground the ground setting is
    // left as it was.
    if (o.groundOption && o.groundOption->count()) {
        sky.SetGround(true);
        sky.SetGroundAlbedo(o.groundAlbedo);
    }
}

} // namespace nephora::cli
