// Exact float comparison for tests: by bit pattern, printed in hex on failure.
#pragma once

#include <QTest>

#include <bit>
#include <cstdint>

// The exact bit pattern of a float, so +0.0 and -0.0 compare unequal, and a NaN matches only a NaN
// with the same bits.
inline std::uint32_t bitsOf(float f) { return std::bit_cast<std::uint32_t>(f); }
// The same for a double, as 64 bits.
inline std::uint64_t bitsOf(double d) { return std::bit_cast<std::uint64_t>(d); }

// On a mismatch QFAIL ends the calling test function with the expression's text, both values to 17
// significant digits and both patterns in hex. The do-while(false) makes the macro one statement,
// even after an if without braces.
#define COMPARE_BITS(actual, expected)                                                       \
    do {                                                                                     \
        const auto actualBits_ = bitsOf(actual);                                             \
        const auto expectedBits_ = bitsOf(expected);                                         \
        if (actualBits_ != expectedBits_)                                                    \
            QFAIL(qPrintable(QStringLiteral("%1 is %2 (0x%3), expected %4 (0x%5)")           \
                                 .arg(QStringLiteral(#actual))                               \
                                 .arg(double(actual), 0, 'g', 17)                            \
                                 .arg(qulonglong(actualBits_), 0, 16)                        \
                                 .arg(double(expected), 0, 'g', 17)                          \
                                 .arg(qulonglong(expectedBits_), 0, 16)));                   \
    } while (false)
