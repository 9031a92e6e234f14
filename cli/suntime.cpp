// ISO 8601 times for the Sun, and the times of a sequence's frames.
#include "cli/suntime.h"

#include "cli/rounding.h"
#include "render/sunposition.h"

#include <QStringList>

#include <chrono>
#include <cstdlib>
#include <string>

namespace Cli {

// Repeated after each refused time; its examples and the 1900 to 2100 range match what
// parseSunTime accepts.
const QString SunTimeAllowed = QStringLiteral(
    "an ISO 8601 date and time with a zone, e.g. 2026-12-21T12:00Z, 2026-12-21T12:00:00Z or "
    "2026-12-21T13:00+01:00, from 1900 to 2100 in UTC; or now");

namespace {

constexpr std::int64_t SecondsPerDay = 86400;

// Reads the ASCII text of a time from left to right.
class Reader
{
public:
    // The Reader keeps its own copy of the text and an index that only moves forward; after any
    // failed read the caller stops, so a partly consumed position is never read again.
    explicit Reader(std::string text) : text(std::move(text)) {}

    // Exactly `count` digits as a number.
    std::optional<int> digits(int count)
    {
        int value = 0;
        for (int k = 0; k < count; ++k, ++at) {
            if (at >= text.size() || text[at] < '0' || text[at] > '9')
                return std::nullopt;
            // Accumulates decimal digits, e.g. "2026" gives ((2*10+0)*10+2)*10+6; a failing digit
            // leaves `at` past the digits already taken.
            value = value * 10 + (text[at] - '0');
        }
        return value;
    }

    // Takes `c` if it comes next.
    bool take(char c)
    {
        if (at < text.size() && text[at] == c) {
            ++at;
            return true;
        }
        return false;
    }

    // Accepts the letter in either case, e.g. 'T' or 't', 'Z' or 'z'.
    bool takeEither(char upper, char lower) { return take(upper) || take(lower); }
    bool atEnd() const { return at == text.size(); }

private:
    std::string text;
    std::size_t at = 0;
};

// The parts of a time as written, before any check of their ranges.
struct WrittenTime {
    // Defaults stand for what may be left out: second 0 when no seconds are written, and offset
    // +00:00 when the zone is Z.
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool hasSeconds = false;
    int offsetSign = 1;
    int offsetHours = 0;
    int offsetMinutes = 0;
};

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

bool refuse(Refusal *refusal, const QString &reason)
{
    refusal->reason = reason;
    return false;
}

// The form YYYY-MM-DDThh:mm[:ss]ZONE; no range checked yet.
bool readTime(const QString &text, WrittenTime *time, Refusal *refusal)
{
    const QString notATime = QStringLiteral("not an ISO 8601 date and time");
    // Any non-ASCII character refuses the whole text, so the Reader, working on bytes, sees
    // exactly one byte per character.
    for (const QChar c : text) {
        if (c.unicode() >= 128)
            return refuse(refusal, notATime);
    }
    Reader reader(text.toStdString());

    // The date, the T and the time of day
    const std::optional<int> year = reader.digits(4);
    const bool dash1 = year && reader.take('-');
    const std::optional<int> month = dash1 ? reader.digits(2) : std::nullopt;
    const bool dash2 = month && reader.take('-');
    const std::optional<int> day = dash2 ? reader.digits(2) : std::nullopt;
    const bool t = day && reader.takeEither('T', 't');
    const std::optional<int> hour = t ? reader.digits(2) : std::nullopt;
    const bool colon = hour && reader.take(':');
    const std::optional<int> minute = colon ? reader.digits(2) : std::nullopt;
    if (!minute)
        return refuse(refusal, notATime);
    time->year = *year;
    time->month = *month;
    time->day = *day;
    time->hour = *hour;
    time->minute = *minute;
    // Seconds are optional: "12:00Z" and "12:00:00Z" both read, the second setting hasSeconds for
    // the refusal message.
    if (reader.take(':')) {
        const std::optional<int> second = reader.digits(2);
        if (!second)
            return refuse(refusal, notATime);
        time->second = *second;
        time->hasSeconds = true;
        if (reader.take('.') || reader.take(','))
            return refuse(refusal, QStringLiteral("fractions of a second are not supported"));
    }

    // The zone
    if (reader.atEnd())
        return refuse(refusal, QStringLiteral("no time zone: add Z for UTC or an offset such as +01:00"));
    // Z must be the last character: "12:00Z" reads, "12:00Z+01:00" is refused.
    if (reader.takeEither('Z', 'z'))
        return reader.atEnd() || refuse(refusal, notATime);
    if (reader.take('-'))
        time->offsetSign = -1;
    else if (!reader.take('+'))
        return refuse(refusal, notATime);
    const std::optional<int> offsetHours = reader.digits(2);
    if (!offsetHours)
        return refuse(refusal, notATime);
    time->offsetHours = *offsetHours;
    // The offset's minutes are optional: "+01" reads as one hour east.
    if (reader.take(':')) {
        const std::optional<int> offsetMinutes = reader.digits(2);
        if (!offsetMinutes)
            return refuse(refusal, notATime);
        time->offsetMinutes = *offsetMinutes;
    }
    return reader.atEnd() || refuse(refusal, notATime);
}

// The written time as an instant, if its date, time of day and offset exist.
std::optional<std::int64_t> instantOf(const WrittenTime &time, Refusal *refusal)
{
    using namespace std::chrono;
    // ok() checks the month is 1 to 12 and the day exists in that month and year, so 2026-02-29 is
    // refused while 2024-02-29 reads.
    const year_month_day date{year{time.year}, month{unsigned(time.month)}, day{unsigned(time.day)}};
    if (!date.ok()) {
        refuse(refusal, QStringLiteral("%1-%2-%3 is not a date")
                            .arg(time.year, 4, 10, QLatin1Char('0'))
                            .arg(twoDigits(time.month), twoDigits(time.day)));
        return std::nullopt;
    }
    // Second 60 is tested before the general ranges so it gets its own message.
    if (time.second == 60) {
        refuse(refusal, QStringLiteral("leap seconds (second 60) are not supported"));
        return std::nullopt;
    }
    // 24:00 and 24:00:00 are taken as the end of the day; hour 24 adds 86400 seconds, giving the
    // next midnight.
    const bool endOfDay = time.hour == 24 && time.minute == 0 && time.second == 0;
    if ((time.hour > 23 && !endOfDay) || time.minute > 59 || time.second > 59) {
        QString written = twoDigits(time.hour) + QLatin1Char(':') + twoDigits(time.minute);
        if (time.hasSeconds)
            written += QLatin1Char(':') + twoDigits(time.second);
        refuse(refusal, QStringLiteral("%1 is not a time of day").arg(written));
        return std::nullopt;
    }
    // Offsets up to 23:59 either way are accepted; their sign never fails a check.
    if (time.offsetHours > 23 || time.offsetMinutes > 59) {
        refuse(refusal, QStringLiteral("%1%2:%3 is not a time zone offset")
                            .arg(time.offsetSign < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                            .arg(twoDigits(time.offsetHours), twoDigits(time.offsetMinutes)));
        return std::nullopt;
    }

    // Local time less the offset east of UTC
    const std::int64_t days = sys_days(date).time_since_epoch().count();
    const std::int64_t local = days * SecondsPerDay + time.hour * 3600 + time.minute * 60 + time.second;
    // E.g. 2026-12-21T13:00+01:00 is local 13:00 less 3600 seconds, the instant of 12:00Z; a
    // -05:00 offset adds five hours instead.
    return local - time.offsetSign * (time.offsetHours * 3600 + time.offsetMinutes * 60);
}

} // namespace

std::optional<std::int64_t> parseSunTime(const QString &text, std::int64_t now, Refusal *refusal)
{
    std::optional<std::int64_t> instant;
    // Only the exact lowercase text "now" takes the caller's now; "NOW" goes through readTime and
    // is refused.
    if (text == QLatin1String("now")) {
        instant = now;
    } else {
        WrittenTime time;
        if (!readTime(text, &time, refusal))
            return std::nullopt;
        instant = instantOf(time, refusal);
        if (!instant)
            return std::nullopt;
    }
    // The range is checked on the UTC instant, after the offset is applied, and applies to now as
    // well.
    if (*instant < Render::SunTimeEarliest || *instant > Render::SunTimeLatest) {
        refuse(refusal, QStringLiteral("%1 is outside the years 1900 to 2100 (UTC)").arg(sunTimeText(*instant)));
        return std::nullopt;
    }
    return instant;
}

std::optional<SunTimeSpan> parseSunTimeSpan(const QString &text, std::int64_t now, Refusal *refusal)
{
    // Zero slashes give one part and two or more give three or more, both refused.
    const QStringList ends = text.split(QLatin1Char('/'));
    if (ends.size() != 2) {
        refuse(refusal, QStringLiteral("not two times with one slash between them"));
        return std::nullopt;
    }
    const char *const names[2] = {"the first time", "the second time"};
    std::int64_t instants[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        const std::optional<std::int64_t> instant = parseSunTime(ends[k], now, refusal);
        if (!instant) {
            // Prefixes which end failed, e.g. "the second time: no time zone: ...".
            refusal->reason = QStringLiteral("%1: %2").arg(QLatin1String(names[k]), refusal->reason);
            return std::nullopt;
        }
        instants[k] = *instant;
    }
    // FROM may be later than TO; a span that runs backwards is kept as given.
    return SunTimeSpan{instants[0], instants[1]};
}

std::int64_t currentSunTime()
{
    using namespace std::chrono;
    // Whole seconds since the Unix epoch, floored, so a clock just before a second rounds down.
    return floor<seconds>(system_clock::now()).time_since_epoch().count();
}

QString sunTimeText(std::int64_t utcSeconds)
{
    using namespace std::chrono;
    const sys_seconds instant{seconds{utcSeconds}};
    // floor rather than truncation keeps negative instants right: -1 gives 1969-12-31 with 86399
    // seconds into the day, 23:59:59Z.
    const sys_days midnight = floor<days>(instant);
    const year_month_day date{midnight};
    const std::int64_t ofDay = (instant - midnight).count();
    // The sign is written apart from the magnitude so the four-digit zero padding applies to the
    // digits only.
    const int year = int(date.year());
    return QStringLiteral("%1%2-%3-%4T%5:%6:%7Z")
        .arg(year < 0 ? QStringLiteral("-") : QString())
        .arg(std::abs(year), 4, 10, QLatin1Char('0'))
        .arg(twoDigits(int(unsigned(date.month()))), twoDigits(int(unsigned(date.day()))),
             twoDigits(int(ofDay / 3600)), twoDigits(int(ofDay / 60 % 60)), twoDigits(int(ofDay % 60)));
}

std::int64_t frameSunTime(const SunTimeSpan &span, int index, int count, bool cycle)
{
    // With cycle the span is cut into count steps and TO is never reached; without it into count -
    // 1, so the last frame lands on TO; a single frame without cycle, or none, takes FROM.
    const std::int64_t steps = cycle ? count : count - 1;
    if (steps < 1)
        return span.from;

    // (to - from) * index / steps as whole steps and a rest, so that no
    // product can overflow; both parts share their sign, so rounding the
    // rest rounds the whole
    const std::int64_t distance = span.to - span.from;
    // E.g. distance 100 over 3 steps at index 2: whole is 33 * 2 = 66 and the rest comes from 1 *
    // 2 / 3, adding 1 when rounded to nearest, so 67 for an exact 66.67.
    const std::int64_t whole = distance / steps * index;
    const std::int64_t rest = dividedRounded(distance % steps * index, steps);
    return span.from + whole + rest;
}

} // namespace Cli
