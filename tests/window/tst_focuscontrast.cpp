// A focused slider shows its focus with a ring around the whole bar whose
// colour stands out at least 3 : 1 (WCAG's contrast ratio of relative
// luminances) both from what those pixels show without the focus and from
// the pixels next to the ring, inside and out. Measured on the pixels the
// window shows, the focus moved by Tab as a user moves it.
#include "support/userinput.h"
#include "windowpass.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

double channelLuminance(int value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(QRgb colour)
{
    return 0.2126 * channelLuminance(qRed(colour)) + 0.7152 * channelLuminance(qGreen(colour))
        + 0.0722 * channelLuminance(qBlue(colour));
}

double contrast(QRgb a, QRgb b)
{
    const double lighter = std::max(luminance(a), luminance(b));
    const double darker = std::min(luminance(a), luminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

constexpr double LeastContrast = 3.0;

// What shows of `control`: its rectangle less the siblings above it.
QRegion shownOf(const QWidget *control)
{
    QRegion shown(control->geometry());
    bool above = false;
    for (const QObject *child : control->parentWidget()->children()) {
        const auto *sibling = qobject_cast<const QWidget *>(child);
        if (sibling == control)
            above = true;
        else if (above && sibling && sibling->isVisible())
            shown -= sibling->geometry();
    }
    return shown;
}

// The pixels of `area` that have a neighbour (left, right, above, below)
// outside it, with that neighbour.
std::vector<std::pair<QPoint, QPoint>> edge(const QRegion &area)
{
    std::vector<std::pair<QPoint, QPoint>> found;
    const QPoint steps[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const QRect &rect : area)
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                for (const QPoint &step : steps)
                    if (!area.contains(QPoint(x, y) + step))
                        found.push_back({QPoint(x, y), QPoint(x, y) + step});
    return found;
}

} // namespace

class TestFocusContrast : public QObject
{
    Q_OBJECT

private slots:
    void focusRingOfEverySlider_data();
    void focusRingOfEverySlider();
};

void TestFocusContrast::focusRingOfEverySlider_data()
{
    QTest::addColumn<int>("slider");
    const char *const names[] = {"scrFocalLength", "scrLatitude", "scrLongitude", "scrRGB(1)", "scrRGB(2)",
                                 "scrRGB(0)",      "scrIntensity", "scrGamma",    "scrPhongCo"};
    for (int slider = 0; slider < int(std::size(names)); ++slider)
        QTest::newRow(names[slider]) << slider;
}

void TestFocusContrast::focusRingOfEverySlider()
{
    QFETCH(int, slider);

    Form1 window;
    showAndSettle(window);
    QVERIFY(QTest::qWaitForWindowActive(window.form.widget()));
    const Controls::ScrollBar *const sliders[] = {&window.scrFocalLength, &window.scrLatitude, &window.scrLongitude,
                                                  &window.scrRGB[1],      &window.scrRGB[2],   &window.scrRGB[0],
                                                  &window.scrIntensity,   &window.scrGamma,    &window.scrPhongCo};
    QWidget *bar = sliders[slider]->widget();
    QWidget *form = window.form.widget();
    const QImage before = windowImage(form);
    for (int presses = 0; presses < 20 && QApplication::focusWidget() != bar; ++presses)
        pressKey(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), bar);
    const QImage after = windowImage(form);

    // The ring: the bar's two outermost pixels all round, as far as they
    // show (a bar partly under its neighbour shows one of them there)
    const QRegion shown = shownOf(bar);
    const QRect whole = bar->geometry();
    const QRegion ring = (QRegion(whole) - QRegion(whole.adjusted(2, 2, -2, -2))) & shown;
    QStringList failures;
    const auto check = [&](QPoint pixel, QRgb against, const char *what) {
        const double ratio = contrast(after.pixel(pixel), against);
        if (ratio < LeastContrast && failures.size() < 10)
            failures.append(QStringLiteral("(%1, %2) %3 against %4 %5: %6 : 1")
                                .arg(pixel.x())
                                .arg(pixel.y())
                                .arg(after.pixel(pixel), 8, 16)
                                .arg(QLatin1String(what))
                                .arg(against, 8, 16)
                                .arg(ratio, 0, 'f', 2));
    };
    for (const QRect &rect : ring)
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                check(QPoint(x, y), before.pixel(x, y), "the same pixel without the focus");
    // All round what shows of the bar, and apart from what lies next to it,
    // outside and inside
    for (const auto &[pixel, outside] : edge(shown)) {
        if (!ring.contains(pixel))
            failures.append(QStringLiteral("(%1, %2) at the edge is not in the ring").arg(pixel.x()).arg(pixel.y()));
        check(pixel, after.pixel(outside), "the pixel outside");
    }
    for (const auto &[pixel, inside] : edge(ring))
        if (shown.contains(inside))
            check(pixel, after.pixel(inside), "the pixel inside");
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestFocusContrast)
#include "tst_focuscontrast.moc"
