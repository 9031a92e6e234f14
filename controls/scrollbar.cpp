#include "controls/scrollbar.h"

#include "controls/form.h"

#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionSlider>

#include <optional>

namespace Controls {

// Keys step the same way on both orientations, and the focus always shows.
class ScrollBarWidget : public QScrollBar
{
public:
    using QScrollBar::QScrollBar;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QScrollBar::paintEvent(event);
        if (!hasFocus() || styleShowsFocus())
            return;
        // Fusion, for one, draws a focused bar exactly like any other: frame
        // it the way the style frames a focused control
        QPainter painter(this);
        QStyleOptionFocusRect frame;
        frame.initFrom(this);
        frame.backgroundColor = palette().color(QPalette::Window);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
    }

    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::StyleChange)
            showsFocus.reset();
        QScrollBar::changeEvent(event);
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
        event->accept();
    }

private:
    // Whether the style marks a focused bar itself (some frame the thumb):
    // found once by drawing the bar with and without the focus.
    bool styleShowsFocus()
    {
        if (!showsFocus) {
            QStyleOptionSlider option;
            initStyleOption(&option);
            option.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
            const QImage focused = drawn(option);
            option.state &= ~QStyle::State_HasFocus;
            showsFocus = focused != drawn(option);
        }
        return *showsFocus;
    }

    QImage drawn(const QStyleOptionSlider &option) const
    {
        QImage image(size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
        return image;
    }

    std::optional<bool> showsFocus;
};

ScrollBar::ScrollBar(Form &form, Orientation orientation, const Twips &place, int tabIndex,
                     const ScrollSettings &settings)
    : bar(new ScrollBarWidget(orientation == Orientation::Vertical ? Qt::Vertical : Qt::Horizontal,
                              form.widget()))
{
    bar->setGeometry(rectFromTwips(place));
    bar->setFocusPolicy(Qt::StrongFocus);
    bar->setTracking(true);
    bar->setRange(settings.min, settings.max);
    bar->setSingleStep(settings.smallChange);
    bar->setPageStep(settings.largeChange);
    bar->setValue(settings.value);
    form.addToTabOrder(bar, tabIndex);

    // Map the bar's signals to Change and Scroll as the table above says
    connect(bar, &QAbstractSlider::valueChanged, this, [this] {
        if (bar->isSliderDown())
            emit Scroll();
        else
            emit Change();
    });
    connect(bar, &QAbstractSlider::sliderPressed, this, [this] { valueAtPress = bar->value(); });
    connect(bar, &QAbstractSlider::sliderReleased, this, [this] {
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
    bar->setValue(value);
}

void ScrollBar::setMin(std::int16_t min)
{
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

void ScrollBar::bringToFront()
{
    bar->raise();
}

QWidget *ScrollBar::widget() const
{
    return bar;
}

} // namespace Controls
