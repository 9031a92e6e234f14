// A text label. It never takes the focus and raises no event.
#pragma once

#include "controls/twips.h"

#include <QString>

class QLabel;
class QWidget;

namespace Controls {

class Form;

class Label
{
public:
    Label(Form &form, const Twips &place, const QString &caption);

    QString Caption() const;
    void setCaption(const QString &caption);

    QWidget *widget() const;

private:
    QLabel *label;
};

} // namespace Controls
