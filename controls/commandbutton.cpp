#include "controls/commandbutton.h"

#include "controls/form.h"

#include <QKeyEvent>
#include <QPushButton>

namespace Controls {

namespace {

// A QPushButton answers Enter and Return only as a dialog's default button;
// this one answers them whenever it has the focus, as it answers Space.
class CommandButtonWidget : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
        if (!enter || modifiers != Qt::NoModifier) {
            QPushButton::keyPressEvent(event);
            return;
        }
        // One press, one Click: a held key repeats nothing
        if (!event->isAutoRepeat())
            click();
        event->accept();
    }
};

} // namespace

CommandButton::CommandButton(Form &form, const Twips &place, int tabIndex, const QString &caption)
    : button(new CommandButtonWidget(caption, form.widget()))
{
    form.place(button, place);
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

void CommandButton::press()
{
    button->click();
}

bool CommandButton::Enabled() const
{
    return button->isEnabled();
}

void CommandButton::setEnabled(bool enabled)
{
    QWidget *window = button->window();
    if (!enabled && button->isEnabled() && window->focusWidget() == button) {
        // Qt would move the focus on to the next control in the tab chain
        window->setFocus(Qt::OtherFocusReason);
        focusHeldByWindow = true;
    }
    button->setEnabled(enabled);
    if (enabled && focusHeldByWindow) {
        focusHeldByWindow = false;
        // The window still holds it only if nobody moved it meanwhile
        if (window->focusWidget() == window)
            button->setFocus(Qt::OtherFocusReason);
    }
}

QWidget *CommandButton::widget() const
{
    return button;
}

} // namespace Controls
