// glomeron started with a picture: the window shows, with the picture as
// its texture; a picture that cannot be loaded leaves the window as usual.
#include "app/startup.h"
#include "pictures/reading.h"
#include "pictures/texture.h"
#include "support/stderrcapture.h"
#include "window/form1.h"

#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Answers any message box that shows, and notes its text.
class MessageWatcher : public QObject
{
public:
    MessageWatcher()
    {
        timer.setInterval(10);
        connect(&timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            texts.append(box->text());
            box->done(QMessageBox::Ok);
        });
        timer.start();
    }

    QStringList texts;

private:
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
}

void TestStartWindow::startsWithThePicture_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<bool>("loads");

    QTest::newRow("none") << QString() << false;
    QTest::newRow("a picture") << QStringLiteral("earth.png") << true;
    QTest::newRow("a missing file") << QStringLiteral("missing.bmp") << false;
    QTest::newRow("not a picture") << QStringLiteral("notes.bmp") << false;
}

void TestStartWindow::startsWithThePicture()
{
    QFETCH(QString, picture);
    QFETCH(bool, loads);

    const QString path = picture.isEmpty() ? QString() : folder.filePath(picture);
    Form1 window;
    MessageWatcher messages;
    StderrCapture errors;
    App::startWindow(window, path);
    const QString written = errors.text();

    QVERIFY(window.form.widget()->isVisible());
    Pixels::Raster expected(Pixels::TextureBackground);
    if (loads)
        expected = Pictures::composeTexture(Pictures::loadPicture(path).picture, Pixels::TextureBackground);
    QVERIFY(window.Picture2.image() == expected);
    if (loads || path.isEmpty()) {
        QCOMPARE(written, QString());
        QVERIFY(messages.texts.isEmpty());
        return;
    }
    // Named, on standard error and in any message shown
    QVERIFY2(written.contains(path), qPrintable(written));
    for (const QString &text : std::as_const(messages.texts))
        QVERIFY2(text.contains(path), qPrintable(text));
}

QTEST_MAIN(TestStartWindow)
#include "tst_startwindow.moc"
