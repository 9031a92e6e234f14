// Sequences of frames: their names, each frame the image of a single run
// with its own values, a failure that stops at the frame it hits while the
// frames after it are being written, and a sequence ended by a signal,
// which leaves whole frames in order and nothing else.
#include "pngtext.h"
#include "renderprocess.h"
#include "support/filestate.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

namespace {

using FileState::entries;

} // namespace

// Each slot runs glomeron-render as a separate process in a fresh temporary folder, so a slot sees
// only the files its own run leaves. The signal slot starts the process through QProcess itself so
// that it can send the signal while frames are still being written.
class TestSequences : public QObject
{
    Q_OBJECT

private slots:
    // Must run before every other slot: it checks that the executable is there and writes the two
    // input pictures that the later runs read by path.
    void initTestCase();
    void frameNames_data();
    void frameNames();
    void framesEqualSingleRuns_data();
    void framesEqualSingleRuns();
    void pngFramesNameTheirOwnOptions();
    void failureStopsAtItsFrame();
    void failureStopsWithLaterFramesUnderWay();
    void signalLeavesWholeFramesInOrder_data();
    void signalLeavesWholeFramesInOrder();

private:
    // Holds texture.png and map.png for the whole test run. Its paths stay valid because the
    // folder lives as long as the test object.
    QTemporaryDir dir;
    QString texture;
    QString worldMap;
};

void TestSequences::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(QFileInfo(QStringLiteral(GLOMERON_RENDER)).isExecutable());
    // Red is x and green is y, so no two texture pixels share a colour, and a frame with the wrong
    // light or lens shows up as different bytes. Blue mixes both, e.g. (10, 20) gives 50 + 60 =
    // 110.
    QImage picture(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x)
            picture.setPixel(x, y, qRgb(x, y, (x * 5 + y * 3) % 256));
    }
    texture = dir.filePath(QStringLiteral("texture.png"));
    QVERIFY(picture.save(texture));

    // A map whose every region differs, so a wrong view shows
    QImage map(120, 60, QImage::Format_RGB32);
    // Red runs 0 to 238 and green 0 to 236 across the 120 by 60 map. Blue alternates 0 and 200 in
    // 10-pixel squares, e.g. (15, 5) gives 15/10 + 5/10 = 1, so blue is 200.
    for (int y = 0; y < map.height(); ++y) {
        for (int x = 0; x < map.width(); ++x)
            map.setPixel(x, y, qRgb(x * 2, y * 4, ((x / 10 + y / 10) % 2) * 200));
    }
    worldMap = dir.filePath(QStringLiteral("map.png"));
    QVERIFY(map.save(worldMap));
}

void TestSequences::frameNames_data()
{
    // The expected names are in plain text order, with f10 between f1 and f2, so the comparison
    // relies on entries listing a folder in that order.
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("%03d") << "globe-%03d.bmp" << 3 << QStringList{"globe-000.bmp", "globe-001.bmp", "globe-002.bmp"};
    QTest::newRow("%d past ten") << "f%d" << 11
                                 << QStringList{"f0", "f1", "f10", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9"};
    // Each %% becomes a single %, so "%%s" leaves a literal "%s" rather than a field, and %01d
    // pads to at least one digit: frame 1 gives "100%-%s-1.png".
    QTest::newRow("%% and printf's fields as text") << "100%%-%%s-%01d.png" << 2
                                                    << QStringList{"100%-%s-0.png", "100%-%s-1.png"};
}

void TestSequences::frameNames()
{
    QFETCH(QString, pattern);
    QFETCH(int, frames);
    QFETCH(QStringList, names);
    QTemporaryDir folder;
    // The run's working folder is the fresh folder, so the relative pattern writes there and the
    // listing holds nothing but the frames. The --vary only gives the sequence something to
    // change.
    const RenderRun run = runRender({QStringLiteral("--frames"), QString::number(frames), QStringLiteral("--vary"),
                                     QStringLiteral("longitude=0:90"), pattern},
                                    folder.path());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(entries(folder.path()), names);
}

void TestSequences::framesEqualSingleRuns_data()
{
    // The sequence, and for a few of its frames the options of a single run
    // with that frame's values: FROM + (TO - FROM) * i / (N - 1), rounded
    QTest::addColumn<QStringList>("sequence");
    QTest::addColumn<QList<int>>("frames");
    QTest::addColumn<QList<QStringList>>("singles");
    // Traced with the rule above: frame 3 of 7 is -180 + 359 * 3 / 6 = -0.5, which rounds away
    // from zero to -1. Frame 6 is the end, 179.
    QTest::newRow("the light swinging round, lens")
        << QStringList{"--frames", "7", "--vary", "longitude=-180:179", "--lens", "1.5", "--phong", "3"}
        << QList<int>{0, 3, 6}
        << QList<QStringList>{{"--longitude", "-180", "--lens", "1.5", "--phong", "3"},
                              {"--longitude", "-1", "--lens", "1.5", "--phong", "3"},
                              {"--longitude", "179", "--lens", "1.5", "--phong", "3"}};
    // Frame 1 of 5: latitude 90 - 180 / 4 = 45, power 0.5 + 2.5 / 4 = 1.125, shown as 1.13, and
    // gamma 2 - 1.99 / 4 = 1.5025, shown as 1.50. Frame 4 is each TO.
    QTest::newRow("light, power and gamma together")
        << QStringList{"--frames", "5", "--vary", "latitude=90:-90", "--vary", "power=0.5:3", "--vary", "gamma=2:0.01",
                       "--longitude", "60"}
        << QList<int>{1, 4}
        << QList<QStringList>{{"--latitude", "45", "--power", "1.13", "--gamma", "1.50", "--longitude", "60"},
                              {"--latitude", "-90", "--power", "3", "--gamma", "0.01", "--longitude", "60"}};
    QTest::newRow("phong, over a texture") << QStringList{"--frames", "3", "--vary", "phong=0:50"} << QList<int>{1}
                                           << QList<QStringList>{{"--phong", "25"}};
}

void TestSequences::framesEqualSingleRuns()
{
    QFETCH(QStringList, sequence);
    QFETCH(QList<int>, frames);
    QFETCH(QList<QStringList>, singles);
    QTemporaryDir folder;
    const QStringList textureOptions{QStringLiteral("--texture"), texture};
    // The same texture goes to the sequence and to every single run, so the only difference
    // between them is the varied values.
    const RenderRun run = runRender(sequence + textureOptions + QStringList{QStringLiteral("frame-%d.bmp")}, folder.path());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // frames and singles are parallel lists: singles[k] is the single run that must reproduce
    // frame frames[k]. Each pass overwrites single.bmp.
    for (qsizetype k = 0; k < frames.size(); ++k) {
        const RenderRun single = runRender(singles[k] + textureOptions + QStringList{QStringLiteral("single.bmp")}, folder.path());
        QVERIFY2(single.exitCode == 0, qPrintable(single.err));
        const QByteArray frame = readAll(folder.filePath(QStringLiteral("frame-%1.bmp").arg(frames[k])));
        // 196662 bytes is a 256 by 256 BMP at 3 bytes a pixel (196608) plus its 54 bytes of
        // headers, so a short frame fails here before the byte comparison.
        QCOMPARE(frame.size(), 196662);
        QVERIFY2(frame == readAll(folder.filePath(QStringLiteral("single.bmp"))), qPrintable(singles[k].join(' ')));
    }
}

void TestSequences::pngFramesNameTheirOwnOptions()
{
    // A turning globe: each PNG frame says which single run makes it, and
    // that run makes the same file, byte for byte
    QTemporaryDir folder;
    // The map is copied into the working folder because the options name it as the relative
    // "map.png", and the single runs replayed from those options must find it there.
    QVERIFY(QFile::copy(worldMap, folder.filePath(QStringLiteral("map.png"))));
    const RenderRun run = runRender({QStringLiteral("--world-map"), QStringLiteral("map.png"), QStringLiteral("--frames"),
                                     QStringLiteral("4"), QStringLiteral("--vary"), QStringLiteral("view-longitude=-180:180"),
                                     QStringLiteral("--vary"), QStringLiteral("view-latitude=-40:40"), QStringLiteral("--latitude"),
                                     QStringLiteral("100"), QStringLiteral("--longitude"), QStringLiteral("40"),
                                     QStringLiteral("--transparent"), QStringLiteral("turn-%02d.png")},
                                    folder.path());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // View longitude -180:180 over 4 frames steps by 120 (-180, -60, 60, 180). View latitude
    // -40:40 steps by 26.67, shown as -13.33 and 13.33. The options list the map and view first,
    // then the light, whatever the command line's order.
    const QStringList expected{
        "--world-map map.png --view-longitude -180 --view-latitude -40 --latitude 100 --longitude 40 --transparent",
        "--world-map map.png --view-longitude -60 --view-latitude -13.33 --latitude 100 --longitude 40 --transparent",
        "--world-map map.png --view-longitude 60 --view-latitude 13.33 --latitude 100 --longitude 40 --transparent",
        "--world-map map.png --view-longitude 180 --view-latitude 40 --latitude 100 --longitude 40 --transparent"};
    QByteArray previous;
    for (int index = 0; index < 4; ++index) {
        // The width of 2 and the '0' fill match the pattern's %02d, so index 0 reads turn-00.png.
        const QByteArray frame = readAll(folder.filePath(QStringLiteral("turn-%1.png").arg(index, 2, 10, QLatin1Char('0'))));
        const QString options = pngText(frame, QStringLiteral("Glomeron-Options"));
        QCOMPARE(options, expected[index]);
        // Splitting on single spaces is enough here because no value in these options contains a
        // space.
        const RenderRun single = runRender(options.split(QLatin1Char(' ')) + QStringList{QStringLiteral("single.png")}, folder.path());
        QVERIFY2(single.exitCode == 0, qPrintable(single.err));
        QVERIFY2(readAll(folder.filePath(QStringLiteral("single.png"))) == frame, qPrintable(options));
        // previous starts empty, so frame 0 passes. Each later frame must differ from the one
        // before, which shows that the view really turned.
        QVERIFY(frame != previous);
        previous = frame;
    }
}

void TestSequences::failureStopsAtItsFrame()
{
    // Frame 2's name is taken by a folder: frames 0 and 1 stay, frame 2
    // leaves nothing, and no later frame is written
    QTemporaryDir folder;
    // A folder already holds frame 2's name, so writing that frame must fail.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("f-2.bmp")));
    const RenderRun run = runRender({QStringLiteral("--frames"), QStringLiteral("5"), QStringLiteral("--vary"),
                                     QStringLiteral("phong=0:4"), QStringLiteral("f-%d.bmp")},
                                    folder.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("frame 2 'f-2.bmp'")), qPrintable(run.err));
    // One newline means the failure is reported as exactly one line.
    QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
    QCOMPARE(entries(folder.path()), (QStringList{"f-0.bmp", "f-1.bmp", "f-2.bmp"}));
    // The folder in entries is the test's own, still a folder, so the failed frame neither
    // replaced nor removed it.
    QVERIFY(QFileInfo(folder.filePath(QStringLiteral("f-2.bmp"))).isDir());
    QCOMPARE(readAll(folder.filePath(QStringLiteral("f-1.bmp"))).size(), 196662);
}

void TestSequences::failureStopsWithLaterFramesUnderWay()
{
    // Frame 2's folder is missing; the frames after it are being written
    // when it fails, and none of them may take its name
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Folders d0 to d11 are made, all but d2, so only frame 2's path has no folder.
    for (int i = 0; i < 12; ++i) {
        if (i != 2)
            QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("d%1").arg(i)));
    }
    const RenderRun run = runRender({QStringLiteral("--frames"), QStringLiteral("12"), QStringLiteral("--vary"),
                                     QStringLiteral("longitude=0:110"), QStringLiteral("d%d/f.bmp")},
                                    folder.path());
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QStringLiteral("glomeron-render: cannot write frame 2 'd2/f.bmp': the folder does not exist\n"));
    for (int i = 0; i < 12; ++i) {
        if (i == 2)
            continue;
        const QString name = QStringLiteral("d%1").arg(i);
        // Only d0 and d1 hold a frame. Every folder after d2 must be empty, with no finished frame
        // and no leftover temporary file.
        QCOMPARE(entries(folder.filePath(name)), i < 2 ? QStringList{"f.bmp"} : QStringList());
    }
    QCOMPARE(readAll(folder.filePath(QStringLiteral("d1/f.bmp"))).size(), 196662);
}

void TestSequences::signalLeavesWholeFramesInOrder_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("afterMs");
    // Four delays for each of two signals make eight rows.
    for (const int afterMs : {40, 90, 160, 260}) {
        QTest::addRow("SIGTERM after %d ms", afterMs) << SIGTERM << afterMs;
        QTest::addRow("SIGINT after %d ms", afterMs) << SIGINT << afterMs;
    }
}

void TestSequences::signalLeavesWholeFramesInOrder()
{
    // Ended part way: the frames there are a run from frame 0 on, each
    // whole, with no temporary file beside them. The sequence is long
    // enough that even the latest signal lands while it is being written:
    // 400 frames took about 300 ms here, so the last row raced the end
    QFETCH(int, signal);
    QFETCH(int, afterMs);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QProcess process;
    process.setWorkingDirectory(folder.path());
    process.start(QStringLiteral(GLOMERON_RENDER),
                  {QStringLiteral("--texture"), texture, QStringLiteral("--frames"), QStringLiteral("2000"),
                   QStringLiteral("--vary"), QStringLiteral("longitude=-180:179"), QStringLiteral("f-%04d.bmp")});
    QVERIFY(process.waitForStarted());
    QThread::msleep(afterMs);
    ::kill(pid_t(process.processId()), signal);
    // Allows up to a minute for the program to stop after the signal.
    QVERIFY(process.waitForFinished(60000));

    const QStringList frames = entries(folder.path());
    // Entry i must be named frame i, so any gap, any out-of-order frame or any extra name, such as
    // a temporary file, fails here.
    for (int i = 0; i < frames.size(); ++i) {
        QCOMPARE(frames[i], QStringLiteral("f-%1.bmp").arg(i, 4, 10, QLatin1Char('0')));
        const QByteArray bytes = readAll(folder.filePath(frames[i]));
        // Every frame left must have the full BMP size and start with the "BM" signature, so a
        // frame cut short by the signal fails.
        QVERIFY2(bytes.size() == 196662 && bytes.startsWith("BM"), qPrintable(frames[i]));
    }
    // Only a run that QProcess reports as crashed must have stopped short of all 2000 frames. A
    // normal exit leaves the count unchecked.
    if (process.exitStatus() == QProcess::CrashExit)
        QVERIFY(frames.size() < 2000);
}

QTEST_GUILESS_MAIN(TestSequences)
#include "tst_sequences.moc"
