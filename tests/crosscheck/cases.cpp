// The rows of the cross-machine check: each slider over its range from end
// to end, the light from many sides and in several colours, both projections
// over the focal-length slider and beyond it, a texture, the Sun over a
// world map's views, and images of other sizes, antialiased, transparent or
// with a night side, drawn by the frame pass.
#include "cases.h"

#include "render/sliders.h"
#include "render/sliderscale.h"
#include "render/sunlight.h"
#include "render/sunposition.h"

#include <cstdint>

namespace Crosscheck {

namespace {

using Render::SliderPositions;

// Slider positions go through Render::settingsFor, so a row holds the Settings a user could reach
// with those positions. The path is left at the struct's default, Path::Shortcuts.
PassCase atPositions(std::string name, const SliderPositions &positions, bool lens = false,
                     Texture texture = Texture::Background)
{
    return PassCase{std::move(name), Render::settingsFor(positions), lens, texture};
}

std::string signedName(int value)
{
    // Marks negatives with "m" so names stay plain: -45 gives "m45", and {45, -45} becomes
    // "light-45-m45".
    return value < 0 ? "m" + std::to_string(-value) : std::to_string(value);
}

void addLights(std::vector<PassCase> &cases)
{
    // Nine latitude and longitude pairs, each applied to otherwise default positions.
    const int directions[][2] = {{45, -45},   {-30, 60}, {90, 90}, {0, 180},   {-180, -120},
                                 {17, 133}, {-89, 1},  {135, -90}, {60, 30}};
    for (const auto &direction : directions) {
        SliderPositions positions;
        positions.latitude = static_cast<std::int16_t>(direction[0]);
        positions.longitude = static_cast<std::int16_t>(direction[1]);
        cases.push_back(atPositions("light-" + signedName(direction[0]) + "-" + signedName(direction[1]), positions));
    }

    // All five colours share one direction, 30 and -50, so only the colour differs between these
    // rows.
    const int colours[][3] = {{255, 128, 0}, {0, 64, 255}, {1, 2, 3}, {0, 0, 0}, {200, 255, 17}};
    for (const auto &colour : colours) {
        SliderPositions positions;
        positions.latitude = 30;
        positions.longitude = -50;
        positions.lightColor = Render::lightColorOf(colour[0], colour[1], colour[2]);
        cases.push_back(atPositions("colour-" + std::to_string(colour[0]) + "-" + std::to_string(colour[1]) + "-" +
                                        std::to_string(colour[2]),
                                    positions));
    }
}

void addSliders(std::vector<PassCase> &cases)
{
    SliderPositions lit;
    lit.latitude = -40;
    lit.longitude = 70;

    // Each loop copies lit and changes one slider, so every row differs from lit in that slider
    // alone.
    for (const int phong : {0, 1, 37, 250, 2500, 5000}) {
        SliderPositions positions = lit;
        positions.phong = static_cast<std::int16_t>(phong);
        cases.push_back(atPositions("phong-" + std::to_string(phong), positions));
    }
    for (const int power : {0, 1, 55, 250, 1000}) {
        SliderPositions positions = lit;
        positions.power = static_cast<std::int16_t>(power);
        cases.push_back(atPositions("power-" + std::to_string(power), positions));
    }
    for (const int gamma : {30, 64, 99, 220, 500}) {
        SliderPositions positions = lit;
        positions.gamma = static_cast<std::int16_t>(gamma);
        cases.push_back(atPositions("gamma-" + std::to_string(gamma), positions));
    }
}

void addProjections(std::vector<PassCase> &cases)
{
    SliderPositions lit;
    lit.latitude = 20;
    lit.longitude = -35;
    lit.phong = 900;

    // This is the one row in this group drawn with lens off; all the lens rows below pass true.
    cases.push_back(atPositions("orthographic", lit));
    for (const int focalLength : {0, 9, 18, 40, 72, 100}) {
        SliderPositions positions = lit;
        positions.focalLength = static_cast<std::int16_t>(focalLength);
        cases.push_back(atPositions("lens-" + std::to_string(focalLength), positions, true));
    }

    // Lens factors no slider position gives, which the pass traces through
    // the kernel
    const struct {
        const char *name;
        float lensFactor;
    } factors[] = {{"lens-factor-0.37", 0.37f}, {"lens-factor-3.3", 3.3f}, {"lens-factor-0.0123", 0.0123f}};
    for (const auto &factor : factors) {
        // The lens factor is written after settingsFor has run, so the row keeps a value that no
        // slider position converts to.
        PassCase lens = atPositions(factor.name, lit, true);
        lens.settings.lensfactor = factor.lensFactor;
        cases.push_back(lens);
    }
}

void addTextured(std::vector<PassCase> &cases)
{
    SliderPositions plain;
    // Default positions with the generated texture, so the texture is the only difference from
    // "start".
    cases.push_back(atPositions("texture-start", plain, false, Texture::Generated));

    SliderPositions warm;
    warm.latitude = 50;
    warm.longitude = 25;
    warm.lightColor = Render::lightColorOf(255, 200, 150);
    warm.gamma = 180;
    warm.phong = 300;
    cases.push_back(atPositions("texture-warm", warm, false, Texture::Generated));
    // PassCase holds its Settings by value, so changing warm here leaves the row pushed above
    // untouched. The lens row differs from it in focal length and lens alone.
    warm.focalLength = 54;
    cases.push_back(atPositions("texture-warm-lens-54", warm, true, Texture::Generated));
}

void addThroughKernel(std::vector<PassCase> &cases)
{
    SliderPositions positions;
    positions.latitude = -25;
    positions.longitude = 110;
    positions.phong = 1200;
    // The same positions and texture are traced with lens off and then on, each with the kernel
    // path instead of the shortcuts.
    for (const bool lens : {false, true}) {
        PassCase kernel = atPositions(lens ? "kernel-texture-lens" : "kernel-texture", positions, lens,
                                      Texture::Generated);
        kernel.path = Path::Kernel;
        cases.push_back(kernel);
    }
}

// The Sun over a world map: the light a view of the globe gets at an instant.
void addSun(std::vector<PassCase> &cases)
{
    struct Sun {
        const char *name;
        std::int64_t utcSeconds;
        Render::GlobeView view;
    };
    const Sun suns[] = {
        {"sun-2024-06-20-equator", 1718900000, {0, 0}},
        {"sun-1900-01-01-pacific", Render::SunTimeEarliest, {-150, 20}},
        {"sun-2100-12-31-north", Render::SunTimeLatest, {30, 90}},
        {"sun-1987-03-21-south", 543312000, {120, -60}},
    };
    // Each row starts from default sliders, then its light position is replaced by the Sun's place
    // at that instant seen from the row's view. Two rows take their instants from
    // Render::SunTimeEarliest and Render::SunTimeLatest instead of literal seconds.
    for (const Sun &sun : suns) {
        PassCase lit = atPositions(sun.name, SliderPositions{}, false, Texture::Generated);
        lit.settings.lightpos = Render::sunLightpos(Render::subsolarPoint(sun.utcSeconds), sun.view);
        cases.push_back(lit);
    }
}

} // namespace

std::vector<PassCase> passCases()
{
    std::vector<PassCase> cases;
    // The order of these appends is the order the rows are printed in, and both machines must
    // print them in the same order.
    cases.push_back(atPositions("start", SliderPositions{}));
    addLights(cases);
    addSliders(cases);
    addProjections(cases);
    addTextured(cases);
    addThroughKernel(cases);
    addSun(cases);
    return cases;
}

std::vector<FrameCase> frameCases()
{
    SliderPositions lit;
    lit.latitude = -40;
    lit.longitude = 70;
    lit.gamma = 180;
    lit.phong = 300;
    // start uses default sliders and settings uses lit, so the frame rows compare plain and lit
    // scenes.
    const Render::Settings start = Render::settingsFor(SliderPositions{});
    const Render::Settings settings = Render::settingsFor(lit);

    // Sizes odd and even, square, wide and tall; K from 1 to 4; a
    // background, transparency, a night box, and an image large enough to
    // be drawn on two threads
    const auto frame = [](int width, int height, int antialias) {
        Render::FrameOptions options;
        options.width = width;
        options.height = height;
        options.antialias = antialias;
        return options;
    };
    // The indices used below refer to this list. Later push_backs only append, so cases[5] is
    // still "frame-1024-threads" when its threads are set.
    std::vector<FrameCase> cases = {
        {"frame-16", start, false, frame(16, 16, 1)},
        {"frame-255-lens", settings, true, frame(255, 255, 1)},
        {"frame-301x200-k2", settings, false, frame(301, 200, 2)},
        {"frame-97x301-k3-lens", settings, true, frame(97, 301, 3)},
        {"frame-200-k4", start, false, frame(200, 200, 4)},
        {"frame-1024-threads", settings, false, frame(1024, 1024, 1)},
    };
    cases[2].options.background = 0x203040;
    FrameCase transparent{"frame-120x90-k2-transparent", settings, true, frame(120, 90, 2)};
    transparent.options.transparent = true;
    cases.push_back(transparent);
    // The trailing true fills the night member, so this row's frame is drawn with a night box.
    FrameCase night{"frame-160-k2-night", settings, false, frame(160, 160, 2), true};
    cases.push_back(night);
    cases[5].options.threads = 2;
    return cases;
}

std::vector<MapCase> mapCases()
{
    // Each row is a view and the width and height of the map it samples, including one odd size,
    // 333 by 167.
    return {
        {"map-0-0", {0, 0}, 720, 360},
        {"map-m100-30", {-100, 30}, 720, 360},
        {"map-170-m60", {170, -60}, 1024, 512},
        {"map-0-90", {0, 90}, 400, 200},
        {"map-m180-m90", {-180, -90}, 333, 167},
    };
}

} // namespace Crosscheck
