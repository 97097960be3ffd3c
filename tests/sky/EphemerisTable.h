#pragma once

#include <vector>

namespace velk::testing {

// One moment at one place, with the sun and moon as an accurate ephemeris gives them
// (tools/make-sky-ephemeris.js). Directions are unit vectors in the sky model's local frame
// (x east, y north, z up: the world's axes), apparent (no refraction); the moon as seen from the place.
struct EphemerisCase {
    const char* name; // empty for the random cases
    int year;
    int dayOfTheYear;   // 0 = 1 January
    float hourOfTheDay; // local clock hours
    float timezone;     // hours, east positive
    float latitudeDegrees;
    float longitudeDegrees; // east positive
    float sun[3];
    float moon[3];
};

const std::vector<EphemerisCase>& EphemerisCases();

} // namespace velk::testing
