// The steps of the gamma curve's byte, found with the real pow.
#include "render/gammasteps.h"

#include <cmath>

namespace Render {

namespace {

// The most buckets a table may take: the steps of any gamma the slider
// offers fit in a few thousand.
constexpr std::int64_t MaxBuckets = std::int64_t(1) << 16;

double fromBits(std::int64_t bits)
{
    return std::bit_cast<double>(static_cast<std::uint64_t>(bits));
}

std::int64_t bitsOf(double value)
{
    return static_cast<std::int64_t>(std::bit_cast<std::uint64_t>(value));
}

} // namespace

GammaSteps::GammaSteps(float exponent)
    : gammaExponent(exponent)
{
    stepBits[0] = -(Band + 1);
    stepBits[256] = static_cast<std::int64_t>(InfinityBits) + Band + 1;
    for (int k = 1; k <= 255; ++k)
        stepBits[std::size_t(k)] = findStep(k);

    // Each byte has a step of its own, or the table cannot count them
    for (std::size_t k = 1; k < 255; ++k) {
        if (stepBits[k + 1] <= stepBits[k])
            return;
    }

    // The widest buckets that still hold one step each
    int bucketShift = 52;
    const auto oneStepEach = [this](int s) {
        for (std::size_t k = 1; k < 255; ++k) {
            if ((stepBits[k + 1] >> s) <= (stepBits[k] >> s))
                return false;
        }
        return true;
    };
    while (bucketShift > 0 && !oneStepEach(bucketShift))
        --bucketShift;
    if (!oneStepEach(bucketShift))
        return;
    const std::int64_t first = stepBits[1] >> bucketShift;
    const std::int64_t count = (stepBits[255] >> bucketShift) - first + 1;
    if (count > MaxBuckets)
        return;

    // Count the steps below the start of each bucket
    shift = bucketShift;
    firstBucket = first;
    lastBucket = count - 1;
    below.assign(std::size_t(count), 0);
    std::size_t k = 1;
    for (std::int64_t bucket = 0; bucket < count; ++bucket) {
        while (k <= 255 && (stepBits[k] >> shift) < first + bucket)
            ++k;
        below[std::size_t(bucket)] = static_cast<std::uint8_t>(k - 1);
    }
}

std::int64_t GammaSteps::findStep(int k) const
{
    const auto byteAt = [this](std::int64_t bits) { return byteByPow(fromBits(bits), gammaExponent); };

    // The byte is 0 at 0 and 255 from 1 on: every step lies between
    const std::int64_t zero = 0;
    const std::int64_t one = bitsOf(1.0);

    // Start near the step: the smallest float32 with byte k, the double
    // halfway below it that rounds up to it, raised to 1 / G
    float channel = static_cast<float>((double(k) - 0.5) / 255.0);
    while (channelByte(channel) >= k)
        channel = std::nextafter(channel, 0.0f);
    while (channelByte(channel) < k)
        channel = std::nextafter(channel, 2.0f);
    const double halfway = (double(std::nextafter(channel, 0.0f)) + double(channel)) / 2.0;
    const double guess = std::pow(halfway, 1.0 / double(gammaExponent));
    std::int64_t start = std::isfinite(guess) ? bitsOf(guess) : one;
    start = std::clamp(start, zero + 1, one - 1);

    // Bracket the step, taking ever longer strides away from the guess:
    // byte(low) < k <= byte(high)
    std::int64_t low = start;
    std::int64_t high = start;
    std::int64_t stride = 1;
    if (byteAt(start) >= k) {
        while (low > zero && byteAt(low) >= k) {
            high = low;
            low = std::max(zero, low - stride);
            stride *= 2;
        }
    } else {
        while (high < one && byteAt(high) < k) {
            low = high;
            high = std::min(one, high + stride);
            stride *= 2;
        }
    }

    // Halve the bracket down to neighbouring doubles
    while (high - low > 1) {
        const std::int64_t middle = low + (high - low) / 2;
        if (byteAt(middle) >= k)
            high = middle;
        else
            low = middle;
    }
    return high;
}

} // namespace Render
