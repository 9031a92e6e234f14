// Writing a sequence of files several at a time, as safely as one by one:
// every file whole and in place, replaced files keeping their permissions,
// names taken in order, a failure stopping at its own file with nothing
// after it named and nothing left behind, devices written in place in their
// turn, file systems without unnamed files, a signal while a file takes its
// name, and (as root, on a tiny tmpfs in a private mount namespace) a disk
// that fills up part way, where files written side by side must not fail a
// file that fits alone.
#include "safefile/outputsequence.h"
#include "safefile/testing.h"
#include "support/filesizelimit.h"
#include "support/filestate.h"
#include "support/selfchild.h"
#include "support/tmpfsfolder.h"
#include "temporarykinds.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <sys/resource.h>
#include <sys/stat.h>

using SafeFile::Testing::WriteStage;

namespace {

using FileState::readAll;

// A bitmap's worth of bytes that differ from file to file and from one
// position to the next.
QByteArray contentsOf(int file)
{
    return FileState::pattern(196662, file);
}

// Everything in a folder tree, hidden files included, as relative paths.
QStringList everything(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

mode_t modeOf(const QString &path)
{
    struct stat status {};
    ::lstat(QFile::encodeName(path).constData(), &status);
    return status.st_mode;
}

// Holds the first file back until seven files after it are written, so
// that they take the room it needs.
std::atomic<int> writtenAfterFirst{0};

void firstWaitsForSeven(int index, bool written)
{
    if (index != 0 && written)
        ++writtenAfterFirst;
    if (index == 0 && !written) {
        QDeadlineTimer deadline(10000);
        while (writtenAfterFirst.load() < 7 && !deadline.hasExpired())
            QThread::msleep(1);
    }
}

// What noHiddenNameWhileWriting sees at each stage of every file's write.
// A thread that writes a file looks for a hidden name of its own file; the
// adding thread, as a naming starts, for any (only it names files). The
// other files may be in their brief naming while a thread looks.
QString watchedFolder;
thread_local int writingFile = -1;
std::atomic<int> stagesSeen{0};
std::atomic<int> hiddenNamesSeen{0};

QString frameFile(int index)
{
    return QStringLiteral("f%1").arg(index, 2, 10, QLatin1Char('0'));
}

void noteFileWritten(int index, bool written)
{
    writingFile = written ? -1 : index;
}

void countHiddenNames(WriteStage stage)
{
    ++stagesSeen;
    const QString own = stage == WriteStage::Committing ? QStringLiteral(".")
                                                        : QStringLiteral(".%1.").arg(frameFile(writingFile));
    for (const QString &name : FileState::entries(watchedFolder)) {
        if (name.startsWith(own))
            ++hiddenNamesSeen;
    }
}

// The child of fileSizeLimit: writes six files into a folder as a sequence
// under a file size limit smaller than one, with SIGXFSZ at its default
// action, which ends the program. Arguments: kind, folder. Exits 1 when
// the first file failed for the limit, 2 for anything else.
int childLimited(char **argv)
{
    SafeFile::Testing::setTemporaryKind(kindNamed(argv[2]));
    FileSizeLimit::set(65536);
    const QDir folder(QString::fromLocal8Bit(argv[3]));
    SafeFile::OutputSequence sequence;
    for (int i = 0; i < 6; ++i)
        sequence.add(folder.filePath(QStringLiteral("f%1").arg(i)), contentsOf(i));
    const bool written = sequence.finish();
    return !written && sequence.failure().index == 0
                && sequence.failure().error == QStringLiteral("the file would be larger than this system allows")
        ? 1
        : 2;
}

// The child of signalWhileNaming: writes six files into a folder as a
// sequence and raises a signal as the third is about to take its name.
// Arguments: folder, signal. Exits 0 if the signal did not end it.
int signalToRaise = 0;
int commitsSeen = 0; // only the adding thread commits

void raiseAtThirdCommit(WriteStage stage)
{
    if (stage == WriteStage::Committing && ++commitsSeen == 3)
        ::raise(signalToRaise);
}

int childSequence(char **argv)
{
    SelfChild::noCoreFile();
    const QDir folder(QString::fromLocal8Bit(argv[2]));
    signalToRaise = std::atoi(argv[3]);
    SafeFile::Testing::setStageHook(raiseAtThirdCommit);
    SafeFile::OutputSequence sequence;
    for (int i = 0; i < 6; ++i)
        sequence.add(folder.filePath(QStringLiteral("f%1").arg(i)), contentsOf(i));
    sequence.finish();
    return 0;
}

} // namespace

class TestOutputSequence : public QObject
{
    Q_OBJECT

private slots:
    void everyFileInPlace_data();
    void everyFileInPlace();
    void failureStopsAtItsFile_data();
    void failureStopsAtItsFile();
    void deviceInItsTurn();
    void noHiddenNameWhileWriting();
    void fileSizeLimit_data();
    void fileSizeLimit();
    void signalWhileNaming_data();
    void signalWhileNaming();
    void fullDiskStopsWhereOneByOneWould();
};

void TestOutputSequence::everyFileInPlace_data()
{
    addKindRows();
}

void TestOutputSequence::everyFileInPlace()
{
    // Forty files, every fifth replacing a private old one
    QFETCH(TemporaryKind, kind);
    const KindSetting setting(kind);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QStringList expected;
    for (int i = 0; i < 40; ++i) {
        const QString name = QStringLiteral("frame-%1.bmp").arg(i, 2, 10, QLatin1Char('0'));
        expected << name;
        if (i % 5 == 0) {
            QFile old(folder.filePath(name));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the old frame, longer than nothing");
            old.close();
            QVERIFY(::chmod(QFile::encodeName(old.fileName()).constData(), 0600) == 0);
        }
    }

    SafeFile::OutputSequence sequence;
    for (int i = 0; i < 40; ++i)
        QVERIFY2(sequence.add(folder.filePath(expected[i]), contentsOf(i)), qPrintable(sequence.failure().error));
    QVERIFY2(sequence.finish(), qPrintable(sequence.failure().error));
    QCOMPARE(sequence.failure().index, -1);

    QCOMPARE(everything(folder.path()), expected);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    for (int i = 0; i < 40; ++i) {
        const QString path = folder.filePath(expected[i]);
        QVERIFY2(readAll(path) == contentsOf(i), qPrintable(expected[i]));
        QCOMPARE(modeOf(path) & 0777, i % 5 == 0 ? mode_t(0600) : mode_t(0666 & ~mask));
    }
}

void TestOutputSequence::failureStopsAtItsFile_data()
{
    QTest::addColumn<TemporaryKind>("kind");
    QTest::addColumn<int>("failing");
    QTest::addColumn<QString>("reason");
    // The folder of file `failing` is missing; files after it are well
    // under way by the time it fails
    QTest::newRow("first file") << TemporaryKind::Unnamed << 0 << "the folder does not exist";
    QTest::newRow("third file") << TemporaryKind::Unnamed << 2 << "the folder does not exist";
    QTest::newRow("last file") << TemporaryKind::Unnamed << 15 << "the folder does not exist";
    QTest::newRow("named temporary files") << TemporaryKind::Named << 2 << "the folder does not exist";
}

void TestOutputSequence::failureStopsAtItsFile()
{
    QFETCH(TemporaryKind, kind);
    QFETCH(int, failing);
    QFETCH(QString, reason);
    const KindSetting setting(kind);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const auto pathOf = [&folder](int i) { return folder.filePath(QStringLiteral("d%1/f.bmp").arg(i)); };
    QStringList expected;
    for (int i = 0; i < 16; ++i) {
        if (i == failing)
            continue;
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("d%1").arg(i)));
        expected << QStringLiteral("d%1").arg(i);
        if (i < failing)
            expected << QStringLiteral("d%1/f.bmp").arg(i);
    }
    expected.sort();

    SafeFile::OutputSequence sequence;
    bool going = true;
    for (int i = 0; i < 16 && going; ++i)
        going = sequence.add(pathOf(i), contentsOf(i));
    QVERIFY(!sequence.finish());
    QCOMPARE(sequence.failure().index, failing);
    QCOMPARE(sequence.failure().error, reason);

    // Nothing more is written once a file has failed
    QVERIFY(!sequence.add(folder.filePath(QStringLiteral("d%1/late.bmp").arg(failing == 0 ? 1 : 0)), contentsOf(99)));
    QVERIFY(!sequence.finish());
    QCOMPARE(sequence.failure().index, failing);

    QCOMPARE(everything(folder.path()), expected);
    for (int i = 0; i < failing; ++i)
        QVERIFY(readAll(pathOf(i)) == contentsOf(i));
}

void TestOutputSequence::deviceInItsTurn()
{
    // File 3 is a link to /dev/null: written there in its turn, the link
    // kept, the files around it in place
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), folder.filePath(QStringLiteral("f3"))));
    SafeFile::OutputSequence sequence;
    for (int i = 0; i < 12; ++i)
        QVERIFY2(sequence.add(folder.filePath(QStringLiteral("f%1").arg(i)), contentsOf(i)),
                 qPrintable(sequence.failure().error));
    QVERIFY(sequence.finish());
    QVERIFY(S_ISLNK(modeOf(folder.filePath(QStringLiteral("f3")))));
    for (int i = 0; i < 12; ++i) {
        if (i != 3)
            QVERIFY(readAll(folder.filePath(QStringLiteral("f%1").arg(i))) == contentsOf(i));
    }
    QCOMPARE(everything(folder.path()).size(), 12);
}

void TestOutputSequence::noHiddenNameWhileWriting()
{
    // Twenty-four files replacing old ones, the case where each needs a
    // hidden name for a moment: none has one while it is written and
    // flushed on its thread, nor when its naming starts
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QStringList expected;
    for (int i = 0; i < 24; ++i) {
        expected << frameFile(i);
        QVERIFY(FileState::writeAll(folder.filePath(expected.last()), "the old frame"));
    }
    watchedFolder = folder.path();
    stagesSeen = 0;
    hiddenNamesSeen = 0;
    SafeFile::Testing::setSequenceHook(noteFileWritten);
    SafeFile::Testing::setStageHook(countHiddenNames);
    SafeFile::OutputSequence sequence;
    for (int i = 0; i < 24; ++i)
        QVERIFY2(sequence.add(folder.filePath(expected[i]), contentsOf(i)), qPrintable(sequence.failure().error));
    const bool finished = sequence.finish();
    SafeFile::Testing::setStageHook(nullptr);
    SafeFile::Testing::setSequenceHook(nullptr);
    QVERIFY2(finished, qPrintable(sequence.failure().error));
    QCOMPARE(stagesSeen.load(), 3 * 24);
    QCOMPARE(hiddenNamesSeen.load(), 0);
    QCOMPARE(everything(folder.path()), expected);
    for (int i = 0; i < 24; ++i)
        QVERIFY(readAll(folder.filePath(expected[i])) == contentsOf(i));
}

void TestOutputSequence::fileSizeLimit_data()
{
    addKindRows();
}

void TestOutputSequence::fileSizeLimit()
{
    // The limit fails the first file on its thread, and again when it is
    // written alone: the sequence stops there with the reason, never by
    // SIGXFSZ, and leaves nothing
    QFETCH(TemporaryKind, kind);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const SelfChild::End end = SelfChild::run(
        "--child-limited", {QLatin1String(kindName(kind)), folder.path()});
    QCOMPARE(end.signalled, false);
    QCOMPARE(end.code, 1);
    QCOMPARE(everything(folder.path()), QStringList());
}

void TestOutputSequence::signalWhileNaming_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGQUIT") << SIGQUIT;
}

void TestOutputSequence::signalWhileNaming()
{
    // A signal that arrives as a file takes its name ends the program only
    // once it has it: the files before it and it are whole, none after it
    // is named, and no temporary file is left
    QFETCH(int, signal);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const SelfChild::End end = SelfChild::run("--child-sequence", {folder.path(), QString::number(signal)});
    QCOMPARE(end.signalled, true);
    QCOMPARE(end.code, signal);
    QCOMPARE(everything(folder.path()), (QStringList{"f0", "f1", "f2"}));
    for (int i = 0; i < 3; ++i)
        QVERIFY(readAll(folder.filePath(QStringLiteral("f%1").arg(i))) == contentsOf(i));
}

void TestOutputSequence::fullDiskStopsWhereOneByOneWould()
{
    if (!PrivateMounts::available)
        QSKIP("needs root, to mount a tiny file system in a private mount namespace");

    // Room for three files of 192 kB (49 pages each) and a little more. The
    // first is held back until seven after it are written, which fill the
    // disk: it fails beside them, yet fits alone, as do the next two, and
    // the fourth fails. Without the hold, in whatever order they come
    const TmpfsFolder disk(3 * 49 * 4096 + 16 * 4096);
    QVERIFY2(disk.error.isEmpty(), qPrintable(disk.error));
    const QDir folder(disk.path());

    struct NoHook {
        ~NoHook() { SafeFile::Testing::setSequenceHook(nullptr); }
    } noHook;
    for (int round = 0; round < 4; ++round) {
        for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden))
            QVERIFY(QFile::remove(folder.filePath(name)));
        writtenAfterFirst = 0;
        SafeFile::Testing::setSequenceHook(round == 0 ? firstWaitsForSeven : nullptr);
        SafeFile::OutputSequence sequence;
        bool going = true;
        for (int i = 0; i < 16 && going; ++i)
            going = sequence.add(folder.filePath(QStringLiteral("f%1").arg(i)), contentsOf(i));
        QVERIFY(!sequence.finish());
        QCOMPARE(sequence.failure().index, 3);
        QCOMPARE(sequence.failure().error, QStringLiteral("no space left on the device"));
        QCOMPARE(everything(folder.path()), (QStringList{"f0", "f1", "f2"}));
        for (int i = 0; i < 3; ++i)
            QVERIFY(readAll(folder.filePath(QStringLiteral("f%1").arg(i))) == contentsOf(i));
    }
}

int main(int argc, char **argv)
{
    if (argc > 3 && std::strcmp(argv[1], "--child-sequence") == 0)
        return childSequence(argv);
    if (argc > 3 && std::strcmp(argv[1], "--child-limited") == 0)
        return childLimited(argv);
    TestOutputSequence test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_outputsequence.moc"
