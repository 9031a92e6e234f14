// The memory glomeron-render really takes to read a texture or a world map,
// measured as the peak resident memory of the process: files whose texts,
// comments or conversion once took many times the limit either load within
// a stated bound or are refused, with the figure, before anything is
// decoded.
#include "support/pngfile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr qint64 Megabyte = 1024 * 1024;

// What the program itself takes beside the file and the picture: Qt's
// libraries, the texture box and the image (about 16 MB here), with room.
constexpr qint64 ProgramBytes = 40 * Megabyte;

struct MeasuredRun {
    int exitCode = -1;
    QString err;
    qint64 peakBytes = -1;
};

// Runs the program in `folder` and measures its peak resident memory,
// which the kernel reports for the one child waited for. The child is a
// copy of this process until it runs the program, and the peak counts
// that copy's resident memory too: this process keeps no large data while
// it runs one.
MeasuredRun runMeasured(const QString &program, const QStringList &arguments, const QString &folder)
{
    QList<QByteArray> words{QFile::encodeName(program)};
    for (const QString &argument : arguments)
        words.append(QFile::encodeName(argument));
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const QString errPath = folder + QStringLiteral("/stderr.txt");
    const QByteArray errName = QFile::encodeName(errPath);

    // Not posix_spawn: its child shares this process's memory until it runs
    // the program, and the peak would include this process's own peak
    MeasuredRun run;
    const pid_t child = fork();
    if (child < 0)
        return run;
    if (child == 0) {
        const int out = ::open("/dev/null", O_WRONLY);
        const int err = ::open(errName.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status))
        return run;
    run.exitCode = WEXITSTATUS(status);
    run.peakBytes = qint64(usage.ru_maxrss) * 1024;
    QFile err(errPath);
    if (err.open(QIODevice::ReadOnly))
        run.err = QString::fromUtf8(err.readAll());
    return run;
}

// A 1 x 1 RGB PNG carrying `chunks` before its pixels.
QByteArray pixelWith(const QByteArray &chunks)
{
    return uniformPng(1, 1, 8, 2, QByteArray("\0\x10\x20\x30", 4), chunks);
}

QByteArray textChunk(const QByteArray &text)
{
    return pngChunk("tEXt", "Comment" + QByteArray(1, '\0') + text);
}

// The files, made only when a case runs so that this process stays small.
QByteArray hundredTextsOfAMegabyte()
{
    return pixelWith(textChunk(QByteArray(Megabyte, 'a')).repeated(100));
}

QByteArray oneTextOfAHundredMegabytes()
{
    return pixelWith(textChunk(QByteArray(100 * Megabyte, 'a')));
}

QByteArray twentyCompressedTexts()
{
    return pixelWith(pngChunk("zTXt", "Comment" + QByteArray(2, '\0') + zlibStream(QByteArray(7900000, 'a'), 9))
                         .repeated(20));
}

// A 16 x 16 JPEG carrying 1,600 comment segments of 65,533 bytes each.
QByteArray jpegWithComments()
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(qRgb(50, 100, 150));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    const QByteArray comment = QByteArray("\xFF\xFE\xFF\xFF", 4) + QByteArray(65533, 'c');
    return jpeg.left(2) + comment.repeated(1600) + jpeg.mid(2);
}

QByteArray oneBitMap()
{
    return uniformPng(30000, 30000, 1, 0, QByteArray(1 + 3750, '\0'));
}

QByteArray rgbMap()
{
    return uniformPng(2900, 2900, 8, 2, QByteArray(1, '\0') + QByteArray("\x20\x60\xa0").repeated(2900));
}

// An 8192 x 4096 map of one byte a pixel: 32 MB decoded and 128 MB
// converted, more than any other picture may take.
QByteArray indexedMap()
{
    QByteArray row(1 + 8192, '\0');
    for (int x = 0; x < 8192; ++x)
        row[1 + x] = char(x / 512 % 2);
    return uniformPng(8192, 4096, 8, 3, row, pngChunk("PLTE", QByteArray("\x20\x60\xa0\xa0\x60\x20", 6)));
}

// A 21600 x 10800 JPEG, written once into `folder`: 900 MB while this
// process makes it, freed before any program runs.
QString largeJpegMap(const QString &folder)
{
    const QString path = folder + QStringLiteral("/map.jpg");
    if (QFileInfo::exists(path))
        return path;
    QImage map(21600, 10800, QImage::Format_RGB32);
    if (map.isNull())
        return QString();
    for (int y = 0; y < map.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(map.scanLine(y));
        for (int x = 0; x < map.width(); ++x)
            line[x] = qRgb(x * 7 % 256, y * 5 % 256, (x ^ y) * 3 % 256);
    }
    return QImageWriter(path, "jpeg").write(map) ? path : QString();
}

using MakeFile = QByteArray (*)();

} // namespace

Q_DECLARE_METATYPE(MakeFile)

class TestLoadMemory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void smallFiles_data();
    void smallFiles();
    void hundredMegabyteFiles_data();
    void hundredMegabyteFiles();
    void largeMap_data();
    void largeMap();

private:
    void addColumns();
    void checkPeak();

    QTemporaryDir dir;
};

void TestLoadMemory::initTestCase()
{
#ifdef __SANITIZE_ADDRESS__
    // AddressSanitizer's shadow memory and its quarantine of freed blocks
    // are in every peak, and they are not the program's
    QSKIP("peak memory is not measurable under AddressSanitizer");
#endif
    QVERIFY(dir.isValid());
    QVERIFY(QFileInfo(QStringLiteral(GLOMERON_RENDER)).isExecutable());
}

void TestLoadMemory::addColumns()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<MakeFile>("makeFile");
    QTest::addColumn<qint64>("pictureBytes"); // decoded, at its format's bytes per pixel
    QTest::addColumn<QString>("refusal");     // empty: it loads
}

void TestLoadMemory::smallFiles_data()
{
    addColumns();
    // This took 810 MB: Qt kept every text several times
    QTest::newRow("20 compressed texts of 7.9 MB in a 154 kB file")
        << "--texture" << &twentyCompressedTexts << qint64(4) << QString();
    // This one took 3.64 GB: the map converted to four bytes a pixel
    // (112,560,000 bytes at one bit a pixel, 3,600,000,000 converted)
    QTest::newRow("30000 x 30000 map at one bit a pixel, a 109 kB file")
        << "--world-map" << &oneBitMap << qint64(0)
        << "loading it would take 3541 MB, more than the 1024 MB this program allows";
    // A map of four bytes a pixel is converted in place: a copy beside it
    // would exceed the bound
    QTest::newRow("2900 x 2900 map at four bytes a pixel")
        << "--world-map" << &rgbMap << qint64(2900) * 2900 * 4 << QString();
    // Refused by the 128 MB of any other picture; a map may take 1 GB, and
    // a PNG is decoded whole
    QTest::newRow("8192 x 4096 map at one byte a pixel")
        << "--world-map" << &indexedMap << qint64(8192) * 4096 * (1 + 4) << QString();
}

void TestLoadMemory::smallFiles()
{
    checkPeak();
}

void TestLoadMemory::hundredMegabyteFiles_data()
{
    addColumns();
    // Each of these took 630 to 730 MB: Qt kept every text several times
    QTest::newRow("100 text chunks of 1 MB") << "--texture" << &hundredTextsOfAMegabyte << qint64(4) << QString();
    QTest::newRow("one text chunk of 100 MB") << "--texture" << &oneTextOfAHundredMegabytes << qint64(4) << QString();
    QTest::newRow("100 MB of JPEG comments") << "--texture" << &jpegWithComments << qint64(16 * 16 * 4) << QString();
}

void TestLoadMemory::hundredMegabyteFiles()
{
    checkPeak();
}

// Writes the case's file, reads it with the program, and holds the
// program's peak memory to the file, the decoded picture and the program's
// own memory.
void TestLoadMemory::checkPeak()
{
    QFETCH(QString, option);
    QFETCH(MakeFile, makeFile);
    QFETCH(qint64, pictureBytes);
    QFETCH(QString, refusal);
    const QString picture = dir.filePath(QStringLiteral("picture"));
    qint64 fileBytes = 0;
    {
        const QByteArray bytes = makeFile();
        fileBytes = bytes.size();
        QFile file(picture);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), fileBytes);
    }

    const MeasuredRun run = runMeasured(QStringLiteral(GLOMERON_RENDER),
                                        {option, picture, dir.filePath(QStringLiteral("out.bmp"))}, dir.path());
    qInfo("peak %.1f MB", double(run.peakBytes) / double(Megabyte));
    if (refusal.isEmpty()) {
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    } else {
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(refusal), qPrintable(run.err));
    }
    const qint64 bound = fileBytes + pictureBytes + ProgramBytes;
    QVERIFY2(run.peakBytes > 0 && run.peakBytes < bound,
             qPrintable(QStringLiteral("peak %1 MB, bound %2 MB").arg(run.peakBytes / Megabyte).arg(bound / Megabyte)));
}

void TestLoadMemory::largeMap_data()
{
    // A map over 128 MB is decoded at the smallest eighth of its size that
    // still gives two map pixels per texel at the centre of the texture box
    // (at least 1021 x 802 for a box of 256, 4093 x 3214 for 1024,
    // 16381 x 12865 for 4096), and the process stays within the figure:
    // glomeron-render drawing an image of that size, and the probe, which
    // also says the size it decoded the map at
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("side");
    QTest::addColumn<QSize>("decoded");
    QTest::addColumn<int>("ceilingMB");
    const QString render = QStringLiteral(GLOMERON_RENDER);
    const QString probe = QStringLiteral(MAPLOADPROBE);
    QTest::newRow("glomeron-render, box of 256") << render << 256 << QSize(2700, 1350) << 150;
    QTest::newRow("glomeron-render --size 1024") << render << 1024 << QSize(8100, 4050) << 300;
    QTest::newRow("glomeron-render --size 4096") << render << 4096 << QSize(21600, 10800) << 1200;
    QTest::newRow("box of 256") << probe << 256 << QSize(2700, 1350) << 150;
    QTest::newRow("box of 1024") << probe << 1024 << QSize(8100, 4050) << 300;
    QTest::newRow("box of 4096") << probe << 4096 << QSize(21600, 10800) << 1200;
}

void TestLoadMemory::largeMap()
{
    QFETCH(QString, program);
    QFETCH(int, side);
    QFETCH(QSize, decoded);
    QFETCH(int, ceilingMB);
    const QString map = largeJpegMap(dir.path());
    QVERIFY2(!map.isEmpty(), "cannot write the map");
    const qint64 fileBytes = QFileInfo(map).size();
    const bool probe = program == QStringLiteral(MAPLOADPROBE);
    QStringList arguments{QString::number(side), map};
    if (!probe) {
        arguments = QStringList{QStringLiteral("--world-map"), map, dir.filePath(QStringLiteral("out.bmp"))};
        if (side != 256)
            arguments << QStringLiteral("--size") << QString::number(side);
    }

    const MeasuredRun run = runMeasured(program, arguments, dir.path());
    qInfo("file %.1f MB, peak %.1f MB", double(fileBytes) / double(Megabyte), double(run.peakBytes) / double(Megabyte));
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    if (probe)
        QCOMPARE(run.err.trimmed(), QStringLiteral("decoded %1x%2").arg(decoded.width()).arg(decoded.height()));
    // The map, and for an image of its own size 12 bytes a pixel: the
    // image, the texture box and the file's bytes
    const qint64 imageBytes = probe ? 0 : qint64(side) * side * 12;
    const qint64 bound = fileBytes + qint64(decoded.width()) * decoded.height() * 4 + imageBytes + ProgramBytes;
    QVERIFY2(run.peakBytes > 0 && run.peakBytes < bound,
             qPrintable(QStringLiteral("peak %1 MB, bound %2 MB").arg(run.peakBytes / Megabyte).arg(bound / Megabyte)));
    QVERIFY(run.peakBytes < ceilingMB * Megabyte);
}

QTEST_GUILESS_MAIN(TestLoadMemory)
#include "tst_loadmemory.moc"
