#include "controls/optionbutton.h"

#include "controls/form.h"

#include <QRadioButton>

namespace Controls {

OptionButton::OptionButton(Form &form, const Twips &place, int tabIndex, const QString &caption,
                           bool selected)
    : button(new QRadioButton(caption, form.widget()))
{
    button->setGeometry(rectFromTwips(place));
    button->setFocusPolicy(Qt::StrongFocus);
    button->setChecked(selected);
    form.addToTabOrder(button, tabIndex);
}

QString OptionButton::Caption() const
{
    return button->text();
}

void OptionButton::setCaption(const QString &caption)
{
    button->setText(caption);
}

bool OptionButton::Value() const
{
    return button->isChecked();
}

void OptionButton::setValue(bool selected)
{
    // An auto-exclusive button refuses to be cleared by setChecked(false)
    // alone; lifting the exclusivity for the moment lets it go.
    if (!selected && button->isChecked()) {
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
        return;
    }
    button->setChecked(selected);
}

QWidget *OptionButton::widget() const
{
    return button;
}

} // namespace Controls
