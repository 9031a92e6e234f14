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

} // namespace Render
