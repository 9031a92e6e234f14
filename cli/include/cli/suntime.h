// The time the Sun is shown at: ISO 8601 text to a UTC instant and back,
// and the instant of each frame of a sequence. An instant is whole seconds
// since 1970-01-01T00:00:00Z, leap seconds not counted (render/sunposition.h),
// so every step here is exact integer arithmetic.
#pragma once

#include "cli/optionvalues.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace Cli {

// What --sun-time allows, for messages and --help.
extern const QString SunTimeAllowed;

// The instant `text` names:
//   YYYY-MM-DDThh:mm[:ss]ZONE, ZONE being Z for UTC or an offset +hh:mm,
//   -hh:mm, +hh or -hh east of UTC (subtracted to give UTC). T and Z may be
//   lower case. 24:00 and 24:00:00 are the end of the day, the next day's
//   00:00.
//   now: the instant `now`.
// Refused, each with its own reason: anything else, a time without a zone,
// a fraction of a second, a leap second (second 60), a date or time of day
// that does not exist, an offset beyond 23:59, and an instant outside
// 1900-01-01T00:00:00Z ... 2100-12-31T23:59:59Z (a current time too).
std::optional<std::int64_t> parseSunTime(const QString &text, std::int64_t now, Refusal *refusal);

// The two ends of a sequence's times.
struct SunTimeSpan {
    std::int64_t from = 0;
    std::int64_t to = 0;
    bool operator==(const SunTimeSpan &) const = default;
};

// FROM/TO, two times as parseSunTime reads them with one slash between (as
// in an ISO 8601 interval).
std::optional<SunTimeSpan> parseSunTimeSpan(const QString &text, std::int64_t now, Refusal *refusal);

// The system clock's time, truncated to the whole second (towards the past,
// as the clock counts from 1970).
std::int64_t currentSunTime();

// The instant in UTC as YYYY-MM-DDThh:mm:ssZ, e.g. 2026-12-21T12:00:00Z.
QString sunTimeText(std::int64_t utcSeconds);

// The instant of frame `index` (0 ... count - 1) of `count`:
// from + (to - from) * index / (count - 1), or / count when the sequence
// cycles (its last frame one step short of `to`, which the first repeats).
// The step from `from` is rounded to whole seconds half away from zero, in
// integers, so frames do not depend on where the seconds are counted from,
// and without overflow for any count. A single frame that does not cycle is
// at `from`.
std::int64_t frameSunTime(const SunTimeSpan &span, int index, int count, bool cycle);

} // namespace Cli
