/*
 * Qt Test suite for Controls::ScrollBar. It checks the defaults, that constructor settings and
 * setters are kept, and the focus policy. It also checks which events setValue, clicks on the
 * arrows and trough, keys and thumb drags raise. init gives every test row a fresh Form and
 * cleanup destroys it. Rows that send real input build their bar through makeBar, which shows the
 * form and waits until it is exposed. EventLog records Value at each Change and Scroll, so tests
 * compare the sequence of values rather than only counts. scrollBarPart finds the arrows, trough
 * and thumb in widget coordinates.
 */
#include "controls/form.h"
#include "controls/scrollbar.h"
#include "support/scrollbarparts.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

using Controls::Orientation;
using Controls::ScrollBar;

// These declarations let the data tables carry an Orientation and a style sub-control as columns,
// which addColumn and QFETCH require.
Q_DECLARE_METATYPE(Controls::Orientation)
Q_DECLARE_METATYPE(QStyle::SubControl)

namespace {

// Records Value at every event, in order.
struct EventLog {
    // Value is read inside each slot, so every entry is the value as it stands when the signal is
    // emitted. Using the bar as the connection context drops both connections when the bar is
    // destroyed.
    explicit EventLog(ScrollBar &bar)
    {
        QObject::connect(&bar, &ScrollBar::Change, &bar, [this, &bar] { changes.push_back(bar.Value()); });
        QObject::connect(&bar, &ScrollBar::Scroll, &bar, [this, &bar] { scrolls.push_back(bar.Value()); });
    }
    // One entry per Change, in emission order.
    std::vector<int> changes;
    // One entry per Scroll, in emission order.
    std::vector<int> scrolls;
};

} // namespace

class TestScrollBar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void defaults();
    void settingsKept();
    void takesFocusByTab();
    void setValueRaisesChange_data();
    void setValueRaisesChange();
    void mouseOnArrowsAndTrough_data();
    void mouseOnArrowsAndTrough();
    void keys_data();
    void keys();
    void dragScrollsThenChangesOnce_data();
    void dragScrollsThenChangesOnce();
    void verticalGrowsDownwards();

private:
    // Builds a bar on the shown form with a range of -180 to 180 and largeChange 45; tests that
    // send mouse or key input need it.
    std::unique_ptr<ScrollBar> makeBar(Orientation orientation);

    // Replaced before every row by init and released after it by cleanup.
    std::unique_ptr<Controls::Form> form;
};

void TestScrollBar::initTestCase()
{
    // Arrow and trough positions and the trough's paging are the style's;
    // pin the one every offscreen run uses
    QApplication::setStyle(QStringLiteral("Fusion"));
}

void TestScrollBar::init()
{
    // Qt Test calls init before each data row, so no bar, focus or window state from an earlier
    // row carries over.
    form = std::make_unique<Controls::Form>(QStringLiteral("scroll bars"), 8025, 5625);
}

void TestScrollBar::cleanup()
{
    // Bars built in a test body are destroyed when that body returns, which is before cleanup, so
    // each ScrollBar goes before the Form it was built on.
    form.reset();
}

std::unique_ptr<ScrollBar> TestScrollBar::makeBar(Orientation orientation)
{
    // The latitude slider's range and steps, long enough for a real drag
    const Controls::Twips place = orientation == Orientation::Horizontal
                                      ? Controls::Twips{600, 600, 4500, 255}
                                      : Controls::Twips{600, 600, 255, 4500};
    // smallChange and value are not set here, so they take the settings' own defaults; the rows
    // below rely on a step of 1 and a start of 0.
    auto bar = std::make_unique<ScrollBar>(*form, orientation, place, 0,
                                           Controls::ScrollSettings{.min = -180, .max = 180, .largeChange = 45});
    form->Show();
    // A window that never appears would make every following row fail the same way, so the whole
    // run stops instead of failing one row.
    if (!QTest::qWaitForWindowExposed(form->widget()))
        qFatal("the test window was never shown");
    return bar;
}

void TestScrollBar::defaults()
{
    // Empty settings: the expected values below are what ScrollBarSettings gives when nothing is
    // set.
    const ScrollBar bar(*form, Orientation::Horizontal, {0, 0, 1500, 255}, 0, {});
    QCOMPARE(bar.Min(), std::int16_t(0));
    QCOMPARE(bar.Max(), std::int16_t(32767));
    QCOMPARE(bar.SmallChange(), std::int16_t(1));
    QCOMPARE(bar.LargeChange(), std::int16_t(1));
    QCOMPARE(bar.Value(), std::int16_t(0));
}

void TestScrollBar::settingsKept()
{
    // Uses the full int16 range at both ends to check that neither end is narrowed or wrapped.
    ScrollBar bar(*form, Orientation::Vertical, {1080, 4560, 255, 975}, 0,
                  {.min = -32768, .max = 32767, .smallChange = 7, .largeChange = 32, .value = -32768});
    QCOMPARE(bar.Min(), std::int16_t(-32768));
    QCOMPARE(bar.Max(), std::int16_t(32767));
    QCOMPARE(bar.SmallChange(), std::int16_t(7));
    QCOMPARE(bar.LargeChange(), std::int16_t(32));
    QCOMPARE(bar.Value(), std::int16_t(-32768));
    // 1080, 4560, 255, 975 twips: edges at 72, 304, 89 and 369 pixels
    QCOMPARE(bar.widget()->geometry(), QRect(72, 304, 17, 65));

    QSignalSpy changes(&bar, &ScrollBar::Change);
    // Value starts at -32768, so raising the minimum to 0 must pull Value up to 0 and raise
    // exactly one Change.
    bar.setMin(0);
    QCOMPARE(bar.Value(), std::int16_t(0));
    QCOMPARE(changes.count(), 1);
    // None of these setters moves Value, which is 0 and inside 0..100, so the Change count must
    // stay at 1.
    bar.setMax(100);
    bar.setSmallChange(2);
    bar.setLargeChange(10);
    QCOMPARE(bar.Max(), std::int16_t(100));
    QCOMPARE(bar.SmallChange(), std::int16_t(2));
    QCOMPARE(bar.LargeChange(), std::int16_t(10));
    QCOMPARE(changes.count(), 1);
}

void TestScrollBar::takesFocusByTab()
{
    const ScrollBar bar(*form, Orientation::Horizontal, {0, 0, 1500, 255}, 0, {});
    // StrongFocus takes focus both by Tab and by click.
    QCOMPARE(bar.widget()->focusPolicy(), Qt::StrongFocus);
}

void TestScrollBar::setValueRaisesChange_data()
{
    QTest::addColumn<int>("newValue");
    QTest::addColumn<int>("expectedValue");
    QTest::addColumn<int>("expectedChanges");

    // Rows run from a start value of 0. "same value" expects no Change, and the clamped rows
    // expect Value to stop at the nearer end, for example 300 becomes 180.
    QTest::newRow("new value") << 45 << 45 << 1;
    QTest::newRow("same value") << 0 << 0 << 0;
    QTest::newRow("to the minimum") << -180 << -180 << 1;
    QTest::newRow("above the maximum is clamped") << 300 << 180 << 1;
    QTest::newRow("below the minimum is clamped") << -32768 << -180 << 1;
}

void TestScrollBar::setValueRaisesChange()
{
    QFETCH(int, newValue);
    QFETCH(int, expectedValue);
    QFETCH(int, expectedChanges);

    // This bar is never shown, which shows that setValue works without a visible widget.
    ScrollBar bar(*form, Orientation::Horizontal, {0, 0, 2055, 255}, 0, {.min = -180, .max = 180, .largeChange = 45});
    EventLog log(bar);
    bar.setValue(std::int16_t(newValue));
    QCOMPARE(int(bar.Value()), expectedValue);
    QCOMPARE(int(log.changes.size()), expectedChanges);
    // A programmatic setValue raises only Change, never Scroll.
    QVERIFY(log.scrolls.empty());
    if (expectedChanges == 1)
        QCOMPARE(log.changes.front(), expectedValue);
}

void TestScrollBar::mouseOnArrowsAndTrough_data()
{
    QTest::addColumn<Orientation>("orientation");
    QTest::addColumn<QStyle::SubControl>("part");
    QTest::addColumn<int>("startValue");
    QTest::addColumn<int>("expectedValue");

    for (const Orientation orientation : {Orientation::Horizontal, Orientation::Vertical}) {
        const char *name = orientation == Orientation::Horizontal ? "horizontal" : "vertical";
        // AddLine and AddPage move toward the maximum and SubLine and SubPage toward the minimum,
        // by smallChange 1 and largeChange 45. "trough stops at the maximum" traces 150 + 45 =
        // 195, clamped to 180. The two rows already at an end expect no movement.
        QTest::addRow("%s: arrow up the range", name) << orientation << QStyle::SC_ScrollBarAddLine << 0 << 1;
        QTest::addRow("%s: arrow down the range", name) << orientation << QStyle::SC_ScrollBarSubLine << 0 << -1;
        QTest::addRow("%s: trough past the thumb", name) << orientation << QStyle::SC_ScrollBarAddPage << 0 << 45;
        QTest::addRow("%s: trough before the thumb", name) << orientation << QStyle::SC_ScrollBarSubPage << 0 << -45;
        QTest::addRow("%s: trough stops at the maximum", name)
            << orientation << QStyle::SC_ScrollBarAddPage << 150 << 180;
        QTest::addRow("%s: arrow at the maximum", name) << orientation << QStyle::SC_ScrollBarAddLine << 180 << 180;
        QTest::addRow("%s: arrow at the minimum", name) << orientation << QStyle::SC_ScrollBarSubLine << -180 << -180;
    }
}

void TestScrollBar::mouseOnArrowsAndTrough()
{
    QFETCH(Orientation, orientation);
    QFETCH(QStyle::SubControl, part);
    QFETCH(int, startValue);
    QFETCH(int, expectedValue);

    const std::unique_ptr<ScrollBar> bar = makeBar(orientation);
    // The start value is set before the log exists, so the Change it raises is not recorded.
    bar->setValue(std::int16_t(startValue));
    EventLog log(*bar);
    const QRect target = scrollBarPart(*bar, part);
    QVERIFY(!target.isEmpty());
    // A click is a press and a release at the centre of the part.
    QTest::mouseClick(bar->widget(), Qt::LeftButton, Qt::NoModifier, target.center());

    QCOMPARE(int(bar->Value()), expectedValue);
    // Either no Change when the value stays put, or exactly one carrying the new value.
    const std::vector<int> expectedChanges =
        expectedValue == startValue ? std::vector<int>{} : std::vector<int>{expectedValue};
    QCOMPARE(log.changes, expectedChanges);
    QVERIFY(log.scrolls.empty());
}

void TestScrollBar::keys_data()
{
    QTest::addColumn<Orientation>("orientation");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("startValue");
    QTest::addColumn<int>("expectedValue");

    for (const Orientation orientation : {Orientation::Horizontal, Orientation::Vertical}) {
        const char *name = orientation == Orientation::Horizontal ? "horizontal" : "vertical";
        // In both orientations Left and Up step toward the minimum and Right and Down toward the
        // maximum. PgDn from 170 traces 170 + 45 = 215, clamped to 180.
        QTest::addRow("%s: Left steps down", name) << orientation << int(Qt::Key_Left) << 0 << -1;
        QTest::addRow("%s: Right steps up", name) << orientation << int(Qt::Key_Right) << 0 << 1;
        QTest::addRow("%s: Up steps down", name) << orientation << int(Qt::Key_Up) << 0 << -1;
        QTest::addRow("%s: Down steps up", name) << orientation << int(Qt::Key_Down) << 0 << 1;
        QTest::addRow("%s: PgUp pages down", name) << orientation << int(Qt::Key_PageUp) << 0 << -45;
        QTest::addRow("%s: PgDn pages up", name) << orientation << int(Qt::Key_PageDown) << 0 << 45;
        QTest::addRow("%s: Home", name) << orientation << int(Qt::Key_Home) << 17 << -180;
        QTest::addRow("%s: End", name) << orientation << int(Qt::Key_End) << 17 << 180;
        QTest::addRow("%s: PgDn near the end", name) << orientation << int(Qt::Key_PageDown) << 170 << 180;
        QTest::addRow("%s: Right at the end", name) << orientation << int(Qt::Key_Right) << 180 << 180;
        QTest::addRow("%s: Home at the start", name) << orientation << int(Qt::Key_Home) << -180 << -180;
    }
}

void TestScrollBar::keys()
{
    QFETCH(Orientation, orientation);
    QFETCH(int, key);
    QFETCH(int, startValue);
    QFETCH(int, expectedValue);

    const std::unique_ptr<ScrollBar> bar = makeBar(orientation);
    bar->setValue(std::int16_t(startValue));
    EventLog log(*bar);
    // Focus is set first so the key goes to the bar as it would after tabbing to it.
    bar->widget()->setFocus();
    QTest::keyClick(bar->widget(), Qt::Key(key));

    QCOMPARE(int(bar->Value()), expectedValue);
    const std::vector<int> expectedChanges =
        expectedValue == startValue ? std::vector<int>{} : std::vector<int>{expectedValue};
    QCOMPARE(log.changes, expectedChanges);
    QVERIFY(log.scrolls.empty());
}

void TestScrollBar::dragScrollsThenChangesOnce_data()
{
    QTest::addColumn<Orientation>("orientation");
    QTest::addColumn<QList<int>>("moves");   // thumb offsets from the press, in pixels
    QTest::addColumn<int>("expectedDirection"); // sign of the final change, 0 for none

    for (const Orientation orientation : {Orientation::Horizontal, Orientation::Vertical}) {
        const char *name = orientation == Orientation::Horizontal ? "horizontal" : "vertical";
        QTest::addRow("%s: forwards", name) << orientation << QList<int>{10, 20, 40, 60} << 1;
        QTest::addRow("%s: backwards", name) << orientation << QList<int>{-15, -30, -45} << -1;
        // The last move returns to the press point, so Value ends at its start of 0 and release
        // raises no Change. The row with no moves is a plain press and release on the thumb.
        QTest::addRow("%s: there and back", name) << orientation << QList<int>{20, 40, 0} << 0;
        QTest::addRow("%s: press and release", name) << orientation << QList<int>{} << 0;
    }
}

void TestScrollBar::dragScrollsThenChangesOnce()
{
    QFETCH(Orientation, orientation);
    QFETCH(QList<int>, moves);
    QFETCH(int, expectedDirection);

    const std::unique_ptr<ScrollBar> bar = makeBar(orientation);
    EventLog log(*bar);
    QWidget *widget = bar->widget();
    const QPoint grip = scrollBarPart(*bar, QStyle::SC_ScrollBarSlider).center();
    // Offsets are applied along the bar's axis only. For a vertical bar a positive offset moves
    // down, which verticalGrowsDownwards shows is toward larger values.
    const QPoint axis = orientation == Orientation::Horizontal ? QPoint(1, 0) : QPoint(0, 1);

    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, grip);
    int previous = 0;
    for (const int offset : moves) {
        QTest::mouseMove(widget, grip + axis * offset);
        // While the thumb is held, Value follows it and only Scroll is raised
        QVERIFY(log.changes.empty());
        // A move to the same offset as the last one, or one made before any Scroll has arrived, is
        // not checked. Otherwise the last Scroll must carry the current Value, and since the start
        // is 0 its sign must match the offset. For example, +10 pixels must give a positive Value.
        if (offset != previous && !log.scrolls.empty()) {
            QCOMPARE(log.scrolls.back(), int(bar->Value()));
            QCOMPARE(bar->Value() > 0, offset > 0);
        }
        previous = offset;
    }
    // Counted so the next check can prove release raises no further Scroll.
    const int scrollsBeforeRelease = int(log.scrolls.size());
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, grip + axis * previous);

    QCOMPARE(int(log.scrolls.size()), scrollsBeforeRelease);
    // Without moves no Scroll may occur; with moves the test requires at least two.
    if (moves.isEmpty())
        QVERIFY(log.scrolls.empty());
    else
        QVERIFY(log.scrolls.size() >= 2);
    // Direction 0 means the thumb ended where it began, so there is no Change and Value is 0.
    // Otherwise release raises exactly one Change, and it carries the same value as the last
    // Scroll.
    if (expectedDirection == 0) {
        QVERIFY(log.changes.empty());
        QCOMPARE(int(bar->Value()), 0);
    } else {
        QCOMPARE(log.changes, std::vector<int>{int(bar->Value())});
        QCOMPARE(log.scrolls.back(), int(bar->Value()));
        QCOMPARE(bar->Value() > 0 ? 1 : -1, expectedDirection);
    }
}

void TestScrollBar::verticalGrowsDownwards()
{
    const std::unique_ptr<ScrollBar> bar = makeBar(Orientation::Vertical);
    // The thumb is read at both ends of the range, and each end moves it.
    bar->setValue(-180);
    const QRect atMin = scrollBarPart(*bar, QStyle::SC_ScrollBarSlider);
    bar->setValue(180);
    const QRect atMax = scrollBarPart(*bar, QStyle::SC_ScrollBarSlider);
    QVERIFY2(atMax.top() > atMin.bottom(), "the thumb should move down as Value grows");
    // At the maximum the thumb's bottom must reach the add-line arrow, within one pixel.
    QVERIFY(atMax.bottom() >= bar->widget()->height() - scrollBarPart(*bar, QStyle::SC_ScrollBarAddLine).height() - 1);
}

// Creates the application object that the widgets and QApplication::setStyle need, then runs every
// slot.
QTEST_MAIN(TestScrollBar)
#include "tst_scrollbar.moc"
