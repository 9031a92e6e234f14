// What a pass reads at its start and keeps for its whole length.
#pragma once

#include "kernel/graphics.h"

#include <cstdint>

namespace Render {

struct PassParameters {
    Graphics::Color light;
    // The gamma slider's position and the exponent made of it.
    std::int16_t gammaValue;
    float gammaExponent;
    float power;
    Graphics::Vector lightDir;
    float phong;
};

struct Settings;

// The parameters of a pass with these settings, each rounded to float32 as
// the window's pass stores it.
PassParameters passParameters(const Settings &settings);

// Makes entry 0 of Graphics::Objects the pass's unit sphere about (0, 0, 1).
void setUpPassSphere();

// The colour long of a hit with this normal and texel, through the kernel's
// routines: s = pow(Dot(L, N), phong) (0 facing away), then each channel
// pow(light * texel * s * power, gamma exponent), products from the left in
// double, each rounded to float32 where stored.
std::int32_t shadeThroughKernel(const PassParameters &pass, const Graphics::Vector &normal, std::int32_t texelColor);

} // namespace Render
