// Whole-number division rounded to nearest, shared by the frames of a
// sequence.
#pragma once

#include <cstdint>

namespace Cli {

// numerator / denominator (denominator > 0) to the nearest whole number,
// halves away from zero, in integers so that no rounding of a quotient can
// tip a half either way.
inline std::int64_t dividedRounded(std::int64_t numerator, std::int64_t denominator)
{
    const std::int64_t quotient = numerator / denominator;
    const std::int64_t remainder = numerator % denominator;
    if (2 * (remainder < 0 ? -remainder : remainder) >= denominator)
        return quotient + (numerator < 0 ? -1 : 1);
    return quotient;
}

} // namespace Cli
