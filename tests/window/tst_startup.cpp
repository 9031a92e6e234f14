/*
 * Checks the window as it is built and first shown. This covers its title and fixed size, each
 * control's parent and pixel rectangle, slider ranges and starting positions, captions, stored
 * colours and what the screen shows. It also covers the tab order, accessible names, what
 * Form_Load restores, and an icon that appears only after the first frame. init gives each test
 * function and data row a new Form1 and cleanup destroys it, so no test sees another's changes.
 * The data functions pass accessors because rows are built before init creates the form.
 */
#include "window/form1.h"
#include "support/floatbits.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QPixmap>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>

namespace {

using WidgetOf = std::function<QWidget *(const Form1 &)>;
using CaptionOf = std::function<QString(const Form1 &)>;

// The next control in the window's focus chain that takes the focus at all.
const QWidget *nextInChain(const QWidget *widget)
{
    // Walks the focus chain, passing over only NoFocus widgets, so ClickFocus widgets still count
    // as stops. If the walk returns to the start, every other widget refuses focus; the start
    // itself is then returned and the loop ends.
    const QWidget *next = widget->nextInFocusChain();
    while (next != widget && next->focusPolicy() == Qt::NoFocus)
        next = next->nextInFocusChain();
    return next;
}

} // namespace

// Lets the two std::function types serve as QTest data columns.
Q_DECLARE_METATYPE(WidgetOf)
Q_DECLARE_METATYPE(CaptionOf)

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void window();
    void placement_data();
    void placement();
    void sliders_data();
    void sliders();
    void captions_data();
    void captions();
    void windowLevelValues();
    void optionsAndColours();
    void boxesShowTheirBackgrounds();
    void tabOrder();
    void everyControlHasAName();
    void formLoadSetsOnlyTheWindowValues();
    void icon();

private:
    std::unique_ptr<Form1> form;
};

void TestStartup::init()
{
    form = std::make_unique<Form1>();
}

void TestStartup::cleanup()
{
    form.reset();
}

void TestStartup::window()
{
    // The title is set before the window is ever shown.
    QWidget *window = form->form.widget();
    QCOMPARE(window->windowTitle(), QStringLiteral("Glomeron"));
    QVERIFY(!window->isVisible());
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->size(), QSize(535, 375));
    // Minimum equal to maximum means the 535 by 375 size cannot be changed by resizing.
    QCOMPARE(window->minimumSize(), window->maximumSize());
}

void TestStartup::placement_data()
{
    QTest::addColumn<WidgetOf>("widgetOf");
    QTest::addColumn<QRect>("pixels");

    // The layout's twips at 15 to a pixel, each edge rounded on its own
    const auto row = [](const char *name, WidgetOf widgetOf, QRect pixels) {
        QTest::newRow(name) << widgetOf << pixels;
    };
    // Each QRect is left, top, width, height. For example, Picture1 sits 8 pixels in from the
    // window's top-left corner and is 256 pixels square.
    row("scrRGB(2)", [](const Form1 &f) { return f.scrRGB[2].widget(); }, {104, 304, 17, 65});
    row("scrRGB(1)", [](const Form1 &f) { return f.scrRGB[1].widget(); }, {88, 304, 17, 65});
    row("scrPhongCo", [](const Form1 &f) { return f.scrPhongCo.widget(); }, {192, 352, 73, 17});
    row("scrGamma", [](const Form1 &f) { return f.scrGamma.widget(); }, {192, 328, 73, 17});
    row("scrIntensity", [](const Form1 &f) { return f.scrIntensity.widget(); }, {192, 304, 73, 17});
    row("scrRGB(0)", [](const Form1 &f) { return f.scrRGB[0].widget(); }, {72, 304, 17, 65});
    row("scrLongitude", [](const Form1 &f) { return f.scrLongitude.widget(); }, {392, 352, 137, 17});
    row("scrLatitude", [](const Form1 &f) { return f.scrLatitude.widget(); }, {392, 328, 137, 17});
    row("optFocus(1)", [](const Form1 &f) { return f.optFocus[1].widget(); }, {272, 304, 257, 17});
    row("scrFocalLength", [](const Form1 &f) { return f.scrFocalLength.widget(); }, {392, 280, 137, 17});
    row("optFocus(0)", [](const Form1 &f) { return f.optFocus[0].widget(); }, {272, 280, 129, 17});
    row("Command3", [](const Form1 &f) { return f.Command3.widget(); }, {96, 272, 81, 25});
    row("Command2", [](const Form1 &f) { return f.Command2.widget(); }, {8, 272, 81, 25});
    row("Command1", [](const Form1 &f) { return f.Command1.widget(); }, {184, 272, 81, 25});
    row("Picture2", [](const Form1 &f) { return f.Picture2.widget(); }, {272, 8, 256, 256});
    row("Picture1", [](const Form1 &f) { return f.Picture1.widget(); }, {8, 8, 256, 256});
    row("Label5", [](const Form1 &f) { return f.Label5.widget(); }, {128, 352, 81, 17});
    row("Label4", [](const Form1 &f) { return f.Label4.widget(); }, {128, 328, 81, 17});
    row("Label3", [](const Form1 &f) { return f.Label3.widget(); }, {128, 304, 81, 17});
    row("Shape1", [](const Form1 &f) { return f.Shape1.widget(); }, {8, 328, 57, 41});
    row("Label2", [](const Form1 &f) { return f.Label2.widget(); }, {8, 304, 65, 25});
    row("Label1(1)", [](const Form1 &f) { return f.Label1[1].widget(); }, {272, 352, 121, 17});
    row("Label1(0)", [](const Form1 &f) { return f.Label1[0].widget(); }, {272, 328, 121, 17});
}

void TestStartup::placement()
{
    QFETCH(WidgetOf, widgetOf);
    QFETCH(QRect, pixels);
    QWidget *widget = widgetOf(*form);
    // The control must be a direct child of the window, so that its geometry is in window
    // coordinates, as the rows give it.
    QCOMPARE(widget->parentWidget(), form->form.widget());
    QCOMPARE(widget->geometry(), pixels);
}

void TestStartup::sliders_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("largeChange");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("vertical");

    // which indexes the bars array in sliders() in this same order, 0 to 8. Large changes are 32
    // for the colour sliders, 25 for power, gamma and Phong, 45 for the two angles and 18 for the
    // focal length.
    QTest::newRow("scrRGB(0)") << 0 << 0 << 255 << 32 << 255 << true;
    QTest::newRow("scrRGB(1)") << 1 << 0 << 255 << 32 << 255 << true;
    QTest::newRow("scrRGB(2)") << 2 << 0 << 255 << 32 << 255 << true;
    QTest::newRow("scrPhongCo") << 3 << 0 << 5000 << 25 << 100 << false;
    QTest::newRow("scrGamma") << 4 << 1 << 500 << 25 << 100 << false;
    QTest::newRow("scrIntensity") << 5 << 0 << 1000 << 25 << 100 << false;
    QTest::newRow("scrLongitude") << 6 << -180 << 180 << 45 << 0 << false;
    QTest::newRow("scrLatitude") << 7 << -180 << 180 << 45 << 0 << false;
    QTest::newRow("scrFocalLength") << 8 << 0 << 100 << 18 << 72 << false;
}

void TestStartup::sliders()
{
    QFETCH(int, which);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, largeChange);
    QFETCH(int, value);
    QFETCH(bool, vertical);

    const Controls::ScrollBar *bars[] = {&form->scrRGB[0], &form->scrRGB[1], &form->scrRGB[2],
                                         &form->scrPhongCo, &form->scrGamma, &form->scrIntensity,
                                         &form->scrLongitude, &form->scrLatitude, &form->scrFocalLength};
    const Controls::ScrollBar &bar = *bars[which];
    QCOMPARE(int(bar.Min()), min);
    QCOMPARE(int(bar.Max()), max);
    QCOMPARE(int(bar.SmallChange()), 1);
    QCOMPARE(int(bar.LargeChange()), largeChange);
    QCOMPARE(int(bar.Value()), value);
    // Orientation is judged from the shape: the colour sliders are 17 wide and 65 tall.
    QCOMPARE(bar.widget()->height() > bar.widget()->width(), vertical);
}

void TestStartup::captions_data()
{
    QTest::addColumn<CaptionOf>("captionOf");
    QTest::addColumn<QString>("expected");

    const auto row = [](const char *name, CaptionOf captionOf, const char *expected) {
        QTest::newRow(name) << captionOf << QString::fromUtf8(expected);
    };
    row("Label1(0)", [](const Form1 &f) { return f.Label1[0].Caption(); }, "Lighting Angle: N, 0'");
    row("Label1(1)", [](const Form1 &f) { return f.Label1[1].Caption(); }, "Shadow: Fully Visible");
    row("Label2", [](const Form1 &f) { return f.Label2.Caption(); }, "Light Color:");
    row("Label3", [](const Form1 &f) { return f.Label3.Caption(); }, "Power: 1.00");
    row("Label4", [](const Form1 &f) { return f.Label4.Caption(); }, "Gamma: 1.00");
    row("Label5", [](const Form1 &f) { return f.Label5.Caption(); }, "Phong: 1.00");
    row("optFocus(0)", [](const Form1 &f) { return f.optFocus[0].Caption(); }, "Lens Factor: 1.00000");
    row("optFocus(1)", [](const Form1 &f) { return f.optFocus[1].Caption(); }, "Focal Length: Infinite");
    row("Command1", [](const Form1 &f) { return f.Command1.Caption(); }, "load texture");
    row("Command2", [](const Form1 &f) { return f.Command2.Caption(); }, "save sphere");
    row("Command3", [](const Form1 &f) { return f.Command3.Caption(); }, "start rendering");
}

void TestStartup::captions()
{
    QFETCH(CaptionOf, captionOf);
    QFETCH(QString, expected);
    QCOMPARE(captionOf(*form), expected);
}

void TestStartup::windowLevelValues()
{
    // Before any handler runs, the lens factor is 1 and the light position is (0, 0, −1, 0).
    COMPARE_BITS(form->lensfactor, 1.0f);
    COMPARE_BITS(form->lightpos.x, 0.0f);
    COMPARE_BITS(form->lightpos.y, 0.0f);
    COMPARE_BITS(form->lightpos.z, -1.0f);
    COMPARE_BITS(form->lightpos.w, 0.0f);
}

void TestStartup::optionsAndColours()
{
    QVERIFY(!form->optFocus[0].Value());
    QVERIFY(form->optFocus[1].Value());
    // These stored colours are what the screen check below compares against. 0x00400000 appears as
    // qRgb(0, 0, 0x40), and 0x00404000 as qRgb(0, 0x40, 0x40).
    QCOMPARE(form->Shape1.FillColor(), 0x00FFFFFF);
    QVERIFY(form->Command1.Enabled());
    QVERIFY(form->Command2.Enabled());
    QVERIFY(form->Command3.Enabled());
    QCOMPARE(form->Picture1.BackColor(), 0x00400000);
    QCOMPARE(form->Picture2.BackColor(), 0x00404000);
}

void TestStartup::boxesShowTheirBackgrounds()
{
    // Point reads back the stored colour of every pixel in both 256 by 256 boxes while the window
    // is still hidden.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            QCOMPARE(form->Picture1.Point(float(x), float(y)), 0x00400000);
            QCOMPARE(form->Picture2.Point(float(x), float(y)), 0x00404000);
        }

    // What the screen shows: dark blue, dark teal and the white swatch
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(form->form.widget()));
    const QImage shown = form->form.widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The grab is in device pixels, so logical coordinates are scaled by the device pixel ratio.
    // At a ratio of 2, the point (8, 8) is read at (16, 16).
    const qreal scale = shown.devicePixelRatio();
    const auto at = [&](int x, int y) { return shown.pixel(int(x * scale), int(y * scale)); };
    // Reads the first and last pixel of each box: Picture1 covers 8..263 and Picture2 covers
    // 272..527 horizontally.
    QCOMPARE(at(8, 8), qRgb(0x00, 0x00, 0x40));
    QCOMPARE(at(263, 263), qRgb(0x00, 0x00, 0x40));
    QCOMPARE(at(272, 8), qRgb(0x00, 0x40, 0x40));
    QCOMPARE(at(527, 263), qRgb(0x00, 0x40, 0x40));
    // (36, 348) lies inside Shape1's 8..64 by 328..368 and shows the white fill, while its corner
    // (8, 328) shows black.
    QCOMPARE(at(36, 348), qRgb(0xFF, 0xFF, 0xFF));
    QCOMPARE(at(8, 328), qRgb(0x00, 0x00, 0x00));
}

void TestStartup::tabOrder()
{
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(form->form.widget()));
    // Tab indices 2 ... 19; picture boxes and labels take no focus
    const QWidget *expected[] = {
        form->Command1.widget(),     form->Command2.widget(),     form->Command3.widget(),
        form->optFocus[0].widget(),  form->scrFocalLength.widget(), form->optFocus[1].widget(),
        form->scrLatitude.widget(),  form->scrLongitude.widget(), form->scrRGB[1].widget(),
        form->scrRGB[2].widget(),    form->scrRGB[0].widget(),    form->scrIntensity.widget(),
        form->scrGamma.widget(),     form->scrPhongCo.widget(),
    };
    // Each control must be followed by the next in the list: fourteen stops, from Command1 through
    // scrPhongCo.
    for (std::size_t i = 1; i < std::size(expected); ++i)
        QCOMPARE(nextInChain(expected[i - 1]), expected[i]);
    // Of the two options, the selected one is the stop for Tab
    QCOMPARE(form->optFocus[0].widget()->focusPolicy(), Qt::ClickFocus);
    // optFocus[0] is still a stop in the chain above, but with ClickFocus only the initially
    // selected optFocus[1] takes Tab.
    QCOMPARE(form->optFocus[1].widget()->focusPolicy(), Qt::StrongFocus);
    QCOMPARE(form->Picture1.widget()->focusPolicy(), Qt::NoFocus);
    QCOMPARE(form->Picture2.widget()->focusPolicy(), Qt::NoFocus);
    QCOMPARE(form->Shape1.widget()->focusPolicy(), Qt::NoFocus);
}

void TestStartup::everyControlHasAName()
{
    // What a screen reader announces: the caption where there is one, else
    // the accessible name the window gives
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(form->form.widget()));
    // Without options, findChildren searches recursively, so widgets nested inside the controls
    // are visited too.
    const QList<QWidget *> controls = form->form.widget()->findChildren<QWidget *>();
    QSet<QString> names;
    int named = 0;
    for (QWidget *control : controls) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
        QVERIFY(accessible);
        const QString name = accessible->text(QAccessible::Name);
        // Any widget Tab can reach must be named; the others are counted only when they have a
        // name.
        if (control->focusPolicy() & Qt::TabFocus)
            QVERIFY2(!name.isEmpty(), control->metaObject()->className());
        if (!name.isEmpty()) {
            ++named;
            names.insert(name);
        }
    }
    // 23 visible controls (the file dialog is not one), each with its own name
    QVERIFY2(named >= 23, qPrintable(QString::number(named)));
    // Equal sizes mean that no two named widgets share a name.
    QCOMPARE(names.size(), named);
    // The boxes and the shape take no focus, yet each must still carry an accessible name of its
    // own.
    for (const QWidget *control : {form->Picture1.widget(), form->Picture2.widget(), form->Shape1.widget()})
        QVERIFY(!control->accessibleName().isEmpty());
}

void TestStartup::formLoadSetsOnlyTheWindowValues()
{
    // Values are changed first so that Form_Load visibly restores lensfactor, lightpos and the
    // lens caption, while Label4 keeps the text set here.
    form->lensfactor = 60.0f;
    form->lightpos = {0.5f, -0.25f, 2.0f, 0.0f};
    form->Label4.setCaption(QStringLiteral("untouched"));
    form->Form_Load();
    COMPARE_BITS(form->lensfactor, 1.0f);
    COMPARE_BITS(form->lightpos.x, 0.0f);
    COMPARE_BITS(form->lightpos.y, 0.0f);
    COMPARE_BITS(form->lightpos.z, -1.0f);
    COMPARE_BITS(form->lightpos.w, 0.0f);
    QCOMPARE(form->Label4.Caption(), QStringLiteral("untouched"));
    QCOMPARE(form->optFocus[0].Caption(), QStringLiteral("Lens Factor: 1.00000"));
}

void TestStartup::icon()
{
    const QString resource = QStringLiteral(":/icons/glomeron.png");
    // The icon is always built in: its absence is a fault, not a reason to skip
    QVERIFY2(QFile::exists(resource), "the window icon is not compiled in");
    // Decoded only once the first frame is on screen, so that it does not
    // hold the window back
    QWidget *window = form->form.widget();
    // Null before Show, so the icon is not set while the window is built.
    QVERIFY(window->windowIcon().isNull());
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // QTRY_VERIFY processes events and retries until the icon appears or its timeout runs out.
    QTRY_VERIFY(!window->windowIcon().isNull());
    const QIcon icon = window->windowIcon();
    // Compared premultiplied: a transparent pixel's colour does not survive
    const QImage expected = QImage(resource).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The icon is rendered at the resource image's own size, so the two images can be compared
    // pixel for pixel.
    const QImage shown = icon.pixmap(expected.size()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(shown, expected);
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
