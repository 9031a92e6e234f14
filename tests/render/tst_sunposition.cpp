// Where the Sun stands over the Earth, against the worked examples of the
// book its formulas come from (Meeus, Astronomical Algorithms, 2nd ed.) and
// against facts of the seasons and of the clock that anyone can check.
#include "render/sunposition.h"

#include "support/floatbits.h"

#include <QTest>

#include <cmath>

using Render::GlobePoint;

namespace {

// The difference of two angles in degrees, within -180 ... 180.
double angleDifference(double a, double b)
{
    return std::remainder(a - b, 360.0);
}

// Hours, minutes and seconds of time in degrees.
double timeDegrees(int hours, int minutes, double seconds)
{
    return (hours + minutes / 60.0 + seconds / 3600.0) * 15.0;
}

} // namespace

class TestSunPosition : public QObject
{
    Q_OBJECT

private slots:
    void daysSinceJ2000_data();
    void daysSinceJ2000();
    void meeusExample25a_data();
    void meeusExample25a();
    void meeusSiderealTime_data();
    void meeusSiderealTime();
    void declinationAtTheSeasons_data();
    void declinationAtTheSeasons();
    void noonNearGreenwichEveryDay_data();
    void noonNearGreenwichEveryDay();
    void equationOfTimeAtItsExtremes_data();
    void equationOfTimeAtItsExtremes();
    void sunMovesWestwardThroughTheDay_data();
    void sunMovesWestwardThroughTheDay();
    void longitudeStaysWithinItsRange();
};

void TestSunPosition::daysSinceJ2000_data()
{
    // Julian dates less 2451545.0, exact in double
    QTest::addColumn<qint64>("utcSeconds");
    QTest::addColumn<double>("days");
    QTest::newRow("J2000.0 itself") << Q_INT64_C(946728000) << 0.0;
    QTest::newRow("half a day later") << Q_INT64_C(946771200) << 0.5;
    QTest::newRow("1970-01-01, JD 2440587.5") << Q_INT64_C(0) << -10957.5;
    QTest::newRow("1900-01-01, JD 2415020.5") << Q_INT64_C(-2208988800) << -36524.5;
    QTest::newRow("2100-12-31T12:00, JD 2488434.0") << Q_INT64_C(4133937600) << 36889.0;
}

void TestSunPosition::daysSinceJ2000()
{
    QFETCH(qint64, utcSeconds);
    QFETCH(double, days);
    COMPARE_BITS(Render::daysSinceJ2000(utcSeconds), days);
}

void TestSunPosition::meeusExample25a_data()
{
    // Example 25.a, 1992 October 13.0: the values as the book prints them,
    // matched to half a unit of their last digit. The book's apparent
    // longitude adds L0 and C rounded to five decimals, so it may differ by
    // a unit more.
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    QTest::addColumn<double>("tolerance");
    const Render::SolarCoordinates sun = Render::solarCoordinates(718934400);
    QTest::newRow("apparent longitude 199.90895") << sun.apparentLongitude << 199.90895 << 0.000015;
    QTest::newRow("obliquity 23.43999") << sun.obliquity << 23.43999 << 0.000005;
    QTest::newRow("right ascension 198.38083") << sun.rightAscension << 198.38083 << 0.000005;
    QTest::newRow("declination -7.78507") << sun.declination << -7.78507 << 0.000005;
    QTest::newRow("right ascension 13h13m31.4s") << sun.rightAscension << timeDegrees(13, 13, 31.4)
                                                 << 0.05 * 15.0 / 3600.0;
    QTest::newRow("declination -7d47m06s") << sun.declination << -(7.0 + 47.0 / 60.0 + 6.0 / 3600.0)
                                           << 0.5 / 3600.0;
}

void TestSunPosition::meeusExample25a()
{
    QFETCH(double, value);
    QFETCH(double, expected);
    QFETCH(double, tolerance);
    QVERIFY2(std::fabs(angleDifference(value, expected)) <= tolerance,
             qPrintable(QStringLiteral("%1, expected %2").arg(value, 0, 'f', 7).arg(expected, 0, 'f', 7)));
}

void TestSunPosition::meeusSiderealTime_data()
{
    // Examples 12.a and 12.b, 1987 April 10 at 0h and 19h21m UT: Greenwich
    // mean sidereal time as the book gives it in hours, minutes and seconds,
    // to half a unit of the last digit (0.00005 s)
    QTest::addColumn<qint64>("utcSeconds");
    QTest::addColumn<double>("expected");
    QTest::newRow("12.a, 13h10m46.3668s") << Q_INT64_C(545011200) << timeDegrees(13, 10, 46.3668);
    QTest::newRow("12.b, 8h34m57.0896s") << Q_INT64_C(545080860) << timeDegrees(8, 34, 57.0896);
}

void TestSunPosition::meeusSiderealTime()
{
    QFETCH(qint64, utcSeconds);
    QFETCH(double, expected);
    const double mean = Render::solarCoordinates(utcSeconds).meanSiderealTime;
    QVERIFY2(std::fabs(angleDifference(mean, expected)) <= 0.00005 * 15.0 / 3600.0,
             qPrintable(QStringLiteral("%1, expected %2").arg(mean, 0, 'f', 9).arg(expected, 0, 'f', 9)));
}

void TestSunPosition::declinationAtTheSeasons_data()
{
    // The equinoxes and solstices in UTC, to the minute: the Sun stands over
    // the equator, then over the tropics at +-23.44 degrees (the tilt of the
    // axis, 23.45 in 1900 and 23.43 in 2100). A minute moves the Sun's
    // declination by at most 0.0003 degree.
    QTest::addColumn<qint64>("utcSeconds");
    QTest::addColumn<double>("declination");
    QTest::newRow("1901-03-21T07:24Z, March equinox") << Q_INT64_C(-2170600560) << 0.0;
    QTest::newRow("1901-06-22T03:28Z, June solstice") << Q_INT64_C(-2162579520) << 23.44;
    QTest::newRow("1901-12-22T12:37Z, December solstice") << Q_INT64_C(-2146735380) << -23.44;
    QTest::newRow("2000-03-20T07:35Z, March equinox") << Q_INT64_C(953537700) << 0.0;
    QTest::newRow("2000-06-21T01:48Z, June solstice") << Q_INT64_C(961552080) << 23.44;
    QTest::newRow("2000-09-22T17:28Z, September equinox") << Q_INT64_C(969643680) << 0.0;
    QTest::newRow("2000-12-21T13:37Z, December solstice") << Q_INT64_C(977405820) << -23.44;
    QTest::newRow("2024-03-20T03:06Z, March equinox") << Q_INT64_C(1710903960) << 0.0;
    QTest::newRow("2024-06-20T20:51Z, June solstice") << Q_INT64_C(1718916660) << 23.44;
    QTest::newRow("2024-09-22T12:44Z, September equinox") << Q_INT64_C(1727009040) << 0.0;
    QTest::newRow("2024-12-21T09:20Z, December solstice") << Q_INT64_C(1734772800) << -23.44;
    QTest::newRow("2026-03-20T14:46Z, March equinox") << Q_INT64_C(1774017960) << 0.0;
    QTest::newRow("2026-06-21T08:25Z, June solstice") << Q_INT64_C(1782030300) << 23.44;
    QTest::newRow("2026-09-23T00:05Z, September equinox") << Q_INT64_C(1790121900) << 0.0;
    QTest::newRow("2026-12-21T20:50Z, December solstice") << Q_INT64_C(1797886200) << -23.44;
    QTest::newRow("2050-03-20T10:19Z, March equinox") << Q_INT64_C(2531384340) << 0.0;
    QTest::newRow("2050-06-21T03:33Z, June solstice") << Q_INT64_C(2539395180) << 23.44;
    QTest::newRow("2050-09-22T19:28Z, September equinox") << Q_INT64_C(2547487680) << 0.0;
    QTest::newRow("2050-12-21T16:38Z, December solstice") << Q_INT64_C(2555253480) << -23.44;
    QTest::newRow("2099-06-20T23:41Z, June solstice") << Q_INT64_C(4085682060) << 23.44;
    QTest::newRow("2099-09-22T16:10Z, September equinox") << Q_INT64_C(4093776600) << 0.0;
    QTest::newRow("2099-12-21T14:03Z, December solstice") << Q_INT64_C(4101544980) << -23.44;
}

void TestSunPosition::declinationAtTheSeasons()
{
    QFETCH(qint64, utcSeconds);
    QFETCH(double, declination);
    const GlobePoint subsolar = Render::subsolarPoint(utcSeconds);
    QVERIFY2(std::fabs(subsolar.latitude - declination) <= 0.02,
             qPrintable(QStringLiteral("%1, expected %2").arg(subsolar.latitude, 0, 'f', 5).arg(declination)));
}

void TestSunPosition::noonNearGreenwichEveryDay_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<qint64>("firstNoon");
    QTest::addColumn<int>("days");
    QTest::newRow("1900") << 1900 << Q_INT64_C(-2208945600) << 365;
    QTest::newRow("2000, a leap year") << 2000 << Q_INT64_C(946728000) << 366;
    QTest::newRow("2026") << 2026 << Q_INT64_C(1767268800) << 365;
    QTest::newRow("2100") << 2100 << Q_INT64_C(4102488000) << 365;
}

void TestSunPosition::noonNearGreenwichEveryDay()
{
    // At 12:00 UTC the Sun is over Greenwich's meridian but for the equation
    // of time, which stays within +-16.5 minutes (4.125 degrees)
    QFETCH(qint64, firstNoon);
    QFETCH(int, days);
    for (int day = 0; day < days; ++day) {
        const GlobePoint subsolar = Render::subsolarPoint(firstNoon + qint64(day) * 86400);
        if (!(std::fabs(subsolar.longitude) <= 4.5))
            QFAIL(qPrintable(QStringLiteral("day %1: longitude %2").arg(day).arg(subsolar.longitude)));
    }
}

void TestSunPosition::equationOfTimeAtItsExtremes_data()
{
    // The Sun runs 16 min 25 s ahead of the clock around 3 November, so at
    // 12:00 UTC it is already 4.10 degrees west; around 11 February it runs
    // 14 min 15 s behind and is 3.56 degrees east. Within 12 s (0.05 degree)
    QTest::addColumn<qint64>("utcSeconds");
    QTest::addColumn<double>("longitude");
    QTest::newRow("2026-11-03T12:00Z, west") << Q_INT64_C(1793707200) << -timeDegrees(0, 16, 25.0);
    QTest::newRow("2026-02-11T12:00Z, east") << Q_INT64_C(1770811200) << timeDegrees(0, 14, 15.0);
}

void TestSunPosition::equationOfTimeAtItsExtremes()
{
    QFETCH(qint64, utcSeconds);
    QFETCH(double, longitude);
    const GlobePoint subsolar = Render::subsolarPoint(utcSeconds);
    QVERIFY2(std::fabs(subsolar.longitude - longitude) <= 0.05,
             qPrintable(QStringLiteral("%1, expected %2").arg(subsolar.longitude, 0, 'f', 4).arg(longitude, 0, 'f', 4)));
}

void TestSunPosition::sunMovesWestwardThroughTheDay_data()
{
    // On 2026-06-21 the equation of time is under 2 minutes (0.5 degree): the
    // Sun is over 180 degrees at midnight UTC, over 90 E at 06:00, over 90 W
    // at 18:00
    QTest::addColumn<qint64>("utcSeconds");
    QTest::addColumn<double>("longitude");
    QTest::newRow("00:00") << Q_INT64_C(1782000000) << 180.0;
    QTest::newRow("06:00") << Q_INT64_C(1782021600) << 90.0;
    QTest::newRow("12:00") << Q_INT64_C(1782043200) << 0.0;
    QTest::newRow("18:00") << Q_INT64_C(1782064800) << -90.0;
}

void TestSunPosition::sunMovesWestwardThroughTheDay()
{
    QFETCH(qint64, utcSeconds);
    QFETCH(double, longitude);
    const GlobePoint subsolar = Render::subsolarPoint(utcSeconds);
    QVERIFY2(std::fabs(angleDifference(subsolar.longitude, longitude)) <= 0.5,
             qPrintable(QStringLiteral("%1, expected %2").arg(subsolar.longitude).arg(longitude)));
}

void TestSunPosition::longitudeStaysWithinItsRange()
{
    // Every minute of the two days around the Sun's crossing of 180 degrees
    // on 2026-06-21, and every hour of 2026: -180 < longitude <= 180
    for (qint64 t = 1781913600; t < 1782086400; t += 60) {
        const double longitude = Render::subsolarPoint(t).longitude;
        if (!(longitude > -180.0 && longitude <= 180.0))
            QFAIL(qPrintable(QStringLiteral("at %1: %2").arg(t).arg(longitude, 0, 'g', 17)));
    }
    for (qint64 t = 1767225600; t < 1798761600; t += 3600) {
        const double longitude = Render::subsolarPoint(t).longitude;
        if (!(longitude > -180.0 && longitude <= 180.0))
            QFAIL(qPrintable(QStringLiteral("at %1: %2").arg(t).arg(longitude, 0, 'g', 17)));
    }
}

QTEST_APPLESS_MAIN(TestSunPosition)
#include "tst_sunposition.moc"
