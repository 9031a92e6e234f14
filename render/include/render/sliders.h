// The window's sliders that set what a pass draws: the range, the start
// position and the steps of each, written once for the window that lays
// them out, for glomeron-render whose options take the same positions, and
// for the pass's shortcuts that are checked over every position.
#pragma once

#include <cstdint>

namespace Render {

struct Slider {
    std::int16_t minimum;
    std::int16_t maximum;
    std::int16_t start;
    // How far an arrow or an arrow key moves it, and a click in the trough
    // or a page key.
    std::int16_t smallChange;
    std::int16_t largeChange;

    constexpr bool holds(int position) const noexcept { return position >= minimum && position <= maximum; }
};

namespace Sliders {

// Power, gamma and Phong exponent in hundredths.
inline constexpr Slider Power{0, 1000, 100, 1, 25};
inline constexpr Slider Gamma{1, 500, 100, 1, 25};
inline constexpr Slider Phong{0, 5000, 100, 1, 25};
// The light's direction in whole degrees.
inline constexpr Slider Latitude{-180, 180, 0, 1, 45};
inline constexpr Slider Longitude{-180, 180, 0, 1, 45};
// The positions of the lens factors (sliderscale.h); a large change is a
// factor of ten.
inline constexpr Slider FocalLength{0, 100, 72, 1, 18};
// Each of the light colour's red, green and blue bytes.
inline constexpr Slider LightChannel{0, 255, 255, 1, 32};

} // namespace Sliders

// The colour long of the light colour sliders' bytes, red in the low byte.
constexpr std::int32_t lightColorOf(std::int32_t red, std::int32_t green, std::int32_t blue) noexcept
{
    return red | green << 8 | blue << 16;
}

// The light colour of the colour sliders at their start.
inline constexpr std::int32_t StartLightColor =
    lightColorOf(Sliders::LightChannel.start, Sliders::LightChannel.start, Sliders::LightChannel.start);

} // namespace Render
