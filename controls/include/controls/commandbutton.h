// A push button with a caption. Click is raised once per press and release
// with the mouse, or per activation from the keyboard (Space), and never
// while the button is disabled.
//
//   Qt signal of the inner QPushButton     event
//   clicked                                Click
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

    QWidget *widget() const;

signals:
    void Click();

private:
    QPushButton *button;
};

} // namespace Controls
