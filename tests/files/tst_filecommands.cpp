/*
 * End-to-end tests of Files::Command1_Click, which loads a texture into picture2, and
 * Files::Command2_Click, which saves picture1's image, each run on a fresh Window. ModalDriver
 * answers the file dialog and any message boxes with the steps each test gives it, StderrCapture
 * collects standard error, and init gives every test a new empty temporary folder. A load must
 * draw the picture at the box's top-left over its background; on failure it must leave the box as
 * it was and write one error line. A save must write a 24-bit bitmap of a fixed size and ask
 * before replacing a file. On failure it must change no file or folder.
 */
#include "files/filecommands.h"
#include "platform/filedialog.h"
#include "platform/form.h"
#include "platform/picturebox.h"
#include "platform/pictures.h"
#include "modaldriver.h"
#include "stderrcapture.h"

#include <QDir>
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// The backgrounds the two boxes are created with, which they show wherever nothing has been drawn.
constexpr std::int32_t ImageBackground = 0x00400000;
constexpr std::int32_t TextureBackground = 0x00404000;
// 54 + 256 × 768 = 196662: each row holds 256 pixels of 3 bytes, already a multiple of 4, so rows
// need no padding.
constexpr qsizetype BitmapBytes = 196662; // 54 bytes of headers, 256 rows of 768

// The two picture boxes and the dialog, as the window holds them.
struct Window {
    Platform::Form form{QStringLiteral("files"), 9000, 4500};
    Platform::PictureBox picture2{form, {120, 120, 3840, 3840}, TextureBackground};
    Platform::PictureBox picture1{form, {4200, 120, 3840, 3840}, ImageBackground};
    Platform::FileDialog cdlg{form.widget()};

    Window() { form.Show(); }
};

// A file that cannot be opened reads as an empty array, so a missing file and an empty one compare
// equal here.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the file opened and every byte was written; opening for writing truncates an
// existing file first.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A small picture with a different colour in every pixel.
QImage pattern(int width, int height, int seed)
{
    // With seed 1, pixel (0, 0) is qRgb(1, 1, 3) and pixel (1, 0) is qRgb(38, 1, 3); other seeds
    // shift every channel, so two patterns differ.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 37 + seed) % 256, (y * 59 + seed) % 256, (x * y + 3 * seed) % 256));
    }
    return image;
}

// A 24-bit bitmap header claiming the given size, with no pixel data.
QByteArray bitmapHeader(qint32 width, qint32 height)
{
    // Standard layout: a 14-byte file header, then a 40-byte info header. Offsets 2 and 10 give
    // the file size and the pixel offset, both 54; offsets 18 and 22 give the size, 26 one plane
    // and 28 the bit depth. For 60000 x 60000 the header claims about 10.8 GB of pixels.
    QByteArray bytes(54, '\0');
    auto put32 = [&bytes](int offset, quint32 value) {
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = char((value >> (8 * i)) & 0xFF);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, quint32(width));
    put32(22, quint32(height));
    bytes[26] = 1;
    bytes[28] = 24;
    return bytes;
}

QByteArray bitmapBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// What a picture box of 256 x 256 shows of `picture` over `background`, for
// opaque pictures.
QImage shown(const QImage &picture, std::int32_t background)
{
    // Fills the whole box with the background, then copies at most 256 x 256 pixels from the
    // top-left with alpha forced opaque; a 300 x 270 picture loses its last 44 columns and 14
    // rows.
    QImage expected(256, 256, QImage::Format_RGB32);
    expected.fill(Platform::rgbFromColorLong(background));
    for (int y = 0; y < std::min(picture.height(), 256); ++y) {
        for (int x = 0; x < std::min(picture.width(), 256); ++x)
            expected.setPixel(x, y, picture.pixel(x, y) | 0xFF000000u);
    }
    return expected;
}

// Reads a file that must be a 256 x 256 bitmap, whatever its name says.
QImage readBitmap(const QString &path)
{
    // The BMP format is forced and content sniffing is turned off, so files named .jpg, .gif or
    // without an extension are still read as bitmaps, and a file that is not a bitmap gives a null
    // image.
    QImageReader reader(path, "BMP");
    reader.setDecideFormatFromContent(false);
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

// One line naming the action and the file, with a reason after it.
void verifyOneFailureLine(const QString &text, const QString &action, const QString &path)
{
    QCOMPARE(text.count(QLatin1Char('\n')), 1);
    QVERIFY2(text.endsWith(QLatin1Char('\n')), qPrintable(text));
    const QString prefix = QStringLiteral("glomeron: cannot %1 \"%2\": ").arg(action, path);
    QVERIFY2(text.startsWith(prefix), qPrintable(text));
    // Longer than the prefix plus the newline, so the reason is not empty.
    QVERIFY2(text.size() > prefix.size() + 1, qPrintable(text));
}

} // namespace

class TestFileCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cancelLoad();
    void cancelSave();
    void loadTexture_data();
    void loadTexture();
    void badTextureLeavesTheBoxAlone_data();
    void badTextureLeavesTheBoxAlone();
    void folderIsNoTexture();
    void saveNewFile_data();
    void saveNewFile();
    void overwrite_data();
    void overwrite();
    void failedSaveChangesNothing_data();
    void failedSaveChangesNothing();

private:
    // Paths inside the folder of the test now running.
    QString path(const QString &name) const { return QDir(folder->path()).filePath(name); }

    // Held by pointer so init can replace it; destroying the old QTemporaryDir removes it with its
    // contents.
    std::unique_ptr<QTemporaryDir> folder;
};

void TestFileCommands::initTestCase()
{
    Platform::FileDialog::setForceQtDialog(true);
}

void TestFileCommands::init()
{
    // Qt calls init before every test function and every data row, so no row sees the files of
    // another.
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
}

void TestFileCommands::cancelLoad()
{
    Window window;
    const QImage before = window.picture2.image();
    // Set beforehand, to show that cancelling keeps the dialog's FileName.
    window.cdlg.FileName = path("kept.bmp");
    QStringList filters;
    ModalDriver driver;
    driver.onFileDialog([&](QWidget *modal) {
        filters = qobject_cast<QFileDialog *>(modal)->nameFilters();
        ModalDriver::cancel(modal);
    });
    StderrCapture errors;
    driver.start();
    Files::Command1_Click(window.cdlg, window.picture2);

    QVERIFY2(driver.finished(), qPrintable(driver.failure()));
    QCOMPARE(errors.text(), QString());
    QCOMPARE(filters, QStringList{"bitmaps (*.bmp)"});
    QVERIFY(window.cdlg.CancelError);
    QCOMPARE(window.cdlg.FileName, path("kept.bmp"));
    QCOMPARE(window.picture2.image(), before);
}

void TestFileCommands::cancelSave()
{
    Window window;
    QStringList filters;
    ModalDriver driver;
    driver.onFileDialog([&](QWidget *modal) {
        filters = qobject_cast<QFileDialog *>(modal)->nameFilters();
        // A name typed and then cancelled must not lead to a save: the folder has to stay empty.
        modal->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path("typed.bmp"));
        ModalDriver::cancel(modal);
    });
    StderrCapture errors;
    driver.start();
    Files::Command2_Click(window.cdlg, window.picture1, window.form.widget());

    QVERIFY2(driver.finished(), qPrintable(driver.failure()));
    QCOMPARE(errors.text(), QString());
    // The save dialog offers three extensions, yet saveNewFile shows that each name gets a bitmap.
    QCOMPARE(filters, QStringList{"bitmaps (*.bmp *.gif *.jpg)"});
    QVERIFY(window.cdlg.CancelError);
    QVERIFY(QDir(folder->path()).isEmpty());
}

void TestFileCommands::loadTexture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QByteArray>("format");

    QTest::newRow("small bitmap") << "small.bmp" << pattern(5, 3, 1) << QByteArray("BMP");
    QTest::newRow("exactly the box") << "full.bmp" << pattern(256, 256, 2) << QByteArray("BMP");
    QTest::newRow("larger, cut at the box") << "large.bmp" << pattern(300, 270, 3) << QByteArray("BMP");
    // The load filter lists only bitmaps, but a name typed by hand is loaded even when the file is
    // a PNG.
    QTest::newRow("PNG typed by hand") << "texture.png" << pattern(40, 70, 4) << QByteArray("PNG");
    QTest::newRow("blanks and umlauts in the path") << "grüne Äpfel und Öl.bmp" << pattern(9, 9, 5)
                                                    << QByteArray("BMP");
}

void TestFileCommands::loadTexture()
{
    QFETCH(QString, name);
    QFETCH(QImage, picture);
    QFETCH(QByteArray, format);

    QVERIFY(picture.save(path(name), format.constData()));
    Window window;
    ModalDriver driver;
    driver.onFileDialog([&](QWidget *modal) { ModalDriver::typeFileName(modal, path(name)); });
    StderrCapture errors;
    driver.start();
    Files::Command1_Click(window.cdlg, window.picture2);

    QVERIFY2(driver.finished(), qPrintable(driver.failure()));
    QCOMPARE(errors.text(), QString());
    QCOMPARE(window.cdlg.FileName, path(name));
    QCOMPARE(window.picture2.image(), shown(picture, TextureBackground));
    // Point reads single pixels. (255, 255) holds the picture's own pixel only when the picture
    // covers the whole box, as for 256 x 256 or 300 x 270; for 5 x 3 it holds the background.
    QCOMPARE(window.picture2.Point(0.0f, 0.0f), Platform::colorLongFromRgb(picture.pixel(0, 0)));
    QCOMPARE(window.picture2.Point(255.0f, 255.0f),
             picture.width() >= 256 && picture.height() >= 256 ? Platform::colorLongFromRgb(picture.pixel(255, 255))
                                                              : TextureBackground);
}

void TestFileCommands::badTextureLeavesTheBoxAlone_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // null: no file at all

    const QByteArray good = bitmapBytes(pattern(16, 16, 6));
    QTest::newRow("missing") << "missing.bmp" << QByteArray();
    QTest::newRow("empty") << "empty.bmp" << QByteArray("");
    QTest::newRow("truncated bitmap") << "truncated.bmp" << good.left(good.size() / 2);
    QTest::newRow("header of 60000 x 60000") << "huge.bmp" << bitmapHeader(60000, 60000);
    QTest::newRow("text named .bmp") << "notes.bmp" << QByteArray("This is not a picture.\n");
    QTest::newRow("only the magic") << "magic.bmp" << QByteArray("BM");
    QTest::newRow("umlauts and blanks, not a picture") << "Bäume im Wind.bmp" << QByteArray("plain text");
}

void TestFileCommands::badTextureLeavesTheBoxAlone()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);

    // QByteArray("") is not null, so the empty row still writes a file of zero bytes.
    if (!bytes.isNull())
        QVERIFY(writeAll(path(name), bytes));
    Window window;
    const QImage texture = pattern(20, 10, 7);
    QVERIFY(texture.save(path("texture.bmp"), "BMP"));
    // A known texture is loaded directly first, so after the bad load an unchanged box can be told
    // apart from one never loaded.
    QVERIFY(Files::loadTexture(path("texture.bmp"), window.picture2));
    const QImage before = window.picture2.image();
    QCOMPARE(before, shown(texture, TextureBackground));

    ModalDriver driver;
    driver.onFileDialog([&](QWidget *modal) { ModalDriver::typeFileName(modal, path(name)); });
    StderrCapture errors;
    driver.start();
    Files::Command1_Click(window.cdlg, window.picture2);

    QVERIFY2(driver.finished(), qPrintable(driver.failure()));
    verifyOneFailureLine(errors.text(), "load the texture from", path(name));
    QCOMPARE(window.picture2.image(), before);
    // The typed name stays in FileName even though loading from it failed.
    QCOMPARE(window.cdlg.FileName, path(name));
}

void TestFileCommands::folderIsNoTexture()
{
    // The dialog opens a folder instead of returning it, so this one is
    // handed to the load step directly.
    QVERIFY(QDir(folder->path()).mkdir("pictures.bmp"));
    Window window;
    const QImage before = window.picture2.image();
    StderrCapture errors;
    // loadTexture also reports the failure by returning false, besides the error line.
    QVERIFY(!Files::loadTexture(path("pictures.bmp"), window.picture2));
    verifyOneFailureLine(errors.text(), "load the texture from", path("pictures.bmp"));
    QCOMPARE(window.picture2.image(), before);
}

void TestFileCommands::saveNewFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("drawn");

    QTest::newRow("before any render") << "sphere.bmp" << false;
    QTest::newRow("drawn pixels") << "drawn.bmp" << true;
    QTest::newRow("named .jpg") << "sphere.jpg" << true;
    QTest::newRow("named .gif") << "sphere.gif" << true;
    QTest::newRow("no extension") << "sphere" << true;
    QTest::newRow("blanks and umlauts") << "blaue Kugel für Jürgen.bmp" << true;
}

void TestFileCommands::saveNewFile()
{
    QFETCH(QString, name);
    QFETCH(bool, drawn);

    Window window;
    // Diagonal pixels get 0x00FFFFFF, and row 10 gets i | (255 - i) << 16: 0x00FF0000 at x 0 and
    // 0x000000FF at x 255. (10, 10) ends with the row colour, since it is set second.
    if (drawn) {
        for (int i = 0; i < 256; ++i) {
            window.picture1.PSet(float(i), float(i), 0x00FFFFFF);
            window.picture1.PSet(float(i), 10.0f, std::int32_t(i) | std::int32_t(255 - i) << 16);
        }
    }
    ModalDriver driver;
    driver.onFileDialog([&](QWidget *modal) { ModalDriver::typeFileName(modal, path(name)); });
    StderrCapture errors;
    driver.start();
    Files::Command2_Click(window.cdlg, window.picture1, window.form.widget());

    // No question for a new name, and the file is a 24-bit bitmap.
    QVERIFY2(driver.finished(), qPrintable(driver.failure()));
    QCOMPARE(errors.text(), QString());
    const QByteArray bytes = readAll(path(name));
    // The size and bit depth 24 at offset 28 hold whatever extension the name has.
    QCOMPARE(bytes.size(), BitmapBytes);
    QVERIFY(bytes.startsWith("BM"));
    QCOMPARE(int(quint8(bytes[28])), 24);
    const QImage saved = readBitmap(path(name));
    QCOMPARE(saved, window.picture1.image());
    // Before any drawing, every saved pixel is the image background.
    if (!drawn) {
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x)
                QCOMPARE(Platform::colorLongFromRgb(saved.pixel(x, y)), ImageBackground);
        }
    }
    // Only the named file is left, hidden files included, so the save leaves nothing else behind.
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

void TestFileCommands::overwrite_data()
{
    QTest::addColumn<QString>("name");
    // Each answer to the question: Yes, No, Cancel or Escape. After a No the
    // dialog comes back and the same name is chosen again, unless `then`
    // gives what the last dialog does: "cancel", or another name to save to.
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("then");
    QTest::addColumn<bool>("replaced");

    QTest::newRow("Yes replaces") << "old.bmp" << QStringList{"Yes"} << "" << true;
    QTest::newRow("Cancel keeps") << "old.bmp" << QStringList{"Cancel"} << "" << false;
    QTest::newRow("Escape keeps") << "old.bmp" << QStringList{"Escape"} << "" << false;
    QTest::newRow("No, then cancel the dialog") << "old.bmp" << QStringList{"No"} << "cancel" << false;
    QTest::newRow("No, then a new name") << "old.bmp" << QStringList{"No"} << "other.bmp" << false;
    QTest::newRow("No, No, Yes") << "old.bmp" << QStringList{"No", "No", "Yes"} << "" << true;
    QTest::newRow("hidden file, Yes") << ".hidden.bmp" << QStringList{"Yes"} << "" << true;
    QTest::newRow("hidden file, Cancel") << ".hidden.bmp" << QStringList{"Cancel"} << "" << false;
}

void TestFileCommands::overwrite()
{
    QFETCH(QString, name);
    QFETCH(QStringList, answers);
    QFETCH(QString, then);
    QFETCH(bool, replaced);

    // Text, not a picture, so readAll shows byte for byte whether it survived.
    const QByteArray old("the user's own file");
    QVERIFY(writeAll(path(name), old));
    Window window;
    window.picture1.PSet(3.0f, 4.0f, 0x00123456);

    struct Question {
        QString title;
        QString text;
        QMessageBox::StandardButton defaultButton;
    };
    QList<Question> questions;
    QStringList startNames; // what each dialog after the first offered
    ModalDriver driver;
    driver.onFileDialog([&](QWidget *modal) { ModalDriver::typeFileName(modal, path(name)); });
    // Each answer gets one message-box step. Each No reopens the file dialog, so a file-dialog
    // step follows it. For No, No, Yes the steps are dialog, box, dialog, box, dialog, box.
    for (qsizetype i = 0; i < answers.size(); ++i) {
        const QString answer = answers[i];
        driver.onMessageBox([&questions, answer](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            questions.append({box->windowTitle(), box->text(), box->standardButton(box->defaultButton())});
            if (answer == "Escape")
                ModalDriver::cancel(modal);
            else
                ModalDriver::press(modal, answer == "Yes" ? QMessageBox::Yes
                                          : answer == "No" ? QMessageBox::No
                                                           : QMessageBox::Cancel);
        });
        if (answer != "No")
            continue;
        // Only the dialog after the final answer follows `then`; earlier ones pick the same name
        // again, which brings the question back.
        const bool last = i + 1 == answers.size();
        driver.onFileDialog([&, last](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            // Records the path the reopened dialog starts with: its folder joined with the name in
            // its edit field.
            startNames.append(QDir(dialog->directory().absolutePath())
                                  .filePath(dialog->findChild<QLineEdit *>("fileNameEdit")->text()));
            if (!last)
                ModalDriver::typeFileName(modal, path(name));
            else if (then == "cancel")
                ModalDriver::cancel(modal);
            else
                ModalDriver::typeFileName(modal, path(then));
        });
    }
    StderrCapture errors;
    driver.start();
    Files::Command2_Click(window.cdlg, window.picture1, window.form.widget());

    QVERIFY2(driver.finished(), qPrintable(driver.failure()));
    QCOMPARE(errors.text(), QString());
    QCOMPARE(questions.size(), answers.size());
    // Every question has the same title and text, and No is the default button, so pressing Enter
    // keeps the file.
    for (const Question &question : std::as_const(questions)) {
        QCOMPARE(question.title, QStringLiteral("Glomero"));
        QCOMPARE(question.text, QStringLiteral("File exists, Overwrite?"));
        QCOMPARE(question.defaultButton, QMessageBox::No);
    }
    // Each reopened dialog must start at the existing file: No, No, Yes expects that path twice.
    QCOMPARE(startNames, QStringList(answers.count("No"), path(name)));
    if (replaced)
        QCOMPARE(readBitmap(path(name)), window.picture1.image());
    else
        QCOMPARE(readAll(path(name)), old);
    const bool savedElsewhere = !then.isEmpty() && then != "cancel";
    if (savedElsewhere)
        QCOMPARE(readBitmap(path(then)), window.picture1.image());
    // Two files when the image went to another name, otherwise only the first file, replaced or
    // not.
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files | QDir::Hidden).size(), savedElsewhere ? 2 : 1);
}

void TestFileCommands::failedSaveChangesNothing_data()
{
    QTest::addColumn<QString>("target");   // relative names are inside the folder
    QTest::addColumn<QString>("existing"); // what the target holds before, or null
    QTest::addColumn<bool>("readOnly");

    QTest::newRow("missing folder") << "no such folder/sphere.bmp" << QString() << false;
    QTest::newRow("folder that is a file") << "plain.txt/sphere.bmp" << QString() << false;
    QTest::newRow("read-only file") << "locked.bmp" << "locked" << true;
    // An absolute path outside the folder; where it exists, the question is asked and answered Yes
    // before the save fails.
    QTest::newRow("file in a place nothing can be created") << "/proc/version" << QString() << false;
}

void TestFileCommands::failedSaveChangesNothing()
{
    QFETCH(QString, target);
    QFETCH(QString, existing);
    QFETCH(bool, readOnly);

    if (readOnly && ::geteuid() == 0)
        QSKIP("root may replace a read-only file");
    // Written in every row; the second row uses it as a folder.
    QVERIFY(writeAll(path("plain.txt"), "plain"));
    const QString file = QDir::isAbsolutePath(target) ? target : path(target);
    if (!existing.isNull())
        QVERIFY(writeAll(file, existing.toUtf8()));
    if (readOnly) {
        // The file is made read-only and the folder unwritable, so the save can neither write the
        // file nor create a file beside it.
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadUser));
        QVERIFY(QFile::setPermissions(folder->path(), QFile::ReadOwner | QFile::ExeOwner));
    }
    // Snapshots of the contents, the file's existence and the folder's entries, compared after the
    // failed save.
    const QByteArray before = readAll(file);
    const bool exists = QFileInfo::exists(file);
    const QStringList folderBefore = QDir(folder->path()).entryList(QDir::AllEntries | QDir::Hidden);

    Window window;
    window.picture1.PSet(1.0f, 1.0f, 0x00ABCDEF);
    const QImage image = window.picture1.image();
    ModalDriver driver;
    driver.onFileDialog([&](QWidget *modal) { ModalDriver::typeFileName(modal, file); });
    // The overwrite question appears only for an existing file, and answering Yes lets the save go
    // ahead and fail.
    if (exists)
        driver.onMessageBox([](QWidget *modal) { ModalDriver::press(modal, QMessageBox::Yes); });
    StderrCapture errors;
    driver.start();
    Files::Command2_Click(window.cdlg, window.picture1, window.form.widget());
    const QString text = errors.text();
    // Write permission is restored before any check, since a failing check returns early and the
    // folder must stay removable.
    if (readOnly)
        QFile::setPermissions(folder->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QVERIFY2(driver.finished(), qPrintable(driver.failure()));
    verifyOneFailureLine(text, "save the image to", file);
    QCOMPARE(readAll(file), before);
    QCOMPARE(QFileInfo::exists(file), exists);
    QCOMPARE(QDir(folder->path()).entryList(QDir::AllEntries | QDir::Hidden), folderBefore);
    // The box keeps its image after the failed save.
    QCOMPARE(window.picture1.image(), image);
}

QTEST_MAIN(TestFileCommands)
#include "tst_filecommands.moc"
