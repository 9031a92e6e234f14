// Every visible pixel of a slider takes its clicks, and no caption runs
// under a control that lies over it.
#include "support/scrollbarparts.h"
#include "support/userinput.h"
#include "windowpass.h"

#include <QLabel>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using BarOf = std::function<Controls::ScrollBar &(Form1 &)>;
using Setup = std::function<QWidget *(Form1 &)>;

// Where the caption's text, with the focus frame around it for an option,
// lies in the window.
QRect captionArea(QWidget *control, const QWidget *window)
{
    QRect area;
    // A radio button's caption area is the style's focus rectangle, built from the option's own
    // text and rect. A label's is the bounding rectangle of its text laid out in its contents
    // rectangle with its alignment. Both are in the control's coordinates until translated below.
    if (auto *option = qobject_cast<QRadioButton *>(control)) {
        QStyleOptionButton style;
        style.initFrom(option);
        style.text = option->text();
        style.rect = option->rect();
        area = option->style()->subElementRect(QStyle::SE_RadioButtonFocusRect, &style, option);
    } else {
        auto *label = qobject_cast<QLabel *>(control);
        area = label->fontMetrics().boundingRect(label->contentsRect(), int(label->alignment()), label->text());
    }
    // Shifting by the control's origin in the window puts the area in the same coordinates that
    // widgetAt is given.
    return area.translated(control->mapTo(window, QPoint(0, 0)));
}

} // namespace

// Lets the two std::function types serve as QTest data columns.
Q_DECLARE_METATYPE(BarOf)
Q_DECLARE_METATYPE(Setup)

class TestSliderClicks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everyPixelOfASliderIsItsOwn_data();
    void everyPixelOfASliderIsItsOwn();
    void everyArrowPixelSteps_data();
    void everyArrowPixelSteps();
    void captionsStayInView_data();
    void captionsStayInView();

private:
    // Builds the rows shared by both per-pixel tests, so each covers the same nine sliders.
    void sliderRows();

    std::unique_ptr<Form1> form;
};

void TestSliderClicks::init()
{
    form = std::make_unique<Form1>();
    showAndSettle(*form);
}

void TestSliderClicks::cleanup()
{
    form.reset();
}

void TestSliderClicks::sliderRows()
{
    QTest::addColumn<BarOf>("barOf");

    const auto row = [](const char *name, BarOf barOf) { QTest::newRow(name) << barOf; };
    row("scrFocalLength", [](Form1 &f) -> Controls::ScrollBar & { return f.scrFocalLength; });
    row("scrLatitude", [](Form1 &f) -> Controls::ScrollBar & { return f.scrLatitude; });
    row("scrLongitude", [](Form1 &f) -> Controls::ScrollBar & { return f.scrLongitude; });
    row("scrIntensity", [](Form1 &f) -> Controls::ScrollBar & { return f.scrIntensity; });
    row("scrGamma", [](Form1 &f) -> Controls::ScrollBar & { return f.scrGamma; });
    row("scrPhongCo", [](Form1 &f) -> Controls::ScrollBar & { return f.scrPhongCo; });
    row("scrRGB(0)", [](Form1 &f) -> Controls::ScrollBar & { return f.scrRGB[0]; });
    row("scrRGB(1)", [](Form1 &f) -> Controls::ScrollBar & { return f.scrRGB[1]; });
    row("scrRGB(2)", [](Form1 &f) -> Controls::ScrollBar & { return f.scrRGB[2]; });
}

void TestSliderClicks::everyPixelOfASliderIsItsOwn_data()
{
    sliderRows();
}

void TestSliderClicks::everyPixelOfASliderIsItsOwn()
{
    // Where a slider meets its neighbour the two share an edge, and the
    // upper one is drawn there; nothing else may lie over a slider
    QFETCH(BarOf, barOf);
    QWidget *window = form->form.widget();
    QWidget *bar = barOf(*form).widget();
    // Each slider is a direct child of the window, so its geometry is already in window
    // coordinates.
    const QRect area = bar->geometry();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QWidget *top = widgetAt(window, QPoint(x, y));
            // A pixel passes if it belongs to this slider or to another scroll bar, the neighbour
            // on a shared edge. The message names the class and text of whatever covers it.
            QVERIFY2(top == bar || qobject_cast<const QScrollBar *>(top),
                     qPrintable(QStringLiteral("(%1, %2) belongs to a %3 \"%4\"")
                                    .arg(x)
                                    .arg(y)
                                    .arg(QLatin1String(top->metaObject()->className()), top->property("text").toString())));
        }
}

void TestSliderClicks::everyArrowPixelSteps_data()
{
    sliderRows();
}

void TestSliderClicks::everyArrowPixelSteps()
{
    QFETCH(BarOf, barOf);
    Controls::ScrollBar &bar = barOf(*form);
    QWidget *window = form->form.widget();
    const auto *widget = qobject_cast<const QScrollBar *>(bar.widget());
    const bool horizontal = widget->orientation() == Qt::Horizontal;
    // The middle of the range leaves room for one step either way: 50 for scrFocalLength's 0..100,
    // 0 for −180..180, and 127 for 0..255.
    const std::int16_t middle = std::int16_t((int(bar.Min()) + int(bar.Max())) / 2);

    int clicks = 0;
    // The up or left arrow must lower the value by one small change, and the down or right arrow
    // must raise it.
    for (const auto &[part, step] : {std::pair{QStyle::SC_ScrollBarSubLine, -1}, std::pair{QStyle::SC_ScrollBarAddLine, 1}}) {
        // scrollBarPart gives the arrow in the slider's own coordinates; adding the slider's
        // position puts it in the window's.
        const QRect arrow = scrollBarPart(bar, part).translated(widget->pos());
        QVERIFY(!arrow.isEmpty());
        // Across the arrow, every pixel along its middle line
        const int from = horizontal ? arrow.left() : arrow.top();
        const int to = horizontal ? arrow.right() : arrow.bottom();
        for (int along = from; along <= to; ++along) {
            const QPoint point = horizontal ? QPoint(along, arrow.center().y()) : QPoint(arrow.center().x(), along);
            // Only pixels that another scroll bar draws over are skipped. Any other widget there
            // stays in, so the click misses and the value check fails.
            if (widgetAt(window, point) != widget && qobject_cast<const QScrollBar *>(widgetAt(window, point)))
                continue;
            // Reset before every click, so each click is measured from the same value.
            bar.setValue(middle);
            clickAt(window, point);
            ++clicks;
            QVERIFY2(int(bar.Value()) == middle + step * int(bar.SmallChange()),
                     qPrintable(QStringLiteral("a click at (%1, %2) left the value at %3")
                                    .arg(point.x())
                                    .arg(point.y())
                                    .arg(bar.Value())));
        }
    }
    // Requires at least 20 clicks across the two arrows, so skipped edge pixels cannot leave the
    // test passing with hardly any pixel tried.
    QVERIFY(clicks >= 2 * 10);
}

void TestSliderClicks::captionsStayInView_data()
{
    QTest::addColumn<Setup>("setup");

    // Each caption at its widest
    const auto row = [](const char *name, Setup setup) { QTest::newRow(name) << setup; };
    // Each row's name is the caption the control must show after setup, and the setup puts the
    // slider where that caption is widest. Rows without a setup use the caption shown at start.
    row("Lens Factor: 60.00000", [](Form1 &f) {
        f.scrFocalLength.setValue(f.scrFocalLength.Max());
        return f.optFocus[0].widget();
    });
    row("Lens Factor: 0.00010", [](Form1 &f) {
        f.scrFocalLength.setValue(f.scrFocalLength.Min());
        return f.optFocus[0].widget();
    });
    row("Lens Factor: 1.00000", [](Form1 &f) { return f.optFocus[0].widget(); });
    row("Focal Length: Infinite", [](Form1 &f) { return f.optFocus[1].widget(); });
    row("Lighting Angle: SW, 179'", [](Form1 &f) {
        f.scrLatitude.setValue(-179);
        return f.Label1[0].widget();
    });
    row("Shadow: Beginning, 179'", [](Form1 &f) {
        f.scrLongitude.setValue(-179);
        return f.Label1[1].widget();
    });
    row("Power: 10.00", [](Form1 &f) {
        f.scrIntensity.setValue(f.scrIntensity.Max());
        return f.Label3.widget();
    });
    row("Gamma: 5.00", [](Form1 &f) {
        f.scrGamma.setValue(f.scrGamma.Max());
        return f.Label4.widget();
    });
    row("Phong: 50.00", [](Form1 &f) {
        f.scrPhongCo.setValue(f.scrPhongCo.Max());
        return f.Label5.widget();
    });
    row("Light Color:", [](Form1 &f) { return f.Label2.widget(); });
}

void TestSliderClicks::captionsStayInView()
{
    QFETCH(Setup, setup);
    QWidget *window = form->form.widget();
    QWidget *control = setup(*form);
    // Confirms that the setup produced the caption the row names before its area is measured.
    QCOMPARE(control->property("text").toString(), QString::fromUtf8(QTest::currentDataTag()));
    const QRect area = captionArea(control, window);
    QVERIFY(!area.isEmpty());
    // Every pixel of the caption area must have the control itself on top, so a neighbouring
    // slider drawn over the text fails here.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QWidget *top = widgetAt(window, QPoint(x, y));
            QVERIFY2(top == control,
                     qPrintable(QStringLiteral("(%1, %2) of the caption lies under a %3")
                                    .arg(x)
                                    .arg(y)
                                    .arg(QLatin1String(top->metaObject()->className()))));
        }
}

QTEST_MAIN(TestSliderClicks)
#include "tst_sliderclicks.moc"
