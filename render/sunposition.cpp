// The Sun's apparent place and the subsolar point.
#include "render/sunposition.h"

#include <cmath>

namespace Render {

namespace {

constexpr double Pi = 3.141592653589793;
constexpr std::int64_t J2000Seconds = 946728000; // 2000-01-01T12:00:00Z

// Degrees to radians and back, each a product and a quotient rounded in turn.
double radians(double degrees)
{
    return degrees * Pi / 180.0;
}

double degrees(double radians)
{
    return radians * 180.0 / Pi;
}

} // namespace

// The difference exact; the quotient rounded once to double.
double daysSinceJ2000(std::int64_t utcSeconds)
{
    return double(utcSeconds - J2000Seconds) / 86400.0;
}

// Double throughout; fmod is exact, everything else rounds as written.
SolarCoordinates solarCoordinates(std::int64_t utcSeconds)
{
    const double d = daysSinceJ2000(utcSeconds);
    const double t = d / 36525.0;

    // Take the Sun's geometric mean longitude and mean anomaly (25.2, 25.3)
    const double meanLongitude = 280.46646 + 36000.76983 * t + 0.0003032 * t * t;
    const double meanAnomaly = 357.52911 + 35999.05029 * t - 0.0001537 * t * t;
    const double m = radians(std::fmod(meanAnomaly, 360.0));

    // Add the equation of the centre for the true longitude
    const double centre = (1.914602 - 0.004817 * t - 0.000014 * t * t) * std::sin(m)
                          + (0.019993 - 0.000101 * t) * std::sin(2.0 * m) + 0.000289 * std::sin(3.0 * m);
    const double trueLongitude = meanLongitude + centre;

    // Correct for aberration and the nutation's main term (25.8)
    const double omega = radians(std::fmod(125.04 - 1934.136 * t, 360.0));
    SolarCoordinates sun;
    sun.apparentLongitude = std::fmod(trueLongitude - 0.00569 - 0.00478 * std::sin(omega), 360.0);

    // Take the true obliquity: the mean one (22.2) in arcseconds, corrected
    const double meanObliquity = (84381.448 - 46.8150 * t - 0.00059 * t * t + 0.001813 * t * t * t) / 3600.0;
    sun.obliquity = meanObliquity + 0.00256 * std::cos(omega);

    // Turn the ecliptic longitude into right ascension and declination (25.6, 25.7)
    const double lambda = radians(sun.apparentLongitude);
    const double epsilon = radians(sun.obliquity);
    sun.rightAscension = degrees(std::atan2(std::cos(epsilon) * std::sin(lambda), std::cos(lambda)));
    sun.declination = degrees(std::asin(std::sin(epsilon) * std::sin(lambda)));

    // Greenwich mean sidereal time (12.4), and the apparent one
    sun.meanSiderealTime = std::fmod(
        280.46061837 + 360.98564736629 * d + 0.000387933 * t * t - t * t * t / 38710000.0, 360.0);
    const double nutationInLongitude = -0.00478 * std::sin(omega);
    sun.apparentSiderealTime = sun.meanSiderealTime + nutationInLongitude * std::cos(epsilon);
    return sun;
}

// Double throughout; the fmod exact, a step of 360 rounded once.
GlobePoint subsolarPoint(std::int64_t utcSeconds)
{
    const SolarCoordinates sun = solarCoordinates(utcSeconds);
    GlobePoint point;
    point.latitude = sun.declination;

    // The Sun's longitude is minus its Greenwich hour angle
    double longitude = std::fmod(sun.rightAscension - sun.apparentSiderealTime, 360.0);
    if (longitude > 180.0)
        longitude = longitude - 360.0;
    else if (longitude <= -180.0)
        longitude = longitude + 360.0;
    point.longitude = longitude;
    return point;
}

} // namespace Render
