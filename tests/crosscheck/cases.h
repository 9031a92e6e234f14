// The table the cross-machine check draws: every row one image, named, with
// everything the pass reads. A row says what it varies; what it leaves alone
// stays at the window's start-up values.
#pragma once

#include "render/framepass.h"
#include "render/globemap.h"
#include "render/renderpass.h"

#include <string>
#include <vector>

namespace Crosscheck {

// What the texture box holds when the pass reads it.
enum class Texture {
    Background, // the box's empty background
    Generated,  // a pattern worked out in integers, every channel and texel different
};

// Which way the pixels are traced: with the pass's shortcuts, or each one
// through the kernel.
enum class Path { Shortcuts, Kernel };

struct PassCase {
    std::string name;
    Render::Settings settings;
    bool lens = false;
    Texture texture = Texture::Background;
    Path path = Path::Shortcuts;
};

// An image of another size or with several rays a pixel, drawn by the frame
// pass over a generated texture box of its side, with a night box too when
// `night` says so.
struct FrameCase {
    std::string name;
    Render::Settings settings;
    bool lens = false;
    Render::FrameOptions options;
    bool night = false;
};

// The texel-to-map resampling of one view of an equirectangular map of
// width x height pixels: the four pixels and two weights of every texel.
struct MapCase {
    std::string name;
    Render::GlobeView view;
    int width = 0;
    int height = 0;
};

std::vector<PassCase> passCases();
std::vector<FrameCase> frameCases();
std::vector<MapCase> mapCases();

} // namespace Crosscheck
