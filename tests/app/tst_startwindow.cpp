// glomeron started with a picture: the window shows, with the picture as
// its texture; a picture that cannot be loaded leaves the window as usual
// and is named on standard error and in one message box, shown over the
// window once the window is on screen.
#include "app/startup.h"
#include "pictures/reading.h"
#include "pictures/texture.h"
#include "support/stderrcapture.h"
#include "window/form1.h"

#include <QBuffer>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

// Answers any message box that shows, and notes its text, the window it
// was shown over and whether that window was on screen and painted then.
class MessageWatcher : public QObject
{
public:
    explicit MessageWatcher(QWidget *window)
    {
        window->installEventFilter(this);
        timer.setInterval(10);
        connect(&timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            texts.append(box->text());
            QWidget *over = box->parentWidget() ? box->parentWidget()->window() : nullptr;
            overWindows.append(over);
            overShown.append(over && over->windowHandle() && over->windowHandle()->isExposed() && painted);
            box->done(QMessageBox::Ok);
        });
        timer.start();
    }

    QStringList texts;
    QList<QWidget *> overWindows;
    QList<bool> overShown;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        painted = painted || event->type() == QEvent::Paint;
        return false;
    }

private:
    bool painted = false;
    QTimer timer;
};

} // namespace

class TestStartWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startsWithThePicture_data();
    void startsWithThePicture();

private:
    QTemporaryDir folder;
};

void TestStartWindow::initTestCase()
{
    QVERIFY(folder.isValid());
    QImage picture(300, 120, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, y * 2, 255 - x % 256));
    QVERIFY(picture.save(folder.filePath(QStringLiteral("earth.png")), "PNG"));
    QFile notAPicture(folder.filePath(QStringLiteral("notes.bmp")));
    QVERIFY(notAPicture.open(QIODevice::WriteOnly));
    notAPicture.write("not a picture at all");
    notAPicture.close();
    QFile fakePng(folder.filePath(QStringLiteral("fake.png")));
    QVERIFY(fakePng.open(QIODevice::WriteOnly));
    fakePng.write("\x89PNG\r\n\x1a\n and then nothing a PNG holds");
    fakePng.close();
    QBuffer bitmap;
    bitmap.open(QIODevice::WriteOnly);
    QVERIFY(picture.save(&bitmap, "BMP"));
    QFile truncated(folder.filePath(QStringLiteral("truncated.bmp")));
    QVERIFY(truncated.open(QIODevice::WriteOnly));
    truncated.write(bitmap.data().left(bitmap.data().size() / 2));
    truncated.close();
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("pictures.bmp")));
}

void TestStartWindow::startsWithThePicture_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<bool>("loads");

    QTest::newRow("none") << QString() << false;
    QTest::newRow("a picture") << QStringLiteral("earth.png") << true;
    QTest::newRow("a missing file") << QStringLiteral("missing.bmp") << false;
    QTest::newRow("a missing file with an umlaut and a blank") << QStringLiteral("missing \u00fc.bmp") << false;
    QTest::newRow("not a picture") << QStringLiteral("notes.bmp") << false;
    QTest::newRow("a fake PNG") << QStringLiteral("fake.png") << false;
    QTest::newRow("a truncated bitmap") << QStringLiteral("truncated.bmp") << false;
    QTest::newRow("a folder") << QStringLiteral("pictures.bmp") << false;
}

void TestStartWindow::startsWithThePicture()
{
    QFETCH(QString, picture);
    QFETCH(bool, loads);

    const QString path = picture.isEmpty() ? QString() : folder.filePath(picture);
    Form1 window;
    MessageWatcher messages(window.form.widget());
    StderrCapture errors;
    App::startWindow(window, path);
    const QString written = errors.text();

    QVERIFY(window.form.widget()->isVisible());
    Pixels::Raster expected(Pixels::TextureBackground);
    if (loads)
        expected = Pictures::composeTexture(Pictures::loadPicture(path).picture, Pixels::TextureBackground);
    QVERIFY(window.Picture2.image() == expected);
    if (loads || path.isEmpty()) {
        QTest::qWait(100);
        QCOMPARE(written, QString());
        QVERIFY(messages.texts.isEmpty());
        return;
    }
    // Named on standard error at once, and in one message box over the
    // window once the window is on screen: not before the start returns
    QVERIFY2(written.contains(path), qPrintable(written));
    QVERIFY(messages.texts.isEmpty());
    QTRY_COMPARE(messages.texts.size(), 1);
    QVERIFY2(messages.texts[0].contains(path), qPrintable(messages.texts[0]));
    QCOMPARE(messages.overWindows[0], window.form.widget());
    QVERIFY(messages.overShown[0]);
    QTest::qWait(100);
    QCOMPARE(messages.texts.size(), 1);
    QVERIFY(window.form.widget()->isVisible());
}

QTEST_MAIN(TestStartWindow)
#include "tst_startwindow.moc"
