/*
 * Builds the form's scroll bar from a QScrollBar subclass that draws a focus ring and steps the
 * same way for arrow keys on both orientations. The ring's colour is picked once from an image of
 * the bar as the style draws it, and kept until the style, the palette or the size changes. A
 * screen reader sees the bar through an accessible slider, whose factory is installed before the
 * first bar exists. That slider reads the spoken text, the number mapping and the caption set
 * through ScrollBar::setSpokenValue. ScrollBar turns the bar's signals into Scroll while the thumb
 * is held and Change otherwise, and passes the values as 16-bit integers.
 */
#include "controls/scrollbar.h"

#include "controls/form.h"
#include "focusring.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cmath>
#include <functional>

namespace Controls {

// Keys step the same way on both orientations, and the focus always shows.
class ScrollBarWidget : public QScrollBar
{
public:
    using QScrollBar::QScrollBar;

    // What a screen reader is told of the value (ScrollBar::setSpokenValue).
    std::function<QString()> spokenText;
    // Maps a position to the number the value interface reports; while it is unset, numberAt
    // reports the position itself.
    std::function<double(std::int16_t)> spokenNumber;
    // A QPointer, so a caption that is deleted reads as null and relations() then adds no label.
    QPointer<QWidget> caption;

    double numberAt(int position) const
    {
        // Used for the current, minimum and maximum values and for the step size.
        return spokenNumber ? spokenNumber(static_cast<std::int16_t>(position)) : double(position);
    }

    // The focus ring's width (controls/focusring.h).
    int ringWidth = 2;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QScrollBar::paintEvent(event);
        if (!hasFocus())
            return;
        if (!ringColor.isValid()) {
            QStyleOptionSlider option;
            initStyleOption(&option);
            // All subcontrols are drawn, and the focus state is taken out, so the sample shows the
            // bar's own colours and not the style's focus marks.
            option.subControls = QStyle::SC_All;
            option.state &= ~(QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange);
            ringColor = focusRingColor(drawn(option), ringWidth, palette().color(QPalette::Window),
                                       palette().color(QPalette::Highlight));
        }
        QPainter painter(this);
        drawFocusRing(painter, rect(), ringWidth, ringColor);
    }

    // Clearing the colour makes the next focused paint choose it again for the new look.
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
            ringColor = QColor();
        QScrollBar::changeEvent(event);
    }

    // A new size gives a different drawn image, so the colour chosen from the old image is
    // dropped.
    void resizeEvent(QResizeEvent *event) override
    {
        ringColor = QColor();
        QScrollBar::resizeEvent(event);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            triggerAction(SliderSingleStepSub);
            break;
        case Qt::Key_Right:
        case Qt::Key_Down:
            triggerAction(SliderSingleStepAdd);
            break;
        case Qt::Key_PageUp:
            triggerAction(SliderPageStepSub);
            break;
        case Qt::Key_PageDown:
            triggerAction(SliderPageStepAdd);
            break;
        case Qt::Key_Home:
            triggerAction(SliderToMinimum);
            break;
        case Qt::Key_End:
            triggerAction(SliderToMaximum);
            break;
        default:
            QScrollBar::keyPressEvent(event);
            return;
        }
        // Handled keys are accepted so that they do not also reach the parent form.
        event->accept();
    }

private:
    // The bar as the style draws it with `option`, on a transparent ground.
    QImage drawn(const QStyleOptionSlider &option) const
    {
        // Premultiplied ARGB filled with transparent leaves every pixel the style does not paint
        // with zero alpha.
        QImage image(size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
        return image;
    }

    // The ring's colour, found when first needed for the present look.
    QColor ringColor;
};

namespace {

// A bar as a screen reader sees it: a slider whose value is the text and the
// number its caption shows, labelled by that caption.
class ScrollBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit ScrollBarAccessible(ScrollBarWidget *bar)
        : QAccessibleWidget(bar, QAccessible::Slider)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text which) const override
    {
        if (which != QAccessible::Value)
            return QAccessibleWidget::text(which);
        // With no spoken text, the raw integer position is read.
        return bar()->spokenText ? bar()->spokenText() : QString::number(bar()->value());
    }

    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        QList<QPair<QAccessibleInterface *, QAccessible::Relation>> found = QAccessibleWidget::relations(match);
        // `match` is a flag set. The caption is added only when labels are asked for and the
        // caption still exists.
        if (!(match & QAccessible::Label) || !bar()->caption)
            return found;
        QAccessibleInterface *caption = QAccessible::queryAccessibleInterface(bar()->caption);
        const bool known = std::any_of(found.begin(), found.end(), [caption](const auto &relation) {
            return relation.first == caption && relation.second == QAccessible::Label;
        });
        // A caption with no accessible interface adds nothing. A label the widget already reports
        // is not listed twice.
        if (caption && !known)
            found.append({caption, QAccessible::Label});
        return found;
    }

    QVariant currentValue() const override { return bar()->numberAt(bar()->value()); }

    // The position whose number is nearest, as a key would set it.
    void setCurrentValue(const QVariant &value) override
    {
        // Scans every position from minimum to maximum. A tie keeps the lower position, because
        // only a strictly nearer number replaces it. With numbers 0, 0.5 and 1 at positions 0 to
        // 2, a wanted value of 0.25 stays at 0. setValue then clamps the result into the range.
        const double wanted = value.toDouble();
        int nearest = bar()->minimum();
        for (int position = bar()->minimum() + 1; position <= bar()->maximum(); ++position)
            if (std::abs(bar()->numberAt(position) - wanted) < std::abs(bar()->numberAt(nearest) - wanted))
                nearest = position;
        bar()->setValue(nearest);
    }

    QVariant maximumValue() const override { return bar()->numberAt(bar()->maximum()); }
    QVariant minimumValue() const override { return bar()->numberAt(bar()->minimum()); }

    QVariant minimumStepSize() const override
    {
        // The number's change over one small change from the minimum. If the number is the
        // position / 10 and the single step is 5, this gives 0.5.
        return bar()->numberAt(bar()->minimum() + bar()->singleStep()) - bar()->numberAt(bar()->minimum());
    }

private:
    // The factory builds this interface only for a ScrollBarWidget, so the cast matches the
    // widget.
    ScrollBarWidget *bar() const { return static_cast<ScrollBarWidget *>(widget()); }
};

QAccessibleInterface *accessibleScrollBar(const QString &, QObject *object)
{
    auto *bar = dynamic_cast<ScrollBarWidget *>(object);
    // Returning null for any other object leaves it to Qt's other factories.
    return bar ? new ScrollBarAccessible(bar) : nullptr;
}

// A new bar, after telling the accessibility layer how to see one.
ScrollBarWidget *newBar(Orientation orientation, QWidget *parent)
{
    // A static local is initialised once, so the factory is installed a single time, on the first
    // bar.
    static const bool seen = (QAccessible::installFactory(accessibleScrollBar), true);
    Q_UNUSED(seen);
    return new ScrollBarWidget(orientation == Orientation::Vertical ? Qt::Vertical : Qt::Horizontal, parent);
}

} // namespace

ScrollBar::ScrollBar(Form &form, Orientation orientation, const Twips &place, int tabIndex,
                     const ScrollSettings &settings)
    : bar(newBar(orientation, form.widget()))
{
    form.place(bar, place);
    // The ring's width follows the form's scale.
    bar->ringWidth = focusRingWidth(form.scale());
    // StrongFocus lets both Tab and a click give the bar focus.
    bar->setFocusPolicy(Qt::StrongFocus);
    // Tracking makes valueChanged fire during a drag, which is what produces Scroll.
    bar->setTracking(true);
    bar->setRange(settings.min, settings.max);
    bar->setSingleStep(settings.smallChange);
    bar->setPageStep(settings.largeChange);
    // The value is set after the range, so it is clamped against the new limits and not against
    // QScrollBar's default range.
    bar->setValue(settings.value);
    form.addToTabOrder(bar, tabIndex);

    // Map the bar's signals to Change and Scroll as the table above says
    connect(bar, &QAbstractSlider::valueChanged, this, [this] {
        // While the thumb is held, each move is a Scroll. Keys, clicks on the track and setValue
        // give Change.
        if (bar->isSliderDown())
            emit Scroll();
        else
            emit Change();
    });
    // Remembers the value at the press so that the release can tell whether the drag moved the
    // bar.
    connect(bar, &QAbstractSlider::sliderPressed, this, [this] { valueAtPress = bar->value(); });
    connect(bar, &QAbstractSlider::sliderReleased, this, [this] {
        // A drag that ends where it began emits nothing; otherwise its Scrolls end with one
        // Change.
        if (bar->value() != valueAtPress)
            emit Change();
    });
}

std::int16_t ScrollBar::Value() const
{
    return static_cast<std::int16_t>(bar->value());
}

std::int16_t ScrollBar::Min() const
{
    return static_cast<std::int16_t>(bar->minimum());
}

std::int16_t ScrollBar::Max() const
{
    return static_cast<std::int16_t>(bar->maximum());
}

std::int16_t ScrollBar::SmallChange() const
{
    return static_cast<std::int16_t>(bar->singleStep());
}

std::int16_t ScrollBar::LargeChange() const
{
    return static_cast<std::int16_t>(bar->pageStep());
}

void ScrollBar::setValue(std::int16_t value)
{
    // QAbstractSlider clamps the value into the range. valueChanged fires only on a real change,
    // and that change reaches the connection as a Change.
    bar->setValue(value);
}

void ScrollBar::setMin(std::int16_t min)
{
    // QAbstractSlider raises the maximum if it falls below the new minimum, and clamps the value.
    bar->setMinimum(min);
}

void ScrollBar::setMax(std::int16_t max)
{
    bar->setMaximum(max);
}

void ScrollBar::setSmallChange(std::int16_t step)
{
    bar->setSingleStep(step);
}

void ScrollBar::setLargeChange(std::int16_t step)
{
    bar->setPageStep(step);
}

void ScrollBar::setSpokenValue(std::function<QString()> text, std::function<double(std::int16_t)> number,
                               QWidget *caption)
{
    bar->spokenText = std::move(text);
    bar->spokenNumber = std::move(number);
    // The accessible interface reads these at each query, so new ones take effect at once.
    bar->caption = caption;
}

void ScrollBar::bringToFront()
{
    // Puts the bar above its sibling widgets on the form.
    bar->raise();
}

QWidget *ScrollBar::widget() const
{
    return bar;
}

} // namespace Controls
