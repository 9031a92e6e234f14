// A picture file dropped anywhere on the window becomes the texture, as
// "load texture" would make it, during a pass too; a file that is no picture
// is reported in a message box as "load texture" reports it; anything else
// is refused.
#include "pictures/reading.h"
#include "support/modaldriver.h"
#include "support/userinput.h"
#include "windowpass.h"

#include <QDir>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Records the widget's answer at each stage. When the enter event is refused, no drop is sent, so
// dropAccepted and action keep their defaults.
struct DropResult {
    bool enterAccepted = false;
    bool dropAccepted = false;
    Qt::DropAction action = Qt::IgnoreAction;
};

// Drags `data` onto the window at `point` and drops it there, delivered to
// the widget on top at that point as the window system delivers it.
DropResult dropAt(QWidget *window, QPoint point, const QMimeData &data, Qt::DropActions actions)
{
    // The point is converted into the target's coordinates, and the events are sent to that widget
    // directly; no drag-move events are sent between enter and drop.
    QWidget *target = widgetAt(window, point);
    const QPoint local = target->mapFrom(window, point);
    DropResult result;
    QDragEnterEvent enter(local, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    result.enterAccepted = enter.isAccepted();
    // As in a real drag, nothing is dropped on a widget that refused the enter event.
    if (!result.enterAccepted)
        return result;
    QDropEvent drop(QPointF(local), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    result.dropAccepted = drop.isAccepted();
    result.action = drop.dropAction();
    return result;
}

// Each path becomes a local-file URL. The caller owns the returned object; the tests wrap it in
// unique_ptr.
QMimeData *filesData(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data->setUrls(urls);
    return data;
}

} // namespace

class TestDrop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void aPictureDroppedAnywhereBecomesTheTexture_data();
    void aPictureDroppedAnywhereBecomesTheTexture();
    void aFileThatIsNoPictureIsReported();
    void otherDropsAreRefused_data();
    void otherDropsAreRefused();
    void aDropDuringAPassTakesEffectFromTheNextColumn();

private:
    // Written once in initTestCase and shared by every test; it stays valid because folder lives
    // as long as the test object.
    QString picturePath;
    // What the texture box holds once the picture is loaded.
    Pixels::Raster dropped{Pixels::TextureBackground};
    QTemporaryDir folder;
    std::unique_ptr<Form1> form;
};

// Saves the sample texture as a 32-bit BMP, then loads and composes it through the same reading
// functions the program uses, so dropped is exactly what the texture box should hold.
void TestDrop::initTestCase()
{
    QVERIFY(folder.isValid());
    picturePath = folder.filePath(QStringLiteral("dropped.bmp"));
    QVERIFY(sampleTexture().convertToFormat(QImage::Format_RGB32).save(picturePath, "BMP"));
    const QImage loaded = Pictures::loadPicture(picturePath).picture;
    QVERIFY(!loaded.isNull());
    dropped = Pictures::composeTexture(loaded, Pixels::TextureBackground);
    // If the picture did not change the box, every later check would pass even when a drop had no
    // effect.
    QVERIFY(!(dropped == Pixels::Raster(Pixels::TextureBackground)));
}

void TestDrop::init()
{
    form = std::make_unique<Form1>();
    showAndSettle(*form);
}

void TestDrop::cleanup()
{
    form.reset();
}

void TestDrop::aPictureDroppedAnywhereBecomesTheTexture_data()
{
    // The points are in window coordinates, each chosen to fall on a different kind of control.
    // The actions are stored as an int and turned back into Qt::DropActions when used.
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("actions");

    QTest::newRow("on the texture box") << QPoint(400, 130) << int(Qt::CopyAction);
    QTest::newRow("on the image box") << QPoint(130, 130) << int(Qt::CopyAction);
    QTest::newRow("on a slider") << QPoint(460, 336) << int(Qt::CopyAction);
    QTest::newRow("on a button") << QPoint(136, 284) << int(Qt::CopyAction);
    QTest::newRow("on a caption") << QPoint(150, 312) << int(Qt::CopyAction);
    QTest::newRow("between controls") << QPoint(2, 2) << int(Qt::CopyAction);
    // A file manager offers to move as well; the file is only ever copied
    QTest::newRow("copy or move offered") << QPoint(400, 130) << int(Qt::CopyAction | Qt::MoveAction);
}

void TestDrop::aPictureDroppedAnywhereBecomesTheTexture()
{
    QFETCH(QPoint, point);
    QFETCH(int, actions);

    const std::unique_ptr<QMimeData> data(filesData({picturePath}));
    const DropResult result = dropAt(form->form.widget(), point, *data, Qt::DropActions(actions));
    QVERIFY(result.enterAccepted);
    QVERIFY(result.dropAccepted);
    QCOMPARE(result.action, Qt::CopyAction);
    // The check is retried because the texture may be loaded after the drop event returns. The
    // final line checks that the dropped file still exists, since it was only copied.
    QTRY_VERIFY(form->Picture2.image() == dropped);
    QVERIFY(QFileInfo::exists(picturePath));
}

// The file has a picture's suffix but holds text. The driver records the message box's text,
// checks that its parent is the window, and presses Ok; it is started before the drop because the
// box opens while the drop is being handled or after it.
void TestDrop::aFileThatIsNoPictureIsReported()
{
    const QString path = folder.filePath(QStringLiteral("notes.bmp"));
    QFile notes(path);
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("This is not a picture.\n");
    notes.close();
    QString said;
    ModalDriver driver;
    driver.onMessageBox([&](QWidget *modal) {
        said = static_cast<QMessageBox *>(modal)->text();
        QCOMPARE(modal->parentWidget(), form->form.widget());
        ModalDriver::press(modal, QMessageBox::Ok);
    });
    driver.start();
    const std::unique_ptr<QMimeData> data(filesData({path}));
    QVERIFY(dropAt(form->form.widget(), QPoint(400, 130), *data, Qt::CopyAction).dropAccepted);
    QTRY_VERIFY2(driver.finished(), qPrintable(driver.failure()));
    QVERIFY2(said.startsWith(QStringLiteral("Could not load \u201C") + path), qPrintable(said));
    // A failed load leaves the texture box on its background.
    QVERIFY(form->Picture2.image() == Pixels::Raster(Pixels::TextureBackground));
}

void TestDrop::otherDropsAreRefused_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<int>("actions");

    // This file need not exist; these rows are refused for their shape, not for their content.
    const QUrl picture = QUrl::fromLocalFile(QDir(QDir::tempPath()).filePath(QStringLiteral("x.bmp")));
    QTest::newRow("two files") << QList<QUrl>{picture, picture} << int(Qt::CopyAction);
    QTest::newRow("a folder") << QList<QUrl>{QUrl::fromLocalFile(QDir::tempPath())} << int(Qt::CopyAction);
    QTest::newRow("a web address") << QList<QUrl>{QUrl(QStringLiteral("https://example.org/earth.bmp"))}
                                   << int(Qt::CopyAction);
    QTest::newRow("no file at all") << QList<QUrl>{} << int(Qt::CopyAction);
    // Taking it would have the source delete the file
    QTest::newRow("move only") << QList<QUrl>{picture} << int(Qt::MoveAction);
}

// The events are built by hand rather than through dropAt, because dropAt stops after a refused
// enter event; here the drop is sent anyway, to check that it is refused too. The row with no URLs
// carries plain text instead.
void TestDrop::otherDropsAreRefused()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(int, actions);

    QMimeData data;
    if (urls.isEmpty())
        data.setText(QStringLiteral("earth.bmp"));
    else
        data.setUrls(urls);
    QWidget *window = form->form.widget();
    QWidget *target = widgetAt(window, QPoint(400, 130));
    QDragEnterEvent enter(target->mapFrom(window, QPoint(400, 130)), Qt::DropActions(actions), &data,
                          Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QVERIFY(!enter.isAccepted());
    // Dropped all the same, it changes nothing
    QDropEvent drop(QPointF(target->mapFrom(window, QPoint(400, 130))), Qt::DropActions(actions), &data,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QVERIFY(!drop.isAccepted());
    // The short wait lets any queued work run before checking that the texture is unchanged.
    QTest::qWait(20);
    QVERIFY(form->Picture2.image() == Pixels::Raster(Pixels::TextureBackground));
}

void TestDrop::aDropDuringAPassTakesEffectFromTheNextColumn()
{
    const std::unique_ptr<QMimeData> data(filesData({picturePath}));
    // The drop is made when the pass reaches column 90; drawnAtAction records how many columns
    // were drawn when it ran.
    AtColumn trigger(*form, 90, [&] {
        const DropResult result = dropAt(form->form.widget(), QPoint(400, 130), *data, Qt::CopyAction);
        QVERIFY(result.dropAccepted);
    });
    clickStartRendering(*form);
    QVERIFY(trigger.drawnAtAction > 0);
    QVERIFY(form->Picture2.image() == dropped);

    // The columns drawn before the drop was handled show the old texture,
    // every column after it the new one: the same pass, headless, with the
    // texture changed between the same two columns
    QString difference = QStringLiteral("no split matched");
    // The pass is replayed headless, changing the texture at the recorded column and then at the
    // one after it, because the drop may be handled on either side of the column in progress. For
    // example, drawnAtAction 90 tries splits 90 and 91. The loop stops at the first exact match,
    // when difference becomes empty.
    for (int split = trigger.drawnAtAction; split <= trigger.drawnAtAction + 1 && !difference.isEmpty(); ++split) {
        Render::HeadlessHost host;
        host.onYield = [&](int finished) {
            if (finished == split)
                host.textureBox = dropped;
        };
        Render::Context context;
        Render::renderPass(Render::Settings(), host, context);
        difference = firstDifference(form->Picture1.image(), host.imageBox);
    }
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

QTEST_MAIN(TestDrop)
#include "tst_drop.moc"
