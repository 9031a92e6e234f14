// The times the Sun is shown at: ISO 8601 text to a UTC instant, the
// instant back to text, the current time, and the times of a sequence.
#include "cli/suntime.h"

#include <QTest>

#include <climits>
#include <ctime>
#include <random>

using Cli::SunTimeSpan;

// Registers the span type with Qt's metatype system so that QTest::addColumn<SunTimeSpan> and
// QFETCH can carry it through the data-driven rows of spans and frames.
Q_DECLARE_METATYPE(Cli::SunTimeSpan)

namespace {

// A current time for the tests, 2026-06-01T00:00:00Z.
constexpr qint64 TestNow = 1780272000;

} // namespace

// Data-driven tests of the Cli time functions: each *_data slot fills a table whose rows are run
// one by one through the slot of the same name without the suffix. Every parse is given the fixed
// TestNow, so "now" gives the same result on any day.
class TestSunTime : public QObject
{
    Q_OBJECT

private slots:
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
    void nowOutsideTheYears();
    void spans_data();
    void spans();
    void text_data();
    void text();
    void textReadsBack();
    void currentTime();
    void frames_data();
    void frames();
    void framesOfAnyCount();
};

// Rows are text that must parse to one UTC instant. Most spell the same solstice noon in different
// ways, checking that the offset is subtracted from the written time, e.g. 13:00+01:00 less one
// hour is 12:00Z.
void TestSunTime::accepted_data()
{
    // Seconds since 1970-01-01T00:00:00Z, leap seconds not counted
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("utcSeconds");
    const qint64 solsticeNoon = 1797854400; // 2026-12-21T12:00:00Z
    QTest::newRow("minutes, Z") << QStringLiteral("2026-12-21T12:00Z") << solsticeNoon;
    QTest::newRow("seconds, Z") << QStringLiteral("2026-12-21T12:00:00Z") << solsticeNoon;
    QTest::newRow("an hour east") << QStringLiteral("2026-12-21T13:00+01:00") << solsticeNoon;
    QTest::newRow("five hours west") << QStringLiteral("2026-12-21T07:00-05:00") << solsticeNoon;
    QTest::newRow("hours alone in the offset") << QStringLiteral("2026-12-21T13:00+01") << solsticeNoon;
    // 01:45 on the 22nd less 13:45 crosses back over midnight to 12:00 on the 21st, so the
    // offset's minutes must move the date too, not just the clock.
    QTest::newRow("an offset with minutes") << QStringLiteral("2026-12-22T01:45+13:45") << solsticeNoon;
    QTest::newRow("an offset back across midnight") << QStringLiteral("2026-12-20T23:30-12:30") << solsticeNoon;
    QTest::newRow("-00:00 is UTC") << QStringLiteral("2026-12-21T12:00-00:00") << solsticeNoon;
    QTest::newRow("lower-case t and z") << QStringLiteral("2026-12-21t12:00:00z") << solsticeNoon;
    QTest::newRow("seconds and an offset") << QStringLiteral("2026-12-21T12:00:07+00:00") << solsticeNoon + 7;
    // 24:00 on the 20th is the first instant of the 21st: 1797854400 - 43200 = 1797811200, the
    // same value as 2026-12-21T00:00Z.
    QTest::newRow("24:00 ends the day") << QStringLiteral("2026-12-20T24:00Z") << Q_INT64_C(1797811200);
    QTest::newRow("24:00:00 ends the day") << QStringLiteral("2026-12-20T24:00:00Z") << Q_INT64_C(1797811200);
    QTest::newRow("29 February 2024") << QStringLiteral("2024-02-29T00:00Z") << Q_INT64_C(1709164800);
    // 2000 is divisible by 400 and so is a leap year, unlike 1900, which refused_data rejects.
    QTest::newRow("29 February 2000") << QStringLiteral("2000-02-29T12:00Z") << Q_INT64_C(951825600);
    QTest::newRow("the epoch") << QStringLiteral("1970-01-01T00:00Z") << Q_INT64_C(0);
    QTest::newRow("a second before it") << QStringLiteral("1969-12-31T23:59:59Z") << Q_INT64_C(-1);
    // The first and last seconds of 1900 to 2100 are accepted, so the range check is inclusive at
    // both ends.
    QTest::newRow("the first second of 1900") << QStringLiteral("1900-01-01T00:00:00Z") << Q_INT64_C(-2208988800);
    QTest::newRow("the last second of 2100") << QStringLiteral("2100-12-31T23:59:59Z") << Q_INT64_C(4133980799);
    // The bounds apply to the UTC instant, not to the written year: 00:30+01:00 on 2101-01-01 is
    // 23:30Z on the last day of 2100, 4133980800 - 1800 = 4133979000.
    QTest::newRow("written in 2101, 2100 in UTC") << QStringLiteral("2101-01-01T00:30+01:00") << Q_INT64_C(4133979000);
    QTest::newRow("now") << QStringLiteral("now") << TestNow;
}

// Runs one accepted row and prints the refusal's reason as the failure message if the text was
// unexpectedly refused.
void TestSunTime::accepted()
{
    QFETCH(QString, text);
    QFETCH(qint64, utcSeconds);
    Cli::Refusal refusal;
    const std::optional<std::int64_t> instant = Cli::parseSunTime(text, TestNow, &refusal);
    QVERIFY2(instant, qPrintable(refusal.reason));
    QCOMPARE(qint64(*instant), utcSeconds);
}

// Rows are text that must be refused together with the exact reason. The reason strings are
// compared in full, so any change to their wording must be matched here.
void TestSunTime::refused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");
    const QString notATime = QStringLiteral("not an ISO 8601 date and time");
    const QString noZone = QStringLiteral("no time zone: add Z for UTC or an offset such as +01:00");
    const QString fraction = QStringLiteral("fractions of a second are not supported");
    QTest::newRow("no zone") << QStringLiteral("2026-12-21T12:00") << noZone;
    QTest::newRow("seconds, no zone") << QStringLiteral("2026-12-21T12:00:00") << noZone;
    QTest::newRow("30 February") << QStringLiteral("2026-02-30T12:00Z") << QStringLiteral("2026-02-30 is not a date");
    QTest::newRow("29 February 2025") << QStringLiteral("2025-02-29T12:00Z") << QStringLiteral("2025-02-29 is not a date");
    // 1900 is divisible by 100 but not by 400, so it has no 29 February.
    QTest::newRow("29 February 1900") << QStringLiteral("1900-02-29T12:00Z") << QStringLiteral("1900-02-29 is not a date");
    QTest::newRow("31 April") << QStringLiteral("2026-04-31T00:00Z") << QStringLiteral("2026-04-31 is not a date");
    QTest::newRow("month 13") << QStringLiteral("2026-13-01T00:00Z") << QStringLiteral("2026-13-01 is not a date");
    QTest::newRow("month 0") << QStringLiteral("2026-00-10T00:00Z") << QStringLiteral("2026-00-10 is not a date");
    QTest::newRow("day 0") << QStringLiteral("2026-01-00T00:00Z") << QStringLiteral("2026-01-00 is not a date");
    QTest::newRow("hour 25") << QStringLiteral("2026-12-21T25:00Z") << QStringLiteral("25:00 is not a time of day");
    QTest::newRow("minute 60") << QStringLiteral("2026-12-21T12:60Z") << QStringLiteral("12:60 is not a time of day");
    // 24:00 is allowed only when every field after the hour is zero, so both 24:00:01 and 24:30
    // are refused.
    QTest::newRow("past the day's end") << QStringLiteral("2026-12-21T24:00:01Z")
                                        << QStringLiteral("24:00:01 is not a time of day");
    QTest::newRow("24:30") << QStringLiteral("2026-12-21T24:30Z") << QStringLiteral("24:30 is not a time of day");
    // Second 60 gets its own reason, while second 61 falls under the general time-of-day message.
    QTest::newRow("a leap second") << QStringLiteral("2016-12-31T23:59:60Z")
                                   << QStringLiteral("leap seconds (second 60) are not supported");
    QTest::newRow("second 61") << QStringLiteral("2026-12-21T12:00:61Z") << QStringLiteral("12:00:61 is not a time of day");
    QTest::newRow("a decimal point") << QStringLiteral("2026-12-21T12:00:00.5Z") << fraction;
    QTest::newRow("a decimal comma") << QStringLiteral("2026-12-21T12:00:00,5Z") << fraction;
    QTest::newRow("offset +24:00") << QStringLiteral("2026-12-21T12:00+24:00")
                                   << QStringLiteral("+24:00 is not a time zone offset");
    QTest::newRow("offset -01:60") << QStringLiteral("2026-12-21T12:00-01:60")
                                   << QStringLiteral("-01:60 is not a time zone offset");
    // The reason repeats the instant in UTC, always with seconds and a Z, whatever offset or
    // precision was written: 2101-01-01T00:00Z comes back as 2101-01-01T00:00:00Z.
    QTest::newRow("1899") << QStringLiteral("1899-12-31T23:59:59Z")
                          << QStringLiteral("1899-12-31T23:59:59Z is outside the years 1900 to 2100 (UTC)");
    QTest::newRow("2101") << QStringLiteral("2101-01-01T00:00Z")
                          << QStringLiteral("2101-01-01T00:00:00Z is outside the years 1900 to 2100 (UTC)");
    // 00:30+01:00 on 1900-01-01 is 23:30Z on the last day of 1899, so it is refused even though
    // the written year is in range.
    QTest::newRow("1900 written, 1899 in UTC") << QStringLiteral("1900-01-01T00:30+01:00")
                                               << QStringLiteral("1899-12-31T23:30:00Z is outside the years 1900 to 2100 (UTC)");
    QTest::newRow("the end of 2100's last day") << QStringLiteral("2100-12-31T24:00Z")
                                                << QStringLiteral("2101-01-01T00:00:00Z is outside the years 1900 to 2100 (UTC)");
    // Year 0 is accepted as a date but an hour east falls into year -1, printed with a sign and
    // four digits.
    QTest::newRow("year 0, an hour east")
        << QStringLiteral("0000-01-01T00:00+01:00")
        << QStringLiteral("-0001-12-31T23:00:00Z is outside the years 1900 to 2100 (UTC)");
    QTest::newRow("year 9999") << QStringLiteral("9999-12-31T23:59:59Z")
                               << QStringLiteral("9999-12-31T23:59:59Z is outside the years 1900 to 2100 (UTC)");
    // An empty string and every malformed shape below get the same generic reason. Only the
    // extended format with two-digit fields, a T and a zone of Z or ±hh[:mm] is read, and no
    // surrounding blanks are allowed.
    QTest::newRow("empty") << QString() << notATime;
    QTest::newRow("a date alone") << QStringLiteral("2026-12-21") << notATime;
    QTest::newRow("hours alone") << QStringLiteral("2026-12-21T12Z") << notATime;
    QTest::newRow("a blank for the T") << QStringLiteral("2026-12-21 12:00Z") << notATime;
    QTest::newRow("the basic format") << QStringLiteral("20261221T1200Z") << notATime;
    QTest::newRow("an offset without its colon") << QStringLiteral("2026-12-21T13:00+0100") << notATime;
    QTest::newRow("an offset cut short") << QStringLiteral("2026-12-21T13:00+01:") << notATime;
    QTest::newRow("one-digit offset") << QStringLiteral("2026-12-21T13:00+1") << notATime;
    QTest::newRow("a zone's name") << QStringLiteral("2026-12-21T12:00UTC") << notATime;
    QTest::newRow("two Zs") << QStringLiteral("2026-12-21T12:00ZZ") << notATime;
    QTest::newRow("a two-digit year") << QStringLiteral("26-12-21T12:00Z") << notATime;
    QTest::newRow("a signed year") << QStringLiteral("+2026-12-21T12:00Z") << notATime;
    QTest::newRow("one-digit month") << QStringLiteral("2026-1-21T12:00Z") << notATime;
    QTest::newRow("a blank before") << QStringLiteral(" 2026-12-21T12:00Z") << notATime;
    QTest::newRow("a blank after") << QStringLiteral("2026-12-21T12:00Z ") << notATime;
    QTest::newRow("full-width digits") << QStringLiteral("２０２６-12-21T12:00Z") << notATime;
    // The keyword is case-sensitive: only "now" in lower case stands for the current time.
    QTest::newRow("Now") << QStringLiteral("Now") << notATime;
    QTest::newRow("today") << QStringLiteral("today") << notATime;
}

void TestSunTime::refused()
{
    QFETCH(QString, text);
    QFETCH(QString, reason);
    Cli::Refusal refusal;
    const std::optional<std::int64_t> instant = Cli::parseSunTime(text, TestNow, &refusal);
    // If the text was unexpectedly accepted, the failure message shows the instant it parsed to.
    QVERIFY2(!instant, qPrintable(QString::number(instant.value_or(0))));
    QCOMPARE(refusal.reason, reason);
}

// "now" goes through the same 1900 to 2100 check as written text. The two clocks tried are one
// second past each end of the range: the first second of 2101 and the last second of 1899.
void TestSunTime::nowOutsideTheYears()
{
    // A clock set past 2100 (or before 1900) gives no time to show
    Cli::Refusal refusal;
    QVERIFY(!Cli::parseSunTime(QStringLiteral("now"), 4133980800, &refusal));
    QCOMPARE(refusal.reason, QStringLiteral("2101-01-01T00:00:00Z is outside the years 1900 to 2100 (UTC)"));
    QVERIFY(!Cli::parseSunTime(QStringLiteral("now"), -2208988801, &refusal));
    QCOMPARE(refusal.reason, QStringLiteral("1899-12-31T23:59:59Z is outside the years 1900 to 2100 (UTC)"));
}

// Rows are "from/to" text, the span expected from it, and a reason that is empty when the text
// must be accepted.
void TestSunTime::spans_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<SunTimeSpan>("span");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a day") << QStringLiteral("2026-12-21T00:00Z/2026-12-22T00:00Z")
                           << SunTimeSpan{1797811200, 1797897600} << QString();
    QTest::newRow("offsets on both ends") << QStringLiteral("2026-12-21T01:00+01:00/2026-12-21T19:00-05:00")
                                          << SunTimeSpan{1797811200, 1797897600} << QString();
    // A span whose end comes before its start is kept as written, not swapped.
    QTest::newRow("backwards") << QStringLiteral("2026-12-22T00:00Z/2026-12-21T00:00Z")
                               << SunTimeSpan{1797897600, 1797811200} << QString();
    QTest::newRow("from now") << QStringLiteral("now/2026-06-02T00:00Z") << SunTimeSpan{TestNow, TestNow + 86400}
                              << QString();
    QTest::newRow("no slash") << QStringLiteral("2026-12-21T00:00Z") << SunTimeSpan{}
                              << QStringLiteral("not two times with one slash between them");
    QTest::newRow("two slashes") << QStringLiteral("2026-12-21T00:00Z/2026-12-22T00:00Z/2026-12-23T00:00Z")
                                 << SunTimeSpan{} << QStringLiteral("not two times with one slash between them");
    // A refused end has its own reason prefixed with "the first time: " or "the second time: ", so
    // the user can tell which end failed.
    QTest::newRow("the first refused") << QStringLiteral("2026-02-30T00:00Z/2026-12-22T00:00Z") << SunTimeSpan{}
                                       << QStringLiteral("the first time: 2026-02-30 is not a date");
    QTest::newRow("the second refused")
        << QStringLiteral("2026-12-21T00:00Z/2026-12-22T00:00") << SunTimeSpan{}
        << QStringLiteral("the second time: no time zone: add Z for UTC or an offset such as +01:00");
    QTest::newRow("the second empty") << QStringLiteral("2026-12-21T00:00Z/") << SunTimeSpan{}
                                      << QStringLiteral("the second time: not an ISO 8601 date and time");
}

void TestSunTime::spans()
{
    QFETCH(QString, text);
    QFETCH(SunTimeSpan, span);
    QFETCH(QString, reason);
    Cli::Refusal refusal;
    const std::optional<SunTimeSpan> parsed = Cli::parseSunTimeSpan(text, TestNow, &refusal);
    // An empty reason in the row means the text must parse; otherwise it must be refused with
    // exactly that reason.
    if (reason.isEmpty()) {
        QVERIFY2(parsed, qPrintable(refusal.reason));
        QCOMPARE(parsed->from, span.from);
        QCOMPARE(parsed->to, span.to);
    } else {
        QVERIFY(!parsed);
        QCOMPARE(refusal.reason, reason);
    }
}

// Rows are a UTC instant and its expected text: always full seconds and a Z, with years before
// 1970 counting back from negative seconds.
void TestSunTime::text_data()
{
    QTest::addColumn<qint64>("utcSeconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("the epoch") << Q_INT64_C(0) << QStringLiteral("1970-01-01T00:00:00Z");
    QTest::newRow("a second before") << Q_INT64_C(-1) << QStringLiteral("1969-12-31T23:59:59Z");
    QTest::newRow("the first second of 1900") << Q_INT64_C(-2208988800) << QStringLiteral("1900-01-01T00:00:00Z");
    QTest::newRow("the last of 2100") << Q_INT64_C(4133980799) << QStringLiteral("2100-12-31T23:59:59Z");
    QTest::newRow("29 February 2000") << Q_INT64_C(951825600) << QStringLiteral("2000-02-29T12:00:00Z");
    QTest::newRow("the solstice") << Q_INT64_C(1797886207) << QStringLiteral("2026-12-21T20:50:07Z");
}

void TestSunTime::text()
{
    QFETCH(qint64, utcSeconds);
    QFETCH(QString, text);
    QCOMPARE(Cli::sunTimeText(utcSeconds), text);
}

// Round trip over the whole supported range. A fixed seed makes any failure repeatable, and the
// seed is printed in the failure message.
void TestSunTime::textReadsBack()
{
    // Every instant of 1900 ... 2100 prints as a time that reads back as
    // itself: 100,000 seeded random ones
    const unsigned seed = 20261221;
    std::mt19937_64 random(seed);
    // uniform_int_distribution includes both bounds, so the draws can include the first second of
    // 1900 and the last of 2100.
    std::uniform_int_distribution<qint64> instants(-2208988800, 4133980799);
    for (int k = 0; k < 100000; ++k) {
        const qint64 instant = instants(random);
        Cli::Refusal refusal;
        const QString text = Cli::sunTimeText(instant);
        const std::optional<std::int64_t> back = Cli::parseSunTime(text, TestNow, &refusal);
        if (!back || *back != instant)
            QFAIL(qPrintable(QStringLiteral("seed %1: %2 printed as %3, read back as %4 %5")
                                 .arg(seed).arg(instant).arg(text).arg(back.value_or(0)).arg(refusal.reason)));
    }
}

// Brackets the call between two std::time readings. Since std::time truncates to whole seconds, a
// value that rounded up instead could land past `after`.
void TestSunTime::currentTime()
{
    // The clock's seconds, truncated as std::time truncates them
    const qint64 before = std::time(nullptr);
    const qint64 now = Cli::currentSunTime();
    const qint64 after = std::time(nullptr);
    QVERIFY2(before <= now && now <= after,
             qPrintable(QStringLiteral("%1 <= %2 <= %3").arg(before).arg(now).arg(after)));
}

// Each row's list length is the frame count N. Indexes run 0 to N - 1, and every instant in the
// list is expected in order.
void TestSunTime::frames_data()
{
    // from + (to - from) * i / (N - 1), or / N cycling, the step from `from`
    // rounded half away from zero
    QTest::addColumn<SunTimeSpan>("span");
    QTest::addColumn<bool>("cycle");
    QTest::addColumn<QList<qint64>>("instants");
    QTest::newRow("a day in quarters") << SunTimeSpan{0, 86400} << false
                                       << QList<qint64>{0, 21600, 43200, 64800, 86400};
    QTest::newRow("a day cycling: the last frame short of the end")
        << SunTimeSpan{0, 86400} << true << QList<qint64>{0, 21600, 43200, 64800};
    // Span 0..1 in four frames gives steps 0, 1/3, 2/3 and 1, which round to 0, 0, 1, 1.
    QTest::newRow("thirds round to nearest") << SunTimeSpan{0, 1} << false << QList<qint64>{0, 0, 1, 1};
    QTest::newRow("a half rounds away from the start") << SunTimeSpan{0, 1} << false << QList<qint64>{0, 1, 1};
    QTest::newRow("backwards, a half") << SunTimeSpan{0, -1} << false << QList<qint64>{0, -1, -1};
    // The step 0.5 is rounded to 1 before it is added, giving -9. Rounding the sum -9.5 half away
    // from zero would give -10 instead, which this row rules out.
    QTest::newRow("before 1970, a half") << SunTimeSpan{-10, -9} << false << QList<qint64>{-10, -9, -9};
    QTest::newRow("before 1970, backwards") << SunTimeSpan{-9, -10} << false << QList<qint64>{-9, -10, -10};
    // Cycling divides by N = 2 rather than N - 1: 3 * 1 / 2 = 1.5 steps round to 2, so the frames
    // are 100 and 102, and the end 103 is never reached.
    QTest::newRow("cycling, a half") << SunTimeSpan{100, 103} << true << QList<qint64>{100, 102};
    QTest::newRow("standing still") << SunTimeSpan{5, 5} << true << QList<qint64>{5, 5, 5};
    // With N = 1 the formula would divide by N - 1 = 0; a single frame is expected to be `from`,
    // cycling or not.
    QTest::newRow("a single frame") << SunTimeSpan{7, 100} << false << QList<qint64>{7};
    QTest::newRow("a single frame cycling") << SunTimeSpan{7, 100} << true << QList<qint64>{7};
    // Half of 6342969599 seconds is 3171484799.5, rounded to 3171484800, which lands at 962496000.
    QTest::newRow("two centuries") << SunTimeSpan{-2208988800, 4133980799} << false
                                   << QList<qint64>{-2208988800, 962496000, 4133980799};
}

void TestSunTime::frames()
{
    QFETCH(SunTimeSpan, span);
    QFETCH(bool, cycle);
    QFETCH(QList<qint64>, instants);
    // The number of frames comes from the row, so one data table serves every count.
    const int count = int(instants.size());
    for (int index = 0; index < count; ++index)
        QCOMPARE(qint64(Cli::frameSunTime(span, index, count, cycle)), instants[index]);
}

// 6342969599 * (INT_MAX - 1) is about 1.36e19, above the int64 maximum of about 9.22e18. This
// checks that the frame for the largest index and count is still exact, rounding 0.046 down.
void TestSunTime::framesOfAnyCount()
{
    // Any count, however large, without overflow: the last of INT_MAX frames
    // over two centuries, cycling, is 6342969599 (INT_MAX - 1) / INT_MAX =
    // 6342969596.046... seconds on
    const SunTimeSpan centuries{-2208988800, 4133980799};
    QCOMPARE(qint64(Cli::frameSunTime(centuries, INT_MAX - 1, INT_MAX, true)), -2208988800 + Q_INT64_C(6342969596));
}

// Runs the slots without creating a QApplication. The .moc include that follows is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_APPLESS_MAIN(TestSunTime)
#include "tst_suntime.moc"
