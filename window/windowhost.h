// The render pass's host over Form1: it reads the settings from the sliders,
// the swatch and the window-level values, samples the texture box, draws into
// the image box and lets the window's events run after every column.
//
// Form1 may be closed, or even destroyed, inside doEvents(). Within a column
// nothing else runs, so the host checks that the window is still there once
// after every yield and stops the pass if it is closing or gone. For the same
// reason the projection option, which the pass asks about at every pixel,
// is read once after every yield: it cannot change in between.
#pragma once

#include "render/host.h"

#include <QPointer>

class Form1;

class WindowHost final : public Render::Host
{
public:
    explicit WindowHost(Form1 &window);

    std::int32_t lightColor() override;
    std::int16_t gammaValue() override;
    std::int16_t intensityValue() override;
    Graphics::Vector lightpos() override;
    float lensfactor() override;
    std::int16_t phongValue() override;
    bool lensSelected() override;
    void setRenderEnabled(bool enabled) override;
    std::int32_t texturePoint(float u, float v) override;
    void imagePSet(float x, float y, std::int32_t color) override;
    void doEvents() override;
    bool stopRequested() override;

private:
    QPointer<Form1> guard;
    // The window while it is known to be alive: refreshed after every
    // yield, null once it is gone.
    Form1 *window;
    // Whether the lens option is selected, as of the last yield.
    bool lens;
};
