// Number to text, with a point as the decimal separator whatever the locale.
#pragma once

#include <QString>

#include <cstdint>

namespace Controls {

// "##0.00": at least one digit before the point, exactly two after, rounded.
QString format2(float value);

// "##0.00000": at least one digit before the point, exactly five after.
QString format5(float value);

// A whole number as plain decimal digits (a minus sign if negative).
QString formatWhole(std::int32_t value);

} // namespace Controls
