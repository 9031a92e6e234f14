// How slider positions become the values the render pass reads: the lens
// factor of the focal-length slider and the light direction of the latitude
// and longitude sliders. The window and glomeron-render both use these, so
// the same positions give the same image.
#pragma once

#include "kernel/graphics.h"

#include <cstdint>

namespace Render {

// Focal-length positions run 0 ... 100; each gives a distinct lens factor.
constexpr std::int16_t FocalLengthMinimum = 0;
constexpr std::int16_t FocalLengthMaximum = 100;

// The lens factor of focal-length position v (0 ... 100):
// 10^(q - 3) * ((r + 2) / 20) with q = v / 18 and r = v mod 18. Both factors
// in double; the product rounded once to float32.
float lensFactorFor(std::int16_t v);

// The direction towards the light for latitude and longitude in whole
// degrees (-180 ... 180), with 3.1415 for pi: A = (-lat / 180) * 3.1415,
// B = (lon / 180) * 3.1415 in double from the degrees made float32; the sines
// and cosines rounded to float32; z = -cos B, x = sin B * sin A,
// y = sin B * cos A, each product rounded once; w = 0.
Graphics::Vector lightposFor(std::int16_t latitude, std::int16_t longitude);

} // namespace Render
