// What a screen reader finds in the window, read through Qt's accessibility
// interfaces as the desktop's bridge reads them: each slider's value as its
// caption shows it, with the caption as its label; the picture boxes as
// images with descriptions; the window as a frame; and a finished render
// pass announced by the image box, once per pass, by a change of its
// description (which Qt passes on to the screen reader as an event; the
// offscreen platform has no bridge to pass it to, so the test follows the
// description itself, at every yield of the pass).
#include "support/floatbits.h"
#include "windowpass.h"

#include <QAccessible>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace {

using SliderOf = std::function<Controls::ScrollBar &(Form1 &)>;
using WidgetOf = std::function<QWidget *(const Form1 &)>;

// Ends the whole test program with qFatal when a widget has no accessible interface, so every
// caller can use the result without checking it; a missing interface stops the run instead of
// failing only one test.
QAccessibleInterface *accessibleOf(QWidget *widget)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    if (!accessible)
        qFatal("no accessible interface");
    return accessible;
}

// The image box's description at rest and once a pass has finished; Rendering is its description
// while a pass draws.
const QString Rendered = QStringLiteral("rendered sphere, 256 by 256");
const QString Rendering = QStringLiteral("rendering sphere, 256 by 256");

// The image box's description each time it changes, with the columns drawn
// then, followed at every yield of a pass and once the pass has returned.
class DescriptionLog : public QObject
{
public:
    // The zero-interval timer fires at each turn of the event loop, so the description is sampled
    // every time a pass yields to events. The first look records the description before any pass
    // starts. The window is held by reference, so a log must not outlive it.
    explicit DescriptionLog(const Form1 &window)
        : window(window)
    {
        ticker.setInterval(0);
        connect(&ticker, &QTimer::timeout, this, [this] { look(); });
        ticker.start();
        look();
    }

    // Appends only when the description differs from the last entry, so repeated samples of the
    // same text collapse into one. For example, samples Rendered, Rendered, Rendering, Rendering,
    // Rendered leave three entries, each paired with the columns drawn when it was first seen.
    void look()
    {
        const QString description = accessibleOf(window.Picture1.widget())->text(QAccessible::Description);
        if (changes.isEmpty() || changes.constLast().first != description)
            changes.append({description, columnsDrawn(window)});
    }

    // Each entry pairs a description with the result of columnsDrawn at the moment that
    // description first appeared.
    QList<QPair<QString, int>> changes;

private:
    const Form1 &window;
    // Owned by the log, so sampling stops when the log is destroyed at the end of a test function.
    QTimer ticker;
};

} // namespace

// Registers both function types as metatypes, which QTest needs before a data column can hold
// them.
Q_DECLARE_METATYPE(SliderOf)
Q_DECLARE_METATYPE(WidgetOf)

class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void slidersSayWhatTheirCaptionsShow_data();
    void slidersSayWhatTheirCaptionsShow();
    void sliderRanges_data();
    void sliderRanges();
    void aScreenReaderSetsASlider();
    void picturesAreImages();
    void theWindowIsAFrame();
    void aFinishedPassIsAnnounced();
    void aStoppedPassIsNotAnnounced();

private:
    // Made afresh in init for each test function and each data row, and destroyed in cleanup, so a
    // slider position set by one row never carries into the next.
    std::unique_ptr<Form1> window;
};

void TestAccessibility::init()
{
    window = std::make_unique<Form1>();
    showAndSettle(*window);
}

void TestAccessibility::cleanup()
{
    window.reset();
}

// Each row gives a slider, the position to set, the text the accessible Value must report, the
// number the value interface must report, and the caption widget expected to label the slider.
void TestAccessibility::slidersSayWhatTheirCaptionsShow_data()
{
    QTest::addColumn<SliderOf>("sliderOf");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");
    QTest::addColumn<WidgetOf>("captionOf");

    const SliderOf power = [](Form1 &f) -> Controls::ScrollBar & { return f.scrIntensity; };
    const SliderOf gamma = [](Form1 &f) -> Controls::ScrollBar & { return f.scrGamma; };
    const SliderOf phong = [](Form1 &f) -> Controls::ScrollBar & { return f.scrPhongCo; };
    const SliderOf lens = [](Form1 &f) -> Controls::ScrollBar & { return f.scrFocalLength; };
    const SliderOf latitude = [](Form1 &f) -> Controls::ScrollBar & { return f.scrLatitude; };
    const SliderOf longitude = [](Form1 &f) -> Controls::ScrollBar & { return f.scrLongitude; };
    const SliderOf red = [](Form1 &f) -> Controls::ScrollBar & { return f.scrRGB[0]; };
    const SliderOf blue = [](Form1 &f) -> Controls::ScrollBar & { return f.scrRGB[2]; };
    const WidgetOf label3 = [](const Form1 &f) { return f.Label3.widget(); };
    const WidgetOf label4 = [](const Form1 &f) { return f.Label4.widget(); };
    const WidgetOf label5 = [](const Form1 &f) { return f.Label5.widget(); };
    const WidgetOf lensOption = [](const Form1 &f) { return f.optFocus[0].widget(); };
    const WidgetOf compass = [](const Form1 &f) { return f.Label1[0].widget(); };
    const WidgetOf shadow = [](const Form1 &f) { return f.Label1[1].widget(); };
    const WidgetOf lightColor = [](const Form1 &f) { return f.Label2.widget(); };

    QTest::newRow("Power at the start") << power << 100 << "1.00" << 1.0 << label3;
    QTest::newRow("Power 150") << power << 150 << "1.50" << 1.5 << label3;
    QTest::newRow("Power 0") << power << 0 << "0.00" << 0.0 << label3;
    QTest::newRow("Gamma 75") << gamma << 75 << "0.75" << 0.75 << label4;
    QTest::newRow("Gamma 1") << gamma << 1 << "0.01" << 0.01 << label4;
    QTest::newRow("Phong 5000") << phong << 5000 << "50.00" << 50.0 << label5;
    QTest::newRow("Lens factor 74") << lens << 74 << "2.00000" << 2.0 << lensOption;
    // The expected number is the float 0.0001 widened to double, because the value is held as a
    // float; a double 0.0001 would differ from it by float rounding.
    QTest::newRow("Lens factor 0") << lens << 0 << "0.00010" << double(0.0001f) << lensOption;
    QTest::newRow("Lens factor 100") << lens << 100 << "60.00000" << 60.0 << lensOption;
    QTest::newRow("Lighting angle -135") << latitude << -135 << "SW, 135'" << -135.0 << compass;
    QTest::newRow("Lighting angle 0") << latitude << 0 << "N, 0'" << 0.0 << compass;
    QTest::newRow("Shadow 45") << longitude << 45 << "Declining, 45'" << 45.0 << shadow;
    // At -180 the caption shows a word with no angle, while the value interface still reports
    // -180.
    QTest::newRow("Shadow -180") << longitude << -180 << "Occluded" << -180.0 << shadow;
    QTest::newRow("Shadow 0") << longitude << 0 << "Fully Visible" << 0.0 << shadow;
    QTest::newRow("Red 128") << red << 128 << "128" << 128.0 << lightColor;
    QTest::newRow("Blue 0") << blue << 0 << "0" << 0.0 << lightColor;
}

void TestAccessibility::slidersSayWhatTheirCaptionsShow()
{
    QFETCH(SliderOf, sliderOf);
    QFETCH(int, position);
    QFETCH(QString, text);
    QFETCH(double, number);
    QFETCH(WidgetOf, captionOf);

    Controls::ScrollBar &slider = sliderOf(*window);
    // Sets the position directly, as the handlers would see it, before the accessible interface is
    // read.
    slider.setValue(std::int16_t(position));
    QAccessibleInterface *accessible = accessibleOf(slider.widget());
    QCOMPARE(accessible->role(), QAccessible::Slider);
    QCOMPARE(accessible->text(QAccessible::Value), text);
    QAccessibleValueInterface *value = accessible->valueInterface();
    QVERIFY(value);
    QCOMPARE(value->currentValue().toDouble(), number);
    // The caption shows the same words (the colour sliders' title shows no
    // number), and is the slider's label
    if (captionOf(*window) != window->Label2.widget())
        QVERIFY(captionOf(*window)->property("text").toString().endsWith(QStringLiteral(": ") + text));
    // The caption's own accessible interface is what the slider's Label relations must point to.
    QAccessibleInterface *caption = accessibleOf(captionOf(*window));
    bool labelled = false;
    // A relation counts only when both its interface is the caption's and its kind is Label; any
    // other labelling widget or relation kind leaves labelled false.
    for (const auto &[other, relation] : accessible->relations(QAccessible::Label))
        labelled = labelled || (other == caption && relation == QAccessible::Label);
    QVERIFY(labelled);
}

void TestAccessibility::sliderRanges_data()
{
    QTest::addColumn<SliderOf>("sliderOf");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("step");

    // Each row checks the minimum, maximum and smallest step the value interface reports for one
    // slider.
    QTest::newRow("Power") << SliderOf([](Form1 &f) -> Controls::ScrollBar & { return f.scrIntensity; }) << 0.0
                           << 10.0 << 0.01;
    QTest::newRow("Gamma") << SliderOf([](Form1 &f) -> Controls::ScrollBar & { return f.scrGamma; }) << 0.01 << 5.0
                           << 0.01;
    QTest::newRow("Phong") << SliderOf([](Form1 &f) -> Controls::ScrollBar & { return f.scrPhongCo; }) << 0.0
                           << 50.0 << 0.01;
    QTest::newRow("Lens factor") << SliderOf([](Form1 &f) -> Controls::ScrollBar & { return f.scrFocalLength; })
                                 << double(0.0001f) << 60.0 << double(0.00015f) - double(0.0001f);
    QTest::newRow("Lighting angle") << SliderOf([](Form1 &f) -> Controls::ScrollBar & { return f.scrLatitude; })
                                    << -180.0 << 180.0 << 1.0;
    QTest::newRow("Green") << SliderOf([](Form1 &f) -> Controls::ScrollBar & { return f.scrRGB[1]; }) << 0.0
                           << 255.0 << 1.0;
}

void TestAccessibility::sliderRanges()
{
    QFETCH(SliderOf, sliderOf);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(double, step);

    QAccessibleValueInterface *value = accessibleOf(sliderOf(*window).widget())->valueInterface();
    QVERIFY(value);
    QCOMPARE(value->minimumValue().toDouble(), minimum);
    QCOMPARE(value->maximumValue().toDouble(), maximum);
    QCOMPARE(value->minimumStepSize().toDouble(), step);
}

void TestAccessibility::aScreenReaderSetsASlider()
{
    // To the nearest position, as a key would move it: its caption follows
    accessibleOf(window->scrIntensity.widget())->valueInterface()->setCurrentValue(1.5);
    // Asking for 1.5 lands on position 150, the same position as the Power 150 row.
    QCOMPARE(int(window->scrIntensity.Value()), 150);
    QCOMPARE(window->Label3.Caption(), QStringLiteral("Power: 1.50"));
    // Asking for 2.1 lands on position 74, whose caption reads 2.00000; per this test, that is the
    // position nearest to the value asked for.
    accessibleOf(window->scrFocalLength.widget())->valueInterface()->setCurrentValue(2.1);
    QCOMPARE(int(window->scrFocalLength.Value()), 74);
    QCOMPARE(window->optFocus[0].Caption(), QStringLiteral("Lens Factor: 2.00000"));
    // Checks that lensfactor is exactly the float 2.0, bit for bit, so the handler stores the
    // value its caption shows.
    COMPARE_BITS(window->lensfactor, 2.0f);
}

void TestAccessibility::picturesAreImages()
{
    // At rest, Picture1's description is the same text as Rendered.
    const std::pair<const Controls::PictureBox *, const char *> boxes[] = {
        {&window->Picture1, "rendered sphere, 256 by 256"}, {&window->Picture2, "texture"}};
    for (const auto &[box, description] : boxes) {
        QAccessibleInterface *accessible = accessibleOf(box->widget());
        QCOMPARE(accessible->role(), QAccessible::Graphic);
        QCOMPARE(accessible->text(QAccessible::Description), QString::fromLatin1(description));
        QVERIFY(!accessible->text(QAccessible::Name).isEmpty());
        QAccessibleImageInterface *image = accessible->imageInterface();
        QVERIFY(image);
        QCOMPARE(image->imageDescription(), QString::fromLatin1(description));
        QCOMPARE(image->imageSize(), QSize(256, 256));
        // The image position must be the box's top-left corner in global screen coordinates.
        QCOMPARE(image->imagePosition(), box->widget()->mapToGlobal(QPoint(0, 0)));
    }
}

void TestAccessibility::theWindowIsAFrame()
{
    // The main form's widget must report the Window role and the program's name.
    QAccessibleInterface *accessible = accessibleOf(window->form.widget());
    QCOMPARE(accessible->role(), QAccessible::Window);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Glomeron"));
}

void TestAccessibility::aFinishedPassIsAnnounced()
{
    // "rendering" while the pass draws, "rendered" once all 256 columns are
    // drawn
    DescriptionLog log(*window);
    // The log is checked again right after the click returns, so the description left when the
    // pass ended is recorded even if the timer does not fire again first.
    clickStartRendering(*window);
    log.look();
    // Three entries are expected: Rendered before any column is drawn, Rendering seen at a yield
    // while columns remain, and Rendered once every column is drawn.
    QCOMPARE(log.changes.size(), 3);
    QCOMPARE(log.changes[0], qMakePair(Rendered, 0));
    QCOMPARE(log.changes[1].first, Rendering);
    QVERIFY(log.changes[1].second < Pixels::ImageSize);
    QCOMPARE(log.changes[2], qMakePair(Rendered, Pixels::ImageSize));
    // Once per pass
    clickStartRendering(*window);
    log.look();
    // A second pass adds exactly two entries, so the description changes only once each way per
    // pass.
    QCOMPARE(log.changes.size(), 5);
    QCOMPARE(log.changes[3].first, Rendering);
    QCOMPARE(log.changes[4].first, Rendered);
}

void TestAccessibility::aStoppedPassIsNotAnnounced()
{
    DescriptionLog log(*window);
    // The window is closed when the pass reaches column 40, which stops the pass before it
    // finishes.
    AtColumn closer(*window, 40, [&] { window->form.widget()->close(); });
    clickStartRendering(*window);
    log.look();
    QVERIFY(columnsDrawn(*window) < Pixels::ImageSize);
    // The last recorded description is still Rendering, so the stopped pass never announces itself
    // as rendered.
    QCOMPARE(log.changes.constLast().first, Rendering);
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
