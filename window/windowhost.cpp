#include "window/windowhost.h"

#include "controls/doevents.h"
#include "window/form1.h"

WindowHost::WindowHost(Form1 &window)
    : guard(&window)
    , window(&window)
{
}

// The pass asks for the mode and the boxes only while the window is there:
// after a yield that lost it, it stops first.
bool WindowHost::lensSelected()
{
    return window->optFocus[0].Value();
}

void WindowHost::setRenderEnabled(bool enabled)
{
    if (window)
        window->Command3.setEnabled(enabled);
}

const Pixels::Raster &WindowHost::texture()
{
    return window->Picture2.image();
}

Pixels::Raster &WindowHost::image()
{
    return window->Picture1.imageForDrawing();
}

void WindowHost::doEvents(int column)
{
    window->Picture1.markDrawn(QRect(column, 0, 1, Pixels::ImageSize));
    Controls::DoEvents();
    window = guard.data();
}

bool WindowHost::stopRequested()
{
    return !window || window->form.closing();
}
