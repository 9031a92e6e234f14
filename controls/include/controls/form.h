// The program's one top-level window: a caption, a fixed client area and the
// controls placed on it. The controls register here with their tab index, and
// the window chains them in that order when it is first shown.
//
// Size: the window and its controls are drawn at the scale that the
// desktop's font size asks for (controls/formscale.h), fixed when the window
// is made; the controls take their places and sizes in pixels from it.
//
// Keyboard focus: when shown, the window gives the focus to the first control
// in tab order that takes it, and every control that has the focus shows it,
// however it got there (Tab, a click, or the window itself). While the window
// holds the focus itself, Tab goes to the first control and Shift+Tab to the
// last.
//
// A window that the window system destroys from outside (an X11 window
// destroyed by another program, which is not asked to close it first) counts
// as closed, just as if its close button had been pressed.
//
// A file dropped on the window, anywhere on it, goes to the drop handler once
// the drop is over: exactly one local file that is not a folder is taken, and
// only ever as a copy (a move would have the source delete it); anything else
// is refused while it is dragged.
#pragma once

#include "controls/twips.h"

#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace Controls {

class FormWidget;
class ScaledStyle;
class WindowGoneWatch;

class Form
{
public:
    // A window of the given client size in twips, not yet shown.
    Form(const QString &caption, int clientWidthTwips, int clientHeightTwips);
    ~Form();
    Form(const Form &) = delete;
    Form &operator=(const Form &) = delete;

    // The window's icon, read from `path` once the first frame is on screen,
    // so that decoding it does not hold the window back.
    void setIconFile(const QString &path);

    // Runs `action` once the window's first frame is on screen, in the order
    // given, or at once when it already is. An action still waiting when the
    // window goes never runs.
    void whenOnScreen(std::function<void()> action);

    // Chains the registered controls in tab order, gives the focus to the
    // first of them that takes it, and shows the window.
    void Show();

    // Closes the window as its close button does.
    void close();

    // True from the moment the window has been closed until it is shown
    // again; a render pass asks this after every yield.
    bool closing() const;

    // A modal message naming a fault that a handler caught.
    void reportFault(const QString &what);

    // Where a dropped file goes; until one is set, the window takes no drops.
    void setFileDropHandler(std::function<void(const QString &path)> handler);

    // The window as a parent for controls and dialogs.
    QWidget *widget() const;

    // How much larger than its layout the window is drawn (1 at the layout's
    // own size), and a length or a place of the layout in pixels at that
    // scale.
    double scale() const;
    int pixels(int twips) const;
    QRect pixelRect(const Twips &place) const;

    // Puts a control of the window at its place, at the window's scale and
    // in a style whose sizes follow that scale.
    void place(QWidget *control, const Twips &place) const;

    // Called by a control that takes the focus; lower indices come first.
    void addToTabOrder(QWidget *control, int tabIndex);

    // The name a screen reader gives a control that shows no text of its own.
    static void setAccessibleName(QWidget *control, const QString &name);

private:
    struct TabStop {
        int tabIndex;
        QWidget *control;
    };

    // The controls' style when the window is drawn larger; declared before
    // the window, so that it outlives the controls.
    std::unique_ptr<ScaledStyle> controlStyle;
    std::unique_ptr<FormWidget> window;
    // Declared after the window, so that it goes first.
    std::unique_ptr<WindowGoneWatch> goneWatch;
    std::vector<TabStop> tabStops;
    double scaleFactor = 1.0;
};

} // namespace Controls
