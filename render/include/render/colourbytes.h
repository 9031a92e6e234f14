// The two ends of a colour long's trip through the fast pass, without the
// kernel's divisions or a library rounding call: the 256 channel quotients
// that ColorFromLong forms, and the byte that ColorToLong makes of one
// channel. Each gives exactly what the kernel gives, for every byte and for
// every float (tests/render/tst_spheregeometry.cpp and tst_exhaustive.cpp).
#pragma once

#include <array>
#include <cstdint>

namespace Render {

namespace Detail {

constexpr std::array<float, 256> makeChannelQuotients()
{
    std::array<float, 256> quotients{};
    for (int b = 0; b < 256; ++b)
        quotients[std::size_t(b)] = static_cast<float>(double(b) / 255.0);
    return quotients;
}

} // namespace Detail

// ChannelQuotients[b] is the float32 nearest b / 255: ColorFromLong's
// channel for the byte b, in whichever byte of the colour long it sits
// (the green and blue bytes are shifted down exactly before the division).
inline constexpr std::array<float, 256> ChannelQuotients = Detail::makeChannelQuotients();

// ColorToLong's byte for one channel: 0 for a NaN or a channel of 0 or less,
// 255 from 1 up, otherwise channel * 255 (exact in double) rounded to the
// nearest whole number, ties to even.
inline std::int32_t channelByte(float channel) noexcept
{
    if (!(channel > 0.0f))
        return 0;
    if (channel >= 1.0f)
        return 255;
    // Added to 1.5 * 2^52 the product lands where double holds only whole
    // numbers, so the sum is rounded to nearest with ties to even, as
    // nearbyint rounds under the default mode; subtracting it back is exact
    const double scaled = double(channel) * 255.0;
    return static_cast<std::int32_t>((scaled + 0x1.8p52) - 0x1.8p52);
}

} // namespace Render
