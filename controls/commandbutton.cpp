#include "controls/commandbutton.h"

#include "controls/form.h"

#include <QPushButton>

namespace Controls {

CommandButton::CommandButton(Form &form, const Twips &place, int tabIndex, const QString &caption)
    : button(new QPushButton(caption, form.widget()))
{
    button->setGeometry(rectFromTwips(place));
    button->setFocusPolicy(Qt::StrongFocus);
    form.addToTabOrder(button, tabIndex);
    connect(button, &QPushButton::clicked, this, &CommandButton::Click);
}

QString CommandButton::Caption() const
{
    return button->text();
}

void CommandButton::setCaption(const QString &caption)
{
    button->setText(caption);
}

bool CommandButton::Enabled() const
{
    return button->isEnabled();
}

void CommandButton::setEnabled(bool enabled)
{
    button->setEnabled(enabled);
}

QWidget *CommandButton::widget() const
{
    return button;
}

} // namespace Controls
