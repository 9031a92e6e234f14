// Which column of the texture box a point of the sphere reads, from the
// point's x alone.
//
// The kernel's way is u = (2 ArcSin(x) / ProgramPi + 1) * 127.5 in double,
// rounded to float32, then the nearest pixel: an arctangent for every hit.
// As x runs through (-1, 1) that column climbs from 0 to 255 in 255 steps.
// TextureColumns finds the steps once, by bisection with the real ArcSin,
// and then gives the column of x as the number of steps at or below x,
// read from a table of buckets of x that hold at most one step each. It
// matches the ArcSin path for every float in (-1, 1) (an exhaustive test
// checks all of them).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace Render {

// The texture column of a hit point's x the kernel's way, through ArcSin
// (which faults unless -1 < x < 1).
std::int32_t textureColumnByArcSin(float x);

class TextureColumns
{
public:
    // Finds the steps with the real ArcSin.
    TextureColumns();

    // textureColumnByArcSin(x), for every float x.
    std::int32_t column(float x) const
    {
        // Outside (-1, 1), NaN included, the kernel's way faults as it
        // should; without a table every column is found that way
        if (!(x > -1.0f && x < 1.0f) || below.empty())
            return textureColumnByArcSin(x);

        // The bucket grows with x: x + 1 rounds monotonically, and the
        // scale is a power of two
        const std::int64_t bucket = std::min(static_cast<std::int64_t>((double(x) + 1.0) * scale), lastBucket);
        std::size_t k = below[std::size_t(bucket)];
        if (x >= steps[k + 1])
            ++k;
        return static_cast<std::int32_t>(k);
    }

    // The smallest float whose column is at least k, for k = 1 ... 255.
    float step(int k) const noexcept { return steps[std::size_t(k)]; }

    // False when the steps could not be put one to a bucket; column() then
    // takes the ArcSin path every time.
    bool usable() const noexcept { return !below.empty(); }

private:
    // Steps 1 ... 255, with -1 and +infinity as guards at 0 and 256.
    std::array<float, 257> steps{};
    // For each bucket, how many steps lie below its start; bucket i holds
    // the x with i <= (x + 1) * scale < i + 1.
    std::vector<std::uint8_t> below;
    double scale = 0.0;
    std::int64_t lastBucket = 0;
};

// The table every pass shares, built on first use.
const TextureColumns &textureColumns();

} // namespace Render
