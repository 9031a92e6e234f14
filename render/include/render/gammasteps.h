// The byte of one output channel after the gamma curve, without pow for
// almost every value.
//
// The pass raises a channel value x (a double, never negative with the
// window's settings) to the gamma exponent G, rounds the power to float32
// and makes a byte of it: byteByPow(x, G). As x grows that byte climbs from
// 0 to 255 in 255 steps, all between 0 and 1. GammaSteps finds the steps
// once for an exponent, by bisection with the real pow, so that the byte of
// x is the number of steps at or below x. Within Band units in the last
// place of a step, byte() calls pow after all, so that a wobble of pow's
// last bit at a step cannot change a byte. docs/numeric-model.md says why
// this gives every byte that pow gives; the exhaustive tests check it around
// every step of every gamma the slider offers.
#pragma once

#include "render/colourbytes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Render {

class GammaSteps
{
public:
    // Finds the steps for this exponent, which must be positive and finite.
    explicit GammaSteps(float exponent);

    // The pass's own way: pow in double, rounded to float32, made a byte.
    static std::int32_t byteByPow(double value, float exponent)
    {
        return channelByte(static_cast<float>(std::pow(value, double(exponent))));
    }

    float exponent() const noexcept { return gammaExponent; }

    // False when the steps could not be told apart (two at the same value,
    // or too close for the bucket table); byte() then calls pow every time.
    bool usable() const noexcept { return !below.empty(); }

    // The smallest value whose byte is at least k, for k = 1 ... 255.
    double step(int k) const noexcept { return std::bit_cast<double>(stepBits[std::size_t(k)]); }

    // byteByPow(value, exponent()) for every double value.
    std::int32_t byte(double value) const noexcept
    {
        // Negative values, infinities and NaNs lie beyond the steps
        const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
        if (bits >= InfinityBits || below.empty())
            return byteByPow(value, gammaExponent);

        // Non-negative doubles are ordered as their bit patterns; a bucket
        // holds at most one step, so the steps below it and the one in it
        // give the byte
        const std::int64_t x = static_cast<std::int64_t>(bits);
        const std::int64_t bucket = std::clamp<std::int64_t>((x >> shift) - firstBucket, 0, lastBucket);
        std::size_t k = below[std::size_t(bucket)];
        if (x >= stepBits[k + 1])
            ++k;

        // Right at a step, ask pow
        if (x - stepBits[k] <= Band || stepBits[k + 1] - x <= Band)
            return byteByPow(value, gammaExponent);
        return static_cast<std::int32_t>(k);
    }

    // Half the width, in units in the last place of the value, of the band
    // around each step where byte() calls pow.
    static constexpr std::int64_t Band = 256;

private:
    static constexpr std::uint64_t InfinityBits = 0x7FF0000000000000u;

    std::int64_t findStep(int k) const;

    float gammaExponent;
    // The bit patterns of the steps, 1 ... 255, with guards at 0 and 256
    // that no value comes within Band of.
    std::array<std::int64_t, 257> stepBits{};
    // For each bucket of values, how many steps lie below its start. A
    // bucket is the run of values sharing the bits above `shift`.
    std::vector<std::uint8_t> below;
    int shift = 0;
    std::int64_t firstBucket = 0;
    std::int64_t lastBucket = 0;
};

} // namespace Render
