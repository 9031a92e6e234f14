// The steps of the texture column along x, found with the real ArcSin.
#include "render/texturecolumns.h"

#include "pixels/raster.h"
#include "render/renderpass.h"

#include <bit>
#include <limits>

namespace Render {

namespace {

// The most buckets the table may take; the steps lie at least 1.5e-4 apart,
// so 2^13 buckets across (-1, 1) already hold one each.
constexpr double MaxScale = 1 << 20;

// Floats as integers in the order of their values (-0 and +0 alike), so
// that a bisection can halve the floats between two bounds.
std::int32_t orderOf(float x)
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(x);
    const std::int32_t magnitude = static_cast<std::int32_t>(bits & 0x7FFFFFFFu);
    return (bits & 0x80000000u) != 0 ? -magnitude : magnitude;
}

float fromOrder(std::int32_t order)
{
    const std::uint32_t magnitude = static_cast<std::uint32_t>(order < 0 ? -order : order);
    return std::bit_cast<float>(order < 0 ? magnitude | 0x80000000u : magnitude);
}

} // namespace

// u as traceRay works it out; then the nearest pixel.
std::int32_t textureColumnByArcSin(float x)
{
    return Pixels::pixelIndex(textureU(x));
}

TextureColumns::TextureColumns()
{
    steps[0] = -1.0f;
    steps[256] = std::numeric_limits<float>::infinity();

    // Halve the floats in (-1, 1) down to the first of each column: the
    // column is 0 just above -1 and 255 just below 1
    for (int k = 1; k <= 255; ++k) {
        std::int32_t low = orderOf(-1.0f) + 1;
        std::int32_t high = orderOf(1.0f) - 1;
        while (high - low > 1) {
            const std::int32_t middle = low + (high - low) / 2;
            if (textureColumnByArcSin(fromOrder(middle)) >= k)
                high = middle;
            else
                low = middle;
        }
        steps[std::size_t(k)] = fromOrder(high);
    }

    // The coarsest power-of-two buckets that hold one step each
    const auto bucketOf = [](float x, double s) { return static_cast<std::int64_t>((double(x) + 1.0) * s); };
    const auto oneStepEach = [&](double s) {
        for (std::size_t k = 1; k < 255; ++k) {
            if (bucketOf(steps[k + 1], s) <= bucketOf(steps[k], s))
                return false;
        }
        return true;
    };
    double bucketScale = 256.0;
    while (bucketScale < MaxScale && !oneStepEach(bucketScale))
        bucketScale *= 2.0;
    if (!oneStepEach(bucketScale))
        return;

    // Count the steps below the start of each bucket
    scale = bucketScale;
    lastBucket = static_cast<std::int64_t>(2.0 * scale) - 1;
    below.assign(std::size_t(lastBucket + 1), 0);
    std::size_t k = 1;
    for (std::int64_t bucket = 0; bucket <= lastBucket; ++bucket) {
        while (k <= 255 && bucketOf(steps[k], scale) < bucket)
            ++k;
        below[std::size_t(bucket)] = static_cast<std::uint8_t>(k - 1);
    }
}

const TextureColumns &textureColumns()
{
    static const TextureColumns table;
    return table;
}

} // namespace Render
