#include "controls/label.h"

#include "controls/form.h"

#include <QLabel>

namespace Controls {

Label::Label(Form &form, const Twips &place, const QString &caption)
    : label(new QLabel(caption, form.widget()))
{
    form.place(label, place);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    // Labels and shapes lie beneath the controls that take input, wherever
    // they overlap
    label->lower();
}

QString Label::Caption() const
{
    return label->text();
}

void Label::setCaption(const QString &caption)
{
    label->setText(caption);
}

QWidget *Label::widget() const
{
    return label;
}

} // namespace Controls
