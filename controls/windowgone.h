// Notices when another program destroys the window, which Qt does not
// report: on X11 a DestroyNotify for the window's present native id (after
// "xdotool windowclose", say), which arrives once the window is gone. The
// DestroyNotify that follows Qt's own destruction of a native window finds
// the widget with another id or none, and does not count. Other window
// systems let no other program destroy a window; their events pass by.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace Controls {

class WindowGoneWatch : public QAbstractNativeEventFilter
{
public:
    // Watches `window` from now on; `gone` runs once, from the event loop,
    // after the window was destroyed.
    WindowGoneWatch(QWidget *window, std::function<void()> gone);
    ~WindowGoneWatch() override;
    WindowGoneWatch(const WindowGoneWatch &) = delete;
    WindowGoneWatch &operator=(const WindowGoneWatch &) = delete;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    QPointer<QWidget> window;
    std::function<void()> gone;
    bool noticed = false;
};

} // namespace Controls
