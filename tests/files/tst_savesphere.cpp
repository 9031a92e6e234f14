/*
 * Tests the save-as command: Files::saveImageAs is called with the window's dialog, picture1 and
 * form widget, while a ModalDriver answers the file dialog and the message boxes that follow.
 * Handlers are registered in the order the modal windows are expected to appear. Cases cover
 * cancelling, new files, the overwrite question and each answer to it, dangling links, targets
 * that cannot be written, a pipe with a reader, a file-size limit and a file with an access list.
 * Afterwards each case compares standard error, the folder's entries and the bytes on disk with
 * what they were before or what they should be.
 */
#include "files/filecommands.h"
#include "filefixture.h"
#include "pictures/writing.h"
#include "support/accesscontrol.h"
#include "support/filesizelimit.h"
#include "support/modaldriver.h"
#include "support/privatemounts.h"
#include "support/stderrcapture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <poll.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

class TestSaveSphere : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cancelSave();
    void saveNewFile_data();
    void saveNewFile();
    void overwrite_data();
    void overwrite();
    void danglingLinkAsksFirst();
    void failedSaveChangesNothing_data();
    void failedSaveChangesNothing();
    void pipeWithAReaderGetsTheBitmap();
    void fileSizeLimitReachesTheUser();
    void replacedFileKeepsItsAcl();

private:
    // Needs init() to have run, since folder starts null.
    QString path(const QString &name) const { return QDir(folder->path()).filePath(name); }

    std::unique_ptr<QTemporaryDir> folder;
};

void TestSaveSphere::initTestCase()
{
    // Forces Qt's own dialog so that handlers can find its "fileNameEdit" line edit and filters.
    Controls::FileDialog::setForceQtDialog(true);
}

void TestSaveSphere::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
}

void TestSaveSphere::cancelSave()
{
    Window window;
    QStringList filters;
    ModalDriver driver;
    driver.onFileDialog([&](QWidget *modal) {
        filters = qobject_cast<QFileDialog *>(modal)->nameFilters();
        // A name is typed before cancelling, so the test proves that a typed but unconfirmed name
        // is never saved.
        modal->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path("typed.bmp"));
        ModalDriver::cancel(modal);
    });
    StderrCapture errors;
    driver.start();
    Files::saveImageAs(window.cdlg, window.picture1, window.form.widget());

    QVERIFY2(driver.finished(), qPrintable(driver.failure()));
    QCOMPARE(errors.text(), QString());
    // One filter offers all three extensions.
    QCOMPARE(filters, QStringList{"bitmaps (*.bmp *.gif *.jpg)"});
    QVERIFY(window.cdlg.CancelError);
    // An empty folder shows that cancelling wrote nothing, not even a temporary file.
    QVERIFY(QDir(folder->path()).isEmpty());
}

void TestSaveSphere::saveNewFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("drawn");

    // Without drawing, every pixel must come out as ImageBackground.
    QTest::newRow("before any render") << "sphere.bmp" << false;
    QTest::newRow("drawn pixels") << "drawn.bmp" << true;
    // The .jpg, .gif and extensionless rows all expect the same 24-bit bitmap, so the extension
    // never picks the format.
    QTest::newRow("named .jpg") << "sphere.jpg" << true;
    QTest::newRow("named .gif") << "sphere.gif" << true;
    QTest::newRow("no extension") << "sphere" << true;
    QTest::newRow("blanks and umlauts") << "blaue Kugel für Jürgen.bmp" << true;
}

void TestSaveSphere::saveNewFile()
{
    QFETCH(QString, name);
    QFETCH(bool, drawn);

    Window window;
    if (drawn) {
        // Draws the white diagonal, plus a row at y = 10 whose value mixes i in the low byte with
        // 255 - i at bit 16; for example, i = 0 gives 0x00FF0000 and i = 255 gives 0x000000FF.
        for (int i = 0; i < 256; ++i) {
            window.picture1.PSet(float(i), float(i), 0x00FFFFFF);
            window.picture1.PSet(float(i), 10.0f, std::int32_t(i) | std::int32_t(255 - i) << 16);
        }
    }
    ModalDriver driver;
    driver.onFileDialog([&](QWidget *modal) { ModalDriver::typeFileName(modal, path(name)); });
    StderrCapture errors;
    driver.start();
    Files::saveImageAs(window.cdlg, window.picture1, window.form.widget());

    // No question for a new name, and the file is a 24-bit bitmap.
    QVERIFY2(driver.finished(), qPrintable(driver.failure()));
    QCOMPARE(errors.text(), QString());
    const QByteArray bytes = readAll(path(name));
    // Every row has the same fixed size, because the picture is always 256 by 256 and the format
    // does not change.
    QCOMPARE(bytes.size(), BitmapBytes);
    QVERIFY(bytes.startsWith("BM"));
    // Byte 28 is the bits-per-pixel field of the bitmap info header.
    QCOMPARE(int(quint8(bytes[28])), 24);
    const Pixels::Raster saved = readBitmap(path(name));
    QCOMPARE(saved, window.picture1.image());
    if (!drawn) {
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x)
                QCOMPARE(saved.pixel(x, y), ImageBackground);
        }
    }
    // Hidden files are listed too, so a leftover temporary file would make this fail.
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

void TestSaveSphere::overwrite_data()
{
    QTest::addColumn<QString>("name");
    // Each answer to the question: Yes, No, Cancel or Escape. After a No the
    // dialog comes back and the same name is chosen again, unless `then`
    // gives what the last dialog does: "cancel", or another name to save to.
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("then");
    QTest::addColumn<bool>("replaced");

    // Yes replaces, Cancel and Escape keep; in the hidden-file rows the name starts with a dot.
    QTest::newRow("Yes replaces") << "old.bmp" << QStringList{"Yes"} << "" << true;
    QTest::newRow("Cancel keeps") << "old.bmp" << QStringList{"Cancel"} << "" << false;
    QTest::newRow("Escape keeps") << "old.bmp" << QStringList{"Escape"} << "" << false;
    QTest::newRow("No, then cancel the dialog") << "old.bmp" << QStringList{"No"} << "cancel" << false;
    QTest::newRow("No, then a new name") << "old.bmp" << QStringList{"No"} << "other.bmp" << false;
    QTest::newRow("No, No, Yes") << "old.bmp" << QStringList{"No", "No", "Yes"} << "" << true;
    QTest::newRow("hidden file, Yes") << ".hidden.bmp" << QStringList{"Yes"} << "" << true;
    QTest::newRow("hidden file, Cancel") << ".hidden.bmp" << QStringList{"Cancel"} << "" << false;
}

void TestSaveSphere::overwrite()
{
    QFETCH(QString, name);
    QFETCH(QStringList, answers);
    QFETCH(QString, then);
    QFETCH(bool, replaced);

    const QByteArray old("the user's own file");
    QVERIFY(writeAll(path(name), old));
    Window window;
    window.picture1.PSet(3.0f, 4.0f, 0x00123456);

    // One record per question box, taken before it is answered.
    struct Question {
        QString title;
        QString text;
        QMessageBox::StandardButton defaultButton;
    };
    QList<Question> questions;
    QStringList startNames; // what each dialog after the first offered
    ModalDriver driver;
    driver.onFileDialog([&](QWidget *modal) { ModalDriver::typeFileName(modal, path(name)); });
    // Builds the handler chain. Example: for "No, No, Yes" it registers dialog, box, dialog, box,
    // dialog, box; each reopened dialog types the same name again, since neither No is the last
    // answer.
    for (qsizetype i = 0; i < answers.size(); ++i) {
        const QString answer = answers[i];
        // The answer is captured by value, because the loop's variable is gone before the handler
        // runs.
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
        // Only a No brings the dialog back, so only a No gets a following dialog handler.
        if (answer != "No")
            continue;
        const bool last = i + 1 == answers.size();
        // last is copied per handler; then, name and startNames are taken by reference and outlive
        // the blocking call below.
        driver.onFileDialog([&, last](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            // Records the full path that the reopened dialog offered, from its directory and its
            // line edit.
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
    Files::saveImageAs(window.cdlg, window.picture1, window.form.widget());

    QVERIFY2(driver.finished(), qPrintable(driver.failure()));
    QCOMPARE(errors.text(), QString());
    // There is one question per answer, so no question was skipped and none was added.
    QCOMPARE(questions.size(), answers.size());
    for (const Question &question : std::as_const(questions)) {
        QCOMPARE(question.title, QStringLiteral("Glomero"));
        QCOMPARE(question.text, QStringLiteral("File exists, Overwrite?"));
        // The safe choice, No, is the default button in every question.
        QCOMPARE(question.defaultButton, QMessageBox::No);
    }
    // Each reopened dialog offered the rejected name again, once per No.
    QCOMPARE(startNames, QStringList(answers.count("No"), path(name)));
    if (replaced)
        QCOMPARE(readBitmap(path(name)), window.picture1.image());
    else
        QCOMPARE(readAll(path(name)), old);
    const bool savedElsewhere = !then.isEmpty() && then != "cancel";
    if (savedElsewhere)
        QCOMPARE(readBitmap(path(then)), window.picture1.image());
    // Beyond the old file, only the name chosen after a No may exist.
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files | QDir::Hidden).size(), savedElsewhere ? 2 : 1);
}

void TestSaveSphere::danglingLinkAsksFirst()
{
    // A link whose target is missing is a name that is taken all the same.
    const QString link = path("link.bmp");
    // Creates link.bmp pointing at gone.bmp, which is never created.
    QVERIFY(QFile::link(path("gone.bmp"), link));
    Window window;
    int questions = 0;
    ModalDriver driver;
    driver.onFileDialog([&](QWidget *modal) { ModalDriver::typeFileName(modal, link); })
        .onMessageBox([&](QWidget *modal) {
            ++questions;
            ModalDriver::press(modal, QMessageBox::Cancel);
        });
    StderrCapture errors;
    driver.start();
    Files::saveImageAs(window.cdlg, window.picture1, window.form.widget());

    QVERIFY2(driver.finished(), qPrintable(driver.failure()));
    QCOMPARE(errors.text(), QString());
    // The existing name triggers the question, and Cancel must leave both the link and its missing
    // target as they were.
    QCOMPARE(questions, 1);
    QCOMPARE(QFileInfo(link).symLinkTarget(), path("gone.bmp"));
    QVERIFY(!QFileInfo::exists(path("gone.bmp")));
}

void TestSaveSphere::failedSaveChangesNothing_data()
{
    QTest::addColumn<QString>("target");   // relative names are inside the folder
    QTest::addColumn<QString>("existing"); // what the target holds before, or null
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("reason");   // what the message box must say

    QTest::newRow("missing folder") << "no such folder/sphere.bmp" << QString() << false
                                    << "the folder does not exist";
    QTest::newRow("folder that is a file") << "plain.txt/sphere.bmp" << QString() << false
                                           << "a part of the path is not a folder";
    // As root, who may write any file, the folder is a read-only mount
    QTest::newRow("read-only file") << "locked.bmp" << "locked" << true
                                    << (PrivateMounts::available ? "the file system is read-only"
                                                                 : "the file is read-only");
    // /proc/version exists, so the overwrite question comes first and is answered Yes.
    QTest::newRow("file in a place nothing can be created") << "/proc/version" << QString() << false << "";
    QTest::newRow("a pipe nobody reads") << "pipe.bmp" << QString() << false << "no program is reading from the pipe";
    QTest::newRow("a socket") << "socket.bmp" << QString() << false << "it is a socket, not a file";
    QTest::newRow("a line break in the name") << "no such folder/two\nlines.bmp" << QString() << false
                                              << "the folder does not exist";
}

void TestSaveSphere::failedSaveChangesNothing()
{
    QFETCH(QString, target);
    QFETCH(QString, existing);
    QFETCH(bool, readOnly);
    QFETCH(QString, reason);

    // Every row gets the same neighbours: a plain file used as a false folder, a fifo with no
    // reader, and a bound Unix socket.
    QVERIFY(writeAll(path("plain.txt"), "plain"));
    QVERIFY(::mkfifo(QFile::encodeName(path("pipe.bmp")).constData(), 0600) == 0);
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketName = QFile::encodeName(path("socket.bmp"));
    // Strictly less, so the zero-filled address keeps a terminating null after the copied name.
    QVERIFY(socketName.size() < qsizetype(sizeof address.sun_path));
    std::memcpy(address.sun_path, socketName.constData(), std::size_t(socketName.size()));
    QVERIFY(::bind(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
    // Absolute targets such as /proc/version are used unchanged.
    const QString file = QDir::isAbsolutePath(target) ? target : path(target);
    if (!existing.isNull())
        QVERIFY(writeAll(file, existing.toUtf8()));
    std::optional<PrivateMounts::ReadOnlyFolder> locked;
    if (readOnly) {
        // Only the owner may read; with private mounts the folder is then also mounted read-only
        // until locked is reset.
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadUser));
        locked.emplace(folder->path());
        QVERIFY2(locked->error.isEmpty(), qPrintable(locked->error));
    }
    // A pipe is never opened here: reading it would wait for a writer
    const auto contents = [](const QString &name) { return QFileInfo(name).isFile() ? readAll(name) : QByteArray(); };
    // The target's bytes, whether it exists and the folder's listing are taken before the save, to
    // prove afterwards that nothing changed.
    const QByteArray before = contents(file);
    const bool exists = QFileInfo::exists(file);
    const QStringList folderBefore = entries(folder->path());

    Window window;
    window.picture1.PSet(1.0f, 1.0f, 0x00ABCDEF);
    const Pixels::Raster image = window.picture1.image();
    QList<FailureBox> boxes;
    ModalDriver driver;
    driver.onFileDialog([&](QWidget *modal) { ModalDriver::typeFileName(modal, file); });
    // An existing target first raises the overwrite question, answered Yes, so the failure box is
    // the second box.
    if (exists)
        driver.onMessageBox([](QWidget *modal) { ModalDriver::press(modal, QMessageBox::Yes); });
    driver.onMessageBox(recordFailureBox(boxes));
    StderrCapture errors;
    driver.start();
    Files::saveImageAs(window.cdlg, window.picture1, window.form.widget());
    // Standard error is read before the mount and the socket are released, so their teardown
    // cannot add to it.
    const QString text = errors.text();
    locked.reset();
    ::close(socketFd);

    // The box and the line name the file, a line break shown escaped
    QVERIFY2(driver.finished(), qPrintable(driver.failure()));
    const QString shownFile = QString(file).replace(QLatin1Char('\n'), QLatin1String("\\n"));
    verifyFailureBox(boxes, QStringLiteral("save"), shownFile, reason);
    verifyOneFailureLine(text, "save the image to", shownFile);
    QCOMPARE(contents(file), before);
    QCOMPARE(QFileInfo::exists(file), exists);
    QCOMPARE(entries(folder->path()), folderBefore);
    struct stat pipeStatus {};
    QVERIFY(::stat(QFile::encodeName(path("pipe.bmp")).constData(), &pipeStatus) == 0);
    // The fifo must still be a fifo and not have been replaced by a regular file.
    QVERIFY(S_ISFIFO(pipeStatus.st_mode));
    QCOMPARE(window.picture1.image(), image);
}


void TestSaveSphere::pipeWithAReaderGetsTheBitmap()
{
    // An existing pipe is written through, after the usual question, and
    // stays a pipe. Its read end is open before the save, and read without
    // blocking, so a save that replaced the pipe would show as nothing read
    const QString fifo = path("pipe.bmp");
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    // A non-blocking open of a fifo's read end succeeds without any writer, so a reader is present
    // before the save opens the pipe.
    const int readEnd = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(readEnd >= 0);
    std::atomic<bool> saved{false};
    QByteArray received;
    // Polls in 50 ms steps and drains everything readable on each step; saved is read before the
    // drain, so the last pass still empties the pipe of everything written before saveImageAs
    // returned.
    std::thread reader([&] {
        char buffer[65536];
        for (;;) {
            pollfd ready{readEnd, POLLIN, 0};
            ::poll(&ready, 1, 50);
            const bool finished = saved.load();
            ssize_t got = 0;
            while ((got = ::read(readEnd, buffer, sizeof buffer)) > 0)
                received.append(buffer, got);
            if (finished)
                return;
        }
    });

    Window window;
    window.picture1.PSet(7.0f, 8.0f, 0x00FEDCBA);
    ModalDriver driver;
    driver.onFileDialog([&](QWidget *modal) { ModalDriver::typeFileName(modal, fifo); })
        .onMessageBox([](QWidget *modal) { ModalDriver::press(modal, QMessageBox::Yes); });
    StderrCapture errors;
    driver.start();
    Files::saveImageAs(window.cdlg, window.picture1, window.form.widget());
    // Set only after the save returns, which lets the reader's next pass be its last.
    saved.store(true);
    reader.join();
    ::close(readEnd);

    QVERIFY2(driver.finished(), qPrintable(driver.failure()));
    QCOMPARE(errors.text(), QString());
    QCOMPARE(received.size(), BitmapBytes);
    // The bytes read must equal a plain bitmap encoding of the picture.
    QCOMPARE(received, Pictures::encodeImage(window.picture1.image(), Pictures::ImageFormat::Bitmap));
    struct stat status {};
    QVERIFY(::stat(QFile::encodeName(fifo).constData(), &status) == 0);
    QVERIFY(S_ISFIFO(status.st_mode));
    // The fifo is the only entry, so no file was created beside it.
    QCOMPARE(entries(folder->path()), QStringList{"pipe.bmp"});
}

void TestSaveSphere::fileSizeLimitReachesTheUser()
{
    // A file size limit smaller than the bitmap, with SIGXFSZ at its default
    // action, which would end the window: the box says why, and the old
    // file stays
    const QString file = path("sphere.bmp");
    const QByteArray old("the user's own file");
    QVERIFY(writeAll(file, old));
    Window window;
    window.picture1.PSet(2.0f, 9.0f, 0x00C0FFEE);
    {
        // The braces end the limit's lifetime before the checks below.
        const FileSizeLimit::Scoped limit(4096);
        verifyFailedSaveOver(window, file, QStringLiteral("the file would be larger than this system allows"));
    }
    // The old contents survive the failed save.
    QCOMPARE(readAll(file), old);
    QCOMPARE(entries(folder->path()), QStringList{"sphere.bmp"});
}

void TestSaveSphere::replacedFileKeepsItsAcl()
{
    // A private file that one other user may read: saved over, it grants
    // that user the same and the owning group still nothing
    const QString unavailable = AccessControl::unavailableIn(folder->path());
    // Skips the test where the folder cannot hold access lists.
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    const QString file = path("sphere.bmp");
    const QString made = AccessControl::makeSharedPrivateFile(file, "the user's own file", QStringLiteral("r"));
    QVERIFY2(made.isEmpty(), qPrintable(made));
    // The expected access list: owner read-write, one named user read-only, group and others
    // nothing, with mask r--.
    const QString acl = QStringLiteral("user::rw-\nuser:65534:r--\ngroup::---\nmask::r--\nother::---");
    QCOMPARE(AccessControl::of(file), acl);

    Window window;
    window.picture1.PSet(4.0f, 5.0f, 0x00ABCDEF);
    ModalDriver driver;
    driver.onFileDialog([&](QWidget *modal) { ModalDriver::typeFileName(modal, file); })
        .onMessageBox([](QWidget *modal) { ModalDriver::press(modal, QMessageBox::Yes); });
    StderrCapture errors;
    driver.start();
    Files::saveImageAs(window.cdlg, window.picture1, window.form.widget());

    QVERIFY2(driver.finished(), qPrintable(driver.failure()));
    QCOMPARE(errors.text(), QString());
    QCOMPARE(readBitmap(file), window.picture1.image());
    // Replacing the file must keep the same access list, entry for entry.
    QCOMPARE(AccessControl::of(file), acl);
}

QTEST_MAIN(TestSaveSphere)
#include "tst_savesphere.moc"
