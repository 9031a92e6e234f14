/*
 * Tests the texture-loading command against real files in a temporary folder. Each case builds a
 * fresh Window, tells a ModalDriver how to answer the file dialog and any message box that
 * Files::openTexture opens, and captures standard error. It then calls the blocking command and
 * checks four things: that the driver finished, what reached standard error, the dialog's FileName
 * and CancelError, and the pixels in window.picture2. init() replaces the folder before every test
 * function, so each case starts with an empty folder.
 */
#include "files/filecommands.h"
#include "filefixture.h"
#include "support/giffile.h"
#include "support/modaldriver.h"
#include "support/stderrcapture.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestLoadTexture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cancelLoad();
    void loadTexture_data();
    void loadTexture();
    void badTextureLeavesTheBoxAlone_data();
    void badTextureLeavesTheBoxAlone();
    void folderIsNoTexture();

private:
    // Joins a name onto the current case's temporary folder, so it needs init() to have run first;
    // before that, folder is null.
    QString path(const QString &name) const { return QDir(folder->path()).filePath(name); }

    // Reassigned in init(), which destroys the previous QTemporaryDir and, with its default
    // auto-removal, the previous case's files.
    std::unique_ptr<QTemporaryDir> folder;
};

void TestLoadTexture::initTestCase()
{
    // Qt's own dialog is a QFileDialog widget, which the handlers below cast to, read filters from
    // and type names into.
    Controls::FileDialog::setForceQtDialog(true);
}

void TestLoadTexture::init()
{
    folder = std::make_unique<QTemporaryDir>();
    // A folder that could not be made fails the test function before it runs.
    QVERIFY(folder->isValid());
}

void TestLoadTexture::cancelLoad()
{
    Window window;
    // Snapshot so the last check can prove that cancelling leaves the box untouched.
    const Pixels::Raster before = window.picture2.image();
    // A preset name that cancelling must leave as it was.
    window.cdlg.FileName = path("kept.bmp");
    QStringList filters;
    ModalDriver driver;
    // The handler only records the offered filters, then cancels without choosing a file.
    driver.onFileDialog([&](QWidget *modal) {
        filters = qobject_cast<QFileDialog *>(modal)->nameFilters();
        ModalDriver::cancel(modal);
    });
    StderrCapture errors;
    driver.start();
    Files::openTexture(window.cdlg, window.picture2);

    QVERIFY2(driver.finished(), qPrintable(driver.failure()));
    QCOMPARE(errors.text(), QString());
    // Only bitmaps are offered, yet the PNG row below loads by a typed name, which gets past the
    // filter.
    QCOMPARE(filters, QStringList{"bitmaps (*.bmp)"});
    QVERIFY(window.cdlg.CancelError);
    QCOMPARE(window.cdlg.FileName, path("kept.bmp"));
    QCOMPARE(window.picture2.image(), before);
}

void TestLoadTexture::loadTexture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QByteArray>("format");

    // The box is 256 by 256, as the corner check at (255, 255) in loadTexture shows: smaller
    // pictures leave background, larger ones are cut.
    QTest::newRow("small bitmap") << "small.bmp" << pattern(5, 3, 1) << QByteArray("BMP");
    QTest::newRow("exactly the box") << "full.bmp" << pattern(256, 256, 2) << QByteArray("BMP");
    QTest::newRow("larger, cut at the box") << "large.bmp" << pattern(300, 270, 3) << QByteArray("BMP");
    QTest::newRow("PNG typed by hand") << "texture.png" << pattern(40, 70, 4) << QByteArray("PNG");
    QTest::newRow("blanks and umlauts in the path") << "grüne Äpfel und Öl.bmp" << pattern(9, 9, 5)
                                                    << QByteArray("BMP");
}

void TestLoadTexture::loadTexture()
{
    QFETCH(QString, name);
    QFETCH(QImage, picture);
    QFETCH(QByteArray, format);

    // The format is passed explicitly, so the file holds that format whatever its extension says.
    QVERIFY(picture.save(path(name), format.constData()));
    Window window;
    ModalDriver driver;
    driver.onFileDialog([&](QWidget *modal) { ModalDriver::typeFileName(modal, path(name)); });
    StderrCapture errors;
    driver.start();
    Files::openTexture(window.cdlg, window.picture2);

    QVERIFY2(driver.finished(), qPrintable(driver.failure()));
    QCOMPARE(errors.text(), QString());
    QCOMPARE(window.cdlg.FileName, path(name));
    QCOMPARE(window.picture2.image(), shown(picture, TextureBackground));
    // The top-left corner always comes from the source picture.
    QCOMPARE(window.picture2.Point(0.0f, 0.0f), Pictures::colorLongFromRgb(picture.pixel(0, 0)));
    // Example: for 5 by 3, the point (255, 255) is outside the picture and shows
    // TextureBackground; for 300 by 270 it is pixel (255, 255) of the source.
    QCOMPARE(window.picture2.Point(255.0f, 255.0f),
             picture.width() >= 256 && picture.height() >= 256 ? Pictures::colorLongFromRgb(picture.pixel(255, 255))
                                                              : TextureBackground);
}

void TestLoadTexture::badTextureLeavesTheBoxAlone_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // null: no file at all
    QTest::addColumn<QString>("reason");   // what the message box must say

    const QByteArray good = bitmapBytes(pattern(16, 16, 6));
    const QByteArray gif = gifBytes(pattern(40, 30, 8));
    // The JPEG is encoded into memory through a QBuffer, so that half of it can be cut off.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    pattern(40, 30, 9).save(&buffer, "JPEG");
    QTest::newRow("missing") << "missing.bmp" << QByteArray() << "no such file";
    QTest::newRow("empty") << "empty.bmp" << QByteArray("") << "the file is empty";
    QTest::newRow("truncated bitmap") << "truncated.bmp" << good.left(good.size() / 2) << "cut short";
    QTest::newRow("half a GIF") << "half.gif" << gif.left(gif.size() / 2) << "the GIF is cut short";
    QTest::newRow("half a JPEG") << "half.jpg" << jpeg.left(jpeg.size() / 2) << "the JPEG is cut short";
    // Only a header that claims 60000 by 60000 pixels, with no pixel data after it.
    QTest::newRow("header of 60000 x 60000") << "huge.bmp" << bitmapHeader(60000, 60000) << "cut short";
    QTest::newRow("text named .bmp") << "notes.bmp" << QByteArray("This is not a picture.\n")
                                     << "not a picture in a format this program reads";
    QTest::newRow("only the magic") << "magic.bmp" << QByteArray("BM") << "cut short";
    QTest::newRow("umlauts and blanks, not a picture") << "Bäume im Wind.bmp" << QByteArray("plain text")
                                                       << "not a picture";
    // The name holds %1 and %2, which must reach the box and the line unchanged.
    QTest::newRow("percent signs in the name") << "50%1 off %2.bmp" << QByteArray("plain text") << "not a picture";
    // No bytes are given; the body builds this file as a link instead.
    QTest::newRow("a loop of links") << "loop.bmp" << QByteArray() << "too many levels of symbolic links";
    QTest::newRow("a line break in the name") << "two\nlines.bmp" << QByteArray("plain text") << "not a picture";
}

void TestLoadTexture::badTextureLeavesTheBoxAlone()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);

    if (!bytes.isNull())
        QVERIFY(writeAll(path(name), bytes));
    // Two links that point at each other, loop.bmp to loop2.bmp and back, so resolving either one
    // never ends.
    if (name == "loop.bmp") {
        QVERIFY(QFile::link(path("loop2.bmp"), path(name)));
        QVERIFY(QFile::link(path(name), path("loop2.bmp")));
    }
    Window window;
    const QImage texture = pattern(20, 10, 7);
    QVERIFY(texture.save(path("texture.bmp"), "BMP"));
    // Loads a known texture first, so a failed load has something visible to destroy.
    QVERIFY(Files::loadTexture(path("texture.bmp"), window.picture2));
    const Pixels::Raster before = window.picture2.image();
    QCOMPARE(before, shown(texture, TextureBackground));

    QList<FailureBox> boxes;
    ModalDriver driver;
    // The dialog handler comes first and the box recorder second, in the order they are expected
    // to appear.
    driver.onFileDialog([&](QWidget *modal) { ModalDriver::typeFileName(modal, path(name)); })
        .onMessageBox(recordFailureBox(boxes));
    StderrCapture errors;
    driver.start();
    Files::openTexture(window.cdlg, window.picture2);

    // A name's line break is shown escaped, in the box and on standard error
    QVERIFY2(driver.finished(), qPrintable(driver.failure()));
    // Only line breaks are escaped; for "two\nlines.bmp" the shown path ends in the two characters
    // backslash and n.
    const QString shownPath = QString(path(name)).replace(QLatin1Char('\n'), QLatin1String("\\n"));
    verifyFailureBox(boxes, QStringLiteral("load"), shownPath, reason);
    verifyOneFailureLine(errors.text(), "load the texture from", shownPath);
    QCOMPARE(window.picture2.image(), before);
    // The chosen name is kept in FileName even though loading it failed.
    QCOMPARE(window.cdlg.FileName, path(name));
}

void TestLoadTexture::folderIsNoTexture()
{
    // The dialog opens a folder instead of returning it, so this one is
    // handed to the load step directly.
    QVERIFY(QDir(folder->path()).mkdir("pictures.bmp"));
    Window window;
    const Pixels::Raster before = window.picture2.image();
    StderrCapture errors;
    // Called directly with the folder's path, bypassing the dialog.
    QVERIFY(!Files::loadTexture(path("pictures.bmp"), window.picture2));
    verifyOneFailureLine(errors.text(), "load the texture from", path("pictures.bmp"));
    QCOMPARE(window.picture2.image(), before);
}


QTEST_MAIN(TestLoadTexture)
#include "tst_loadtexture.moc"
