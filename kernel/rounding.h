// Internal to the kernel: the one place where a double becomes a stored float32
// and where the faults of the arithmetic are detected.
#pragma once

#include "kernel/graphics.h"

#include <cmath>

namespace Graphics::Detail {

[[noreturn]] void raise(FaultKind kind);

// Rounds d to float32 (nearest, ties to even) as a stored value. A NaN is an
// invalid operation; a value beyond the float32 range, or an infinity that
// came in, is an overflow.
inline float storeFloat(double d)
{
    if (std::isnan(d))
        raise(FaultKind::InvalidOperation);
    const float f = static_cast<float>(d);
    if (std::isinf(f))
        raise(FaultKind::Overflow);
    return f;
}

// numerator / denominator in double, with the faults of a zero divisor:
// 0 / 0 is an invalid operation, anything else over 0 a division by zero.
inline double checkedDivide(double numerator, double denominator)
{
    if (denominator == 0.0)
        raise(numerator == 0.0 || std::isnan(numerator) ? FaultKind::InvalidOperation
                                                        : FaultKind::DivisionByZero);
    return numerator / denominator;
}

} // namespace Graphics::Detail
