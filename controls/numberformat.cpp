#include "controls/numberformat.h"

namespace Controls {

// QString::number always uses the C locale: a point, no grouping. The value
// is widened to double first, so a float such as 0.0001f (held slightly
// below 0.0001) rounds to the digits it was meant to show.
QString format2(float value)
{
    return QString::number(double(value), 'f', 2);
}

QString format5(float value)
{
    return QString::number(double(value), 'f', 5);
}

QString formatWhole(std::int32_t value)
{
    return QString::number(value);
}

} // namespace Controls
