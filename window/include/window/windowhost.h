// The render pass's host over Form1: it samples the texture box, draws into
// the image box and lets the window's events run after every column.
//
// Form1 may be closed, or even destroyed, inside doEvents(). Within a column
// nothing else runs, so the host checks that the window is still there once
// after every yield and stops the pass if it is closing or gone.
#pragma once

#include "render/host.h"

#include <QPointer>

class Form1;

class WindowHost final : public Render::Host
{
public:
    explicit WindowHost(Form1 &window);

    bool lensSelected() override;
    void setRenderEnabled(bool enabled) override;
    const Pixels::Raster &texture() override;
    Pixels::Raster &image() override;
    void doEvents(int column) override;
    bool stopRequested() override;

private:
    QPointer<Form1> guard;
    // The window while it is known to be alive: refreshed after every
    // yield, null once it is gone.
    Form1 *window;
};
