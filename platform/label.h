// A text label. It never takes the focus and raises no event.
#pragma once

#include "platform/twips.h"

#include <QString>

class QLabel;
class QWidget;

namespace Platform {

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

} // namespace Platform
