// Where the Sun stands over the Earth at an instant: its apparent right
// ascension and declination by the formulas of lower accuracy in Meeus,
// Astronomical Algorithms (2nd ed., Willmann-Bell 1998), chapter 25 (0.01
// degree), and Greenwich sidereal time by his formula 12.4, apparent with the
// nutation's main term. The subsolar point is then latitude = declination,
// longitude = right ascension - sidereal time. UTC stands in for both
// dynamical and universal time, which moves the point by less than 0.01
// degree from 1900 to 2100. Double precision throughout, the C library's
// trigonometry, pi = 3.141592653589793; docs/numeric-model.md, "The Sun",
// gives every step.
#pragma once

#include "render/globemap.h"

#include <cstdint>

namespace Render {

// An instant is whole seconds since 1970-01-01T00:00:00Z, leap seconds not
// counted (as POSIX time counts them): exact to parse, to step through in a
// sequence and to print back, and turned into days only here.
//
// The first and last instants the formulas are checked for:
// 1900-01-01T00:00:00Z and 2100-12-31T23:59:59Z.
constexpr std::int64_t SunTimeEarliest = -2208988800;
constexpr std::int64_t SunTimeLatest = 4133980799;

// The Sun's place seen from the Earth's centre, and the Earth's turn, in
// degrees.
struct SolarCoordinates {
    double apparentLongitude = 0.0;    // lambda, -360 ... 360
    double obliquity = 0.0;            // epsilon, the true obliquity of the ecliptic
    double rightAscension = 0.0;       // alpha, -180 ... 180
    double declination = 0.0;          // delta, -90 ... 90
    double meanSiderealTime = 0.0;     // theta0 at Greenwich, -360 ... 360
    double apparentSiderealTime = 0.0; // theta0 + delta psi cos epsilon
};

// Days from 2000-01-01T12:00:00Z (J2000.0): the difference of the seconds
// exact in integers, then divided by 86400 in double, rounded once.
double daysSinceJ2000(std::int64_t utcSeconds);

// The Sun at this instant; double throughout, each operation rounded to
// double as written, from the left.
SolarCoordinates solarCoordinates(std::int64_t utcSeconds);

// The point of the globe where the Sun is overhead at this instant: latitude
// = declination; longitude = right ascension - apparent sidereal time,
// brought into -180 ... 180 (180 rather than -180) by an exact fmod and at
// most one rounded step of 360.
GlobePoint subsolarPoint(std::int64_t utcSeconds);

} // namespace Render
