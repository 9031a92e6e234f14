// The file dialog lists a folder by the names, kinds and sizes of its files
// and never opens one of them: a typed /proc, whose kmsg never ends a read,
// would otherwise freeze the window. The folder here holds a FIFO, which a
// read would block on, and files whose names say nothing of their type.
#include "controls/filedialog.h"
#include "support/modaldriver.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

namespace {

// The files of the folder, each a different kind; the dialog lists all but
// the FIFO, as Qt lists no system files.
const std::array<const char *, 5> FileNames = {"notes", "picture", "pipe", "texture.bmp", "data.unknownext"};
constexpr int Listed = int(FileNames.size()) - 1;

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The names of the files in the watched folder that were opened or read
// since the last call.
QStringList filesTouched(int watch)
{
    QStringList names;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t length = ::read(watch, buffer, sizeof buffer);
        if (length <= 0)
            break;
        for (ssize_t offset = 0; offset < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
            // Events of the folder itself, its listing, carry no name
            if (event->len > 0 && !(event->mask & IN_ISDIR))
                names.append(QString::fromLocal8Bit(event->name));
            offset += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    names.removeDuplicates();
    return names;
}

} // namespace

class TestDialogReads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void noFileIsOpened_data();
    void noFileIsOpened();

private:
    QTemporaryDir folder;
    int watch = -1;
    // Both ends of the FIFO, held by the test so that an open by the dialog
    // would show as an event instead of hanging the test
    int pipeEnds = -1;
};

void TestDialogReads::initTestCase()
{
    QVERIFY(folder.isValid());
    Controls::FileDialog::setForceQtDialog(true);
    writeFile(folder.filePath(QStringLiteral("notes")), "Plain words, as a text file holds them.\n");
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(folder.filePath(QStringLiteral("picture")), "PNG"));
    QVERIFY(picture.save(folder.filePath(QStringLiteral("texture.bmp")), "BMP"));
    writeFile(folder.filePath(QStringLiteral("data.unknownext")), QByteArray("\x89PNG\r\n\x1a\n", 8));
    const QByteArray pipe = QFile::encodeName(folder.filePath(QStringLiteral("pipe")));
    QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
    pipeEnds = ::open(pipe.constData(), O_RDWR | O_NONBLOCK);
    QVERIFY(pipeEnds >= 0);

    watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    QVERIFY(::inotify_add_watch(watch, QFile::encodeName(folder.path()).constData(), IN_OPEN | IN_ACCESS) >= 0);
    // Making the files opened them
    filesTouched(watch);
}

void TestDialogReads::cleanupTestCase()
{
    if (watch >= 0)
        ::close(watch);
    if (pipeEnds >= 0)
        ::close(pipeEnds);
}

void TestDialogReads::noFileIsOpened_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("detailView");
    QTest::addColumn<bool>("reopened");

    QTest::newRow("open, list") << false << false << false;
    QTest::newRow("open, details") << false << true << false;
    QTest::newRow("save, details") << true << true << false;
    // Qt's dialog starts where the last one ended before it is told where
    QTest::newRow("open again, where the last one ended") << false << true << true;
}

void TestDialogReads::noFileIsOpened()
{
    QFETCH(bool, save);
    QFETCH(bool, detailView);
    QFETCH(bool, reopened);

    if (reopened) {
        ModalDriver first;
        first.onFileDialog([this](QWidget *modal) {
            ModalDriver::typeFileName(modal, folder.filePath(QStringLiteral("texture.bmp")));
        });
        Controls::FileDialog earlier(nullptr);
        first.start();
        QVERIFY(earlier.ShowOpen());
        QVERIFY2(first.finished(), qPrintable(first.failure()));
        QTest::qWait(100);
        filesTouched(watch);
    }
    int listed = 0;
    QStringList types;
    ModalDriver driver;
    driver.onFileDialog([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        dialog->setViewMode(detailView ? QFileDialog::Detail : QFileDialog::List);
        auto *model = dialog->findChild<QFileSystemModel *>();
        QVERIFY(model);
        // Wait until every file is listed with its type and icon, which
        // Qt works out on a thread of its own
        const QModelIndex root = model->index(folder.path());
        QTRY_COMPARE(model->rowCount(root), Listed);
        QTRY_VERIFY([&] {
            for (int row = 0; row < model->rowCount(root); ++row) {
                const QModelIndex item = model->index(row, 0, root);
                if (model->type(item).isEmpty() || model->fileIcon(item).isNull())
                    return false;
            }
            return true;
        }());
        listed = model->rowCount(root);
        for (int row = 0; row < listed; ++row)
            types.append(model->type(model->index(row, 0, root)));
        QTest::qWait(100);
        ModalDriver::cancel(modal);
    });
    Controls::FileDialog cdlg(nullptr);
    if (!reopened)
        cdlg.FileName = folder.filePath(QStringLiteral("texture.bmp"));
    driver.start();
    QVERIFY(!(save ? cdlg.ShowSave() : cdlg.ShowOpen()));
    QVERIFY2(driver.finished(), qPrintable(driver.failure()));
    QCOMPARE(listed, Listed);
    const QStringList touched = filesTouched(watch);
    QVERIFY2(touched.isEmpty(), qPrintable(QStringLiteral("opened: %1 (types: %2)")
                                               .arg(touched.join(QStringLiteral(", ")), types.join(QStringLiteral(", ")))));
}

QTEST_MAIN(TestDialogReads)
#include "tst_dialogreads.moc"
