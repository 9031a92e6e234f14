#include "windowgone.h"

#include <QCoreApplication>
#include <QTimer>

#include <xcb/xcb.h>

namespace Controls {

namespace {

// The event type name Qt's X11 platform gives every X event and error.
const char *const XcbEventType = "xcb_generic_event_t";

} // namespace

WindowGoneWatch::WindowGoneWatch(QWidget *window, std::function<void()> gone)
    : window(window)
    , gone(std::move(gone))
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowGoneWatch::~WindowGoneWatch()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

bool WindowGoneWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != XcbEventType || !window)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & ~0x80) != XCB_DESTROY_NOTIFY || noticed)
        return false;
    const xcb_window_t destroyed = static_cast<const xcb_destroy_notify_event_t *>(message)->window;
    if (window->internalWinId() == 0 || destroyed != window->internalWinId())
        return false;
    noticed = true;
    // Not from inside the window system's event handling
    QTimer::singleShot(0, window, gone);
    return false;
}

} // namespace Controls
