// Input as a user gives it. A click at a point of the window goes to the
// widget that lies on top there, so an overlap shows as it would on screen;
// a key goes to the widget that has the keyboard focus, or to the active
// window when none has.
#pragma once

#include <QApplication>
#include <QImage>
#include <QRegion>
#include <QTest>
#include <QWidget>

inline QWidget *widgetAt(QWidget *window, QPoint point)
{
    QWidget *child = window->childAt(point);
    return child ? child : window;
}

inline void clickAt(QWidget *window, QPoint point)
{
    QWidget *target = widgetAt(window, point);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(window, point));
}

inline QWidget *keyTarget()
{
    QWidget *focus = QApplication::focusWidget();
    return focus ? focus : QApplication::activeWindow();
}

inline void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = keyTarget();
    QVERIFY2(target, "no widget takes the key");
    QTest::keyClick(target, key, modifiers);
}

// What the window shows, one image pixel to a device-independent pixel.
inline QImage windowImage(QWidget *window)
{
    QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(1.0);
    if (image.size() != window->size())
        image = image.scaled(window->size());
    return image;
}

// The part of the window where `control` is not covered by another widget,
// in window coordinates.
inline QRegion visibleArea(const QWidget *control, const QWidget *window)
{
    return control->visibleRegion().translated(control->mapTo(window, QPoint(0, 0)));
}

// True when the two images differ somewhere inside `area`.
inline bool differIn(const QImage &before, const QImage &after, const QRegion &area)
{
    for (const QRect &rect : area) {
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (before.pixel(x, y) != after.pixel(x, y))
                    return true;
    }
    return false;
}
