// How slider positions become the values the render pass reads: the
// numbers of the power, gamma and Phong sliders, the lens factor of the
// focal-length slider and the light direction of the latitude and longitude
// sliders, and the settings of a pass for a set of positions. The window and
// glomeron-render both use these, so the same positions give the same image.
#pragma once

#include "kernel/graphics.h"
#include "render/renderpass.h"
#include "render/sliders.h"

#include <cstdint>

namespace Render {

// The number a position of the power, gamma or Phong slider stands for: the
// position made a float32 and divided by 100, in double, not rounded.
double hundredths(std::int16_t position);

// The lens factor of focal-length position v (0 ... 100):
// 10^(q - 3) * ((r + 2) / 20) with q = v / 18 and r = v mod 18. Both factors
// in double; the product rounded once to float32.
float lensFactorFor(std::int16_t v);

// The direction towards the light for latitude and longitude in whole
// degrees (-180 ... 180), with ProgramPi for pi: A = (-lat / 180) * pi,
// B = (lon / 180) * pi in double from the degrees made float32; the sines and
// cosines rounded to float32; z = -cos B, x = sin B * sin A,
// y = sin B * cos A, each product rounded once; w = 0.
Graphics::Vector lightposFor(std::int16_t latitude, std::int16_t longitude);

// The positions of the sliders a pass reads, each at its start by default,
// and the light colour the three colour sliders make.
struct SliderPositions {
    std::int16_t power = Sliders::Power.start;
    std::int16_t gamma = Sliders::Gamma.start;
    std::int16_t phong = Sliders::Phong.start;
    std::int16_t latitude = Sliders::Latitude.start;
    std::int16_t longitude = Sliders::Longitude.start;
    std::int16_t focalLength = Sliders::FocalLength.start;
    std::int32_t lightColor = StartLightColor;

    bool operator==(const SliderPositions &) const = default;
};

// The settings a pass reads for these positions: what the window's pass
// reads once its handlers have run for them.
Settings settingsFor(const SliderPositions &positions);

} // namespace Render
