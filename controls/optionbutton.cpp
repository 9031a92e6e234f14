#include "controls/optionbutton.h"

#include "controls/form.h"

#include <QHash>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace Controls {

namespace {

// The narrowest a caption is drawn, and the most steps it takes to get there.
constexpr int NarrowestStretch = QFont::Condensed;
constexpr int MostFittingSteps = 8;

// Tab stops at the selected button of the group, or at its first when none
// is selected; the others take the focus by a click or an arrow key only.
void placeTabStop(QWidget *window)
{
    const QList<QRadioButton *> group = window->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly);
    const bool anySelected =
        std::any_of(group.begin(), group.end(), [](const QRadioButton *button) { return button->isChecked(); });
    for (QRadioButton *button : group) {
        const bool stop = anySelected ? button->isChecked() : button == group.constFirst();
        button->setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

} // namespace

OptionButton::OptionButton(Form &form, const Twips &place, int tabIndex, const QString &caption,
                           bool selected)
    : button(new QRadioButton(caption, form.widget()))
    , scale(form.scale())
{
    form.place(button, place);
    button->setChecked(selected);
    form.addToTabOrder(button, tabIndex);
    placeTabStop(form.widget());
    QObject::connect(button, &QAbstractButton::toggled, button, [window = form.widget()] { placeTabStop(window); });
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

void OptionButton::fitCaptions(const QStringList &captions, int rightTwips)
{
    const int room = pixelsFromTwips(rightTwips, scale) - button->x();
    QFont font = button->font();
    int stretch = font.stretch() == QFont::AnyStretch ? int(QFont::Unstretched) : font.stretch();
    for (int step = 0; step < MostFittingSteps && stretch > NarrowestStretch; ++step) {
        // The widest caption by the advances of its characters, each looked
        // up once: laying out every caption in full would cost a good part
        // of the window's start
        const QFontMetrics metrics(font);
        QHash<QChar, int> advances;
        QString widest;
        int widestSum = -1;
        for (const QString &caption : captions) {
            int sum = 0;
            for (const QChar character : caption) {
                auto advance = advances.find(character);
                if (advance == advances.end())
                    advance = advances.insert(character, metrics.horizontalAdvance(character));
                sum += *advance;
            }
            if (sum > widestSum) {
                widestSum = sum;
                widest = caption;
            }
        }
        const int textWidth = metrics.horizontalAdvance(widest);
        if (textWidth <= 0)
            break;
        // Where its focus frame ends, as the style lays the button out
        QStyleOptionButton option;
        option.initFrom(button);
        option.fontMetrics = metrics;
        option.text = widest;
        // Wide enough that the style does not clip the frame to the button
        option.rect = QRect(0, 0, room + button->width() + 1000, button->height());
        const int right = button->style()->subElementRect(QStyle::SE_RadioButtonFocusRect, &option, button).right();
        const int overshoot = right - room + 1;
        if (overshoot <= 0)
            break;
        // The text narrows in proportion to the stretch; at least one step
        const int narrower = stretch * std::max(1, textWidth - overshoot) / textWidth;
        stretch = std::clamp(narrower, NarrowestStretch, stretch - 1);
        font.setStretch(stretch);
    }
    if (font != button->font())
        button->setFont(font);
}

QWidget *OptionButton::widget() const
{
    return button;
}

} // namespace Controls
