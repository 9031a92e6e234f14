// A push button with a caption. Click is raised once per press and release
// with the mouse, or per activation from the keyboard (Space, Enter or
// Return while the button has the focus), and never while the button is
// disabled.
//
//   Qt signal of the inner QPushButton     event
//   clicked                                Click
//
// Disabling a button that has the keyboard focus leaves the focus with the
// window rather than on the next control in the tab chain, where a key meant
// for the button would change a setting unseen. Enabling it again gives the
// focus back to it, unless the user has put the focus elsewhere meanwhile.
#pragma once

#include "controls/twips.h"

#include <QObject>
#include <QString>

class QPushButton;
class QWidget;

namespace Controls {

class Form;

class CommandButton : public QObject
{
    Q_OBJECT

public:
    CommandButton(Form &form, const Twips &place, int tabIndex, const QString &caption);

    QString Caption() const;
    void setCaption(const QString &caption);

    bool Enabled() const;
    void setEnabled(bool enabled);

    // Presses the button as a click does, for a shortcut of the window:
    // raises Click unless the button is disabled.
    void press();

    QWidget *widget() const;

signals:
    void Click();

private:
    QPushButton *button;
    // True while the window holds the focus this button had when it was
    // disabled.
    bool focusHeldByWindow = false;
};

} // namespace Controls
