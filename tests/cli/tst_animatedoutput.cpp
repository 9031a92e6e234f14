// glomeron-render's animations, streams and pieces of sequences, as a
// process: what the files hold read back through the libraries' own
// decoders, every frame against the single run of its values.
#include "renderprocess.h"
#include "support/animationfiles.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The size in bytes of one bitmap the program writes: fractionalViews expects it for a single run,
// and the stream rows of readerClosingEarly count frames in it.
constexpr qsizetype BitmapBytes = 196662;

// Red, green, blue and 255 for each pixel of a picture file, row by row.
std::vector<std::uint8_t> rgbaOf(const QByteArray &file)
{
    // RGBA8888 stores the bytes red, green, blue, alpha on any machine, so pictures of any file
    // format compare byte for byte; a file that cannot be decoded gives a null image and so an
    // empty vector.
    const QImage image = QImage::fromData(file).convertToFormat(QImage::Format_RGBA8888);
    const auto *bits = image.constBits();
    // Each row of a four-byte-per-pixel image is already a multiple of four bytes, so sizeInBytes
    // covers the pixels with no padding between rows.
    return std::vector<std::uint8_t>(bits, bits + image.sizeInBytes());
}

// The pictures of a stream of PNGs, cut at each IEND chunk.
QList<QByteArray> splitPngs(const QByteArray &stream)
{
    QList<QByteArray> pictures;
    qsizetype start = 0;
    // Starts past the 8-byte PNG signature. Each chunk is a 4-byte length, a 4-byte type, its data
    // and a 4-byte CRC, so the next chunk starts 12 + length bytes on; IEND has length 0 and takes
    // 12.
    qsizetype at = 8;
    while (at + 8 <= stream.size()) {
        const quint32 length = qFromBigEndian<quint32>(stream.constData() + at);
        const QByteArray type = stream.mid(at + 4, 4);
        at += 12 + qsizetype(length);
        if (type == "IEND") {
            pictures << stream.mid(start, at - start);
            start = at;
            // Skips the next picture's signature. A trailing picture without its IEND is dropped,
            // and the loop ends once fewer than 8 bytes remain.
            at += 8;
        }
    }
    return pictures;
}

// The peak signal-to-noise ratio of the colour channels, in decibels.
double psnr(const std::vector<std::uint8_t> &a, const std::vector<std::uint8_t> &b)
{
    double squares = 0.0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Every fourth byte is alpha and is left out of the error.
        if (i % 4 == 3)
            continue;
        const double difference = double(a[i]) - double(b[i]);
        squares += difference * difference;
        ++count;
    }
    // Identical pixels would divide by zero below, so they give infinity, which passes any
    // threshold.
    if (squares == 0.0)
        return INFINITY;
    // Example: a mean squared error of 6.5 gives 10 × log10(65025 / 6.5) ≈ 40 dB; the 30 dB bound
    // used below allows a mean squared error of about 65.
    return 10.0 * std::log10(255.0 * 255.0 / (squares / double(count)));
}

// Frames of one full turn of the view longitude from 180 towards -180. With --cycle the last frame
// stops one step short of -180, as turnFrame computes.
QStringList turn(int frames)
{
    return {"--world-map", "map.png", "--view-latitude", "20.5", "--latitude", "135", "--longitude", "40",
            "--frames", QString::number(frames), "--cycle", "--vary", "view-longitude=180:-180"};
}

// The options of frame `index` of turn(frames) as a single run: the cycle's
// view longitude, in hundredths rounded half away from zero.
QStringList turnFrame(int index, int frames)
{
    // The step to this frame in hundredths of a degree, 36000 being the whole turn. Adding frames
    // / 2 before the division rounds to the nearest hundredth: for 7 frames, frame 1 gives (36000
    // + 3) / 7 = 5143, and so a view of 128.57.
    const int step = 36000 * index;
    const int hundredths = 18000 - (step + frames / 2) / frames;
    // The sign is written on its own because the integer part of a value such as -50 hundredths is
    // 0 and would lose it: -50 becomes "-0.50", 12000 becomes "120.00".
    const QString view = QStringLiteral("%1%2.%3")
                             .arg(hundredths < 0 ? "-" : "")
                             .arg(std::abs(hundredths) / 100)
                             .arg(std::abs(hundredths) % 100, 2, 10, QLatin1Char('0'));
    return {"--world-map", "map.png", "--view-latitude", "20.5", "--latitude", "135", "--longitude", "40",
            "--view-longitude", view};
}

} // namespace

class TestAnimatedOutput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void animatedFiles_data();
    void animatedFiles();
    void losslessWebPFramesAreTheSingleRuns();
    void gifFramesComeClose();
    void transparentAnimations_data();
    void transparentAnimations();
    void singleImageIsOneFrame_data();
    void singleImageIsOneFrame();
    void streamOfPngsIsTheSingleRuns();
    void readerClosingEarly_data();
    void readerClosingEarly();
    void frameRangePiecesAreTheWholeRun();
    void fractionalViews();
    void usageErrorsWriteNothing_data();
    void usageErrorsWriteNothing();

private:
    // One folder shared by every slot: it holds map.png, and each slot writes outputs under names
    // of its own.
    QTemporaryDir dir;
    QString folder() const { return dir.path(); }
    QByteArray single(const QStringList &options, const QString &name = QStringLiteral("single.bmp"));
    std::vector<std::vector<std::uint8_t>> exactFrames(int frames);
};

void TestAnimatedOutput::initTestCase()
{
    QVERIFY(dir.isValid());
    // A map with smooth colours and sharp edges, every region its own
    QImage map(180, 90, QImage::Format_RGB32);
    for (int y = 0; y < map.height(); ++y) {
        for (int x = 0; x < map.width(); ++x)
            map.setPixel(x, y, qRgb(x * 255 / 179, y * 255 / 89, ((x / 15 + y / 15) % 2) * 160 + 40));
    }
    QVERIFY(map.save(dir.filePath(QStringLiteral("map.png"))));
}

// Renders with `options` into `name` in the shared folder and returns the file's bytes; a failed
// run is only warned about, so the comparison that follows fails.
QByteArray TestAnimatedOutput::single(const QStringList &options, const QString &name)
{
    const RenderRun run = runRender(options + QStringList{name}, folder());
    if (run.exitCode != 0)
        qWarning("%s", qPrintable(run.err));
    return readAll(dir.filePath(name));
}

// The pixels of each frame of turn(frames), as numbered bitmaps (each the
// single run of its values, as tst_sequences shows); one of them checked
// against its single run here too.
std::vector<std::vector<std::uint8_t>> TestAnimatedOutput::exactFrames(int frames)
{
    std::vector<std::vector<std::uint8_t>> exact;
    // "%d" in the name makes the program write one numbered bitmap per frame, starting at
    // exact-0.bmp.
    const RenderRun run = runRender(turn(frames) + QStringList{"exact-%d.bmp"}, folder());
    if (run.exitCode != 0)
        return exact;
    for (int index = 0; index < frames; ++index)
        exact.push_back(rgbaOf(readAll(dir.filePath(QStringLiteral("exact-%1.bmp").arg(index)))));
    // Only the middle frame is rendered again on its own. A failed run, or a mismatch here,
    // returns fewer frames than asked, and each caller's size check fails.
    const int middle = frames / 2;
    if (exact[std::size_t(middle)] != rgbaOf(single(turnFrame(middle, frames))))
        exact.clear();
    return exact;
}

void TestAnimatedOutput::animatedFiles_data()
{
    // The options after the turn's, the file, and what it must store: the
    // delay of each frame in the format's unit and the loop count
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("delay");
    QTest::addColumn<int>("loopCount");
    // WebP stores delays in milliseconds and GIF in hundredths of a second: at 25 a second that is
    // 40 and 4. A loop count of 0 means for ever.
    QTest::newRow("WebP, 25 a second, for ever") << QStringList{} << "globe.webp" << 6 << 40 << 0;
    QTest::newRow("GIF, 25 a second, for ever") << QStringList{} << "globe.gif" << 6 << 4 << 0;
    // 1000 / 30 ≈ 33.3 is stored as 33 ms, and 100 / 30 ≈ 3.3 as 3 hundredths.
    QTest::newRow("WebP, 30 a second: 33 ms") << QStringList{"--fps", "30"} << "a.webp" << 5 << 33 << 0;
    QTest::newRow("GIF, 30 a second: 3 hundredths") << QStringList{"--fps", "30"} << "a.gif" << 5 << 3 << 0;
    // 100 / 40 = 2.5 hundredths, which is stored as 3.
    QTest::newRow("GIF, 40 a second: 2.5 rounds up") << QStringList{"--fps", "40", "--loop", "3"} << "a.gif" << 4 << 3 << 3;
    QTest::newRow("WebP, 1 a second, once") << QStringList{"--fps", "1", "--loop", "1"} << "b.WEBP" << 3 << 1000 << 1;
    // A name with no ending, so --format alone decides the format.
    QTest::newRow("WebP by --format, 100 a second") << QStringList{"--format", "webp", "--fps", "100", "--loop", "65535"}
                                                     << "turn" << 4 << 10 << 65535;
    QTest::newRow("lossy WebP") << QStringList{"--quality", "50"} << "lossy.webp" << 4 << 40 << 0;
}

void TestAnimatedOutput::animatedFiles()
{
    QFETCH(QStringList, options);
    QFETCH(QString, output);
    QFETCH(int, frames);
    QFETCH(int, delay);
    QFETCH(int, loopCount);
    const RenderRun run = runRender(turn(frames) + options + QStringList{output}, folder());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QByteArray file = readAll(dir.filePath(output));
    // The format is told by the file's first bytes, not its name, since "turn" has no ending and
    // "b.WEBP" is in capitals.
    const bool gif = file.startsWith("GIF8");
    QVERIFY(gif || file.startsWith("RIFF"));
    const std::optional<DecodedAnimation> animation = gif ? decodeGif(file) : decodeWebP(file);
    QVERIFY(animation);
    QCOMPARE(animation->width, 256);
    QCOMPARE(animation->height, 256);
    QCOMPARE(int(animation->frames.size()), frames);
    QCOMPARE(animation->loopCount, loopCount);
    for (const DecodedFrame &frame : animation->frames)
        QCOMPARE(frame.delay, delay);
    // Nothing but the file is left in the folder
    QVERIFY(!QDir(folder()).entryList(QDir::Files | QDir::Hidden).join(' ').contains(QLatin1String(".tmp")));
}

void TestAnimatedOutput::losslessWebPFramesAreTheSingleRuns()
{
    const int frames = 7;
    const RenderRun run = runRender(turn(frames) + QStringList{"lossless.webp"}, folder());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const std::optional<DecodedAnimation> animation = decodeWebP(readAll(dir.filePath(QStringLiteral("lossless.webp"))));
    QVERIFY(animation);
    QCOMPARE(int(animation->frames.size()), frames);
    // Lossless WebP must give back every frame's pixels exactly.
    const std::vector<std::vector<std::uint8_t>> exact = exactFrames(frames);
    QCOMPARE(int(exact.size()), frames);
    for (int index = 0; index < frames; ++index)
        QVERIFY2(animation->frames[std::size_t(index)].rgba == exact[std::size_t(index)], qPrintable(QString::number(index)));
}

void TestAnimatedOutput::gifFramesComeClose()
{
    // At most 256 colours a frame, and every frame at least 30 dB from the
    // exact one
    const int frames = 6;
    const RenderRun run = runRender(turn(frames) + QStringList{"close.gif"}, folder());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const std::optional<DecodedAnimation> animation = decodeGif(readAll(dir.filePath(QStringLiteral("close.gif"))));
    QVERIFY(animation);
    QCOMPARE(int(animation->frames.size()), frames);
    const std::vector<std::vector<std::uint8_t>> exact = exactFrames(frames);
    QCOMPARE(int(exact.size()), frames);
    for (int index = 0; index < frames; ++index) {
        const DecodedFrame &frame = animation->frames[std::size_t(index)];
        QCOMPARE(frame.width, 256);
        // colorCount is checked against the GIF limit of 256 colours a frame, and the pixels
        // against the exact frames through psnr.
        QVERIFY(frame.colorCount <= 256);
        const double decibels = psnr(frame.rgba, exact[std::size_t(index)]);
        QVERIFY2(decibels >= 30.0, qPrintable(QStringLiteral("frame %1: %2 dB").arg(index).arg(decibels)));
    }
}

void TestAnimatedOutput::transparentAnimations_data()
{
    QTest::addColumn<QString>("output");
    QTest::newRow("WebP") << "clear.webp";
    QTest::newRow("GIF") << "clear.gif";
}

void TestAnimatedOutput::transparentAnimations()
{
    // The pixels whose rays miss the sphere are transparent, as the PNG's
    // alpha says, and the others opaque
    QFETCH(QString, output);
    // Frame 1 of a three-frame turn is the view 180 − 120 = 60.00, which turnFrame(1, 3) renders
    // on its own as a PNG.
    const RenderRun run = runRender(turn(3) + QStringList{"--transparent", output}, folder());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QByteArray file = readAll(dir.filePath(output));
    const std::optional<DecodedAnimation> animation = file.startsWith("GIF8") ? decodeGif(file) : decodeWebP(file);
    QVERIFY(animation);
    const std::vector<std::uint8_t> png = rgbaOf(single(turnFrame(1, 3) + QStringList{"--transparent"}, "clear.png"));
    const std::vector<std::uint8_t> &rgba = animation->frames.at(1).rgba;
    int transparent = 0;
    // Steps over the alpha bytes only, so colours may differ but transparency must match exactly.
    for (std::size_t i = 3; i < png.size(); i += 4) {
        QCOMPARE(int(rgba[i]), int(png[i]));
        transparent += png[i] == 0;
    }
    // Requires many transparent pixels, so that the comparison above cannot pass on a frame
    // without any.
    QVERIFY(transparent > 10000);
}

void TestAnimatedOutput::singleImageIsOneFrame_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output");
    QTest::newRow("a .gif name") << QStringList{"--fps", "10", "--loop", "2"} << "one.gif";
    QTest::newRow("a .webp name") << QStringList{"--loop", "2"} << "one.webp";
    // Two numbered one-frame GIFs; the second, n-1.gif, is the one checked.
    QTest::newRow("numbered one-frame GIFs") << QStringList{"--frames", "2", "--vary", "power=1:2"} << "n-%d.gif";
}

void TestAnimatedOutput::singleImageIsOneFrame()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    const RenderRun run = runRender(QStringList{"--world-map", "map.png"} + arguments + QStringList{output}, folder());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QString name = QString(output).replace(QLatin1String("%d"), QLatin1String("1"));
    const QByteArray file = readAll(dir.filePath(name));
    const std::optional<DecodedAnimation> animation = file.startsWith("GIF8") ? decodeGif(file) : decodeWebP(file);
    QVERIFY(animation);
    QCOMPARE(int(animation->frames.size()), 1);
    // Only WebP is compared pixel for pixel; a GIF frame is limited to 256 colours.
    if (!file.startsWith("GIF8")) {
        const std::vector<std::uint8_t> exact = rgbaOf(single({"--world-map", "map.png"}));
        QVERIFY(animation->frames[0].rgba == exact);
    }
}

void TestAnimatedOutput::streamOfPngsIsTheSingleRuns()
{
    // N PNGs one after another, each the single run's pixels
    const int frames = 5;
    // "-" sends the frames to standard output as one stream of PNGs.
    const RenderRun run = runRender(turn(frames) + QStringList{"-"}, folder());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QList<QByteArray> pictures = splitPngs(run.out);
    QCOMPARE(int(pictures.size()), frames);
    const std::vector<std::vector<std::uint8_t>> exact = exactFrames(frames);
    QCOMPARE(int(exact.size()), frames);
    for (int index = 0; index < frames; ++index) {
        QVERIFY(pictures[index].startsWith("\x89PNG"));
        QVERIFY2(rgbaOf(pictures[index]) == exact[std::size_t(index)], qPrintable(QString::number(index)));
    }
}

void TestAnimatedOutput::readerClosingEarly_data()
{
    // How many bytes the reader takes before it closes the pipe, and the
    // line that says where the stream stopped
    QTest::addColumn<qsizetype>("bytes");
    QTest::addColumn<QString>("line");
    // Frames are numbered from 0, so two whole bitmaps read end "after frame 1"; one byte more is
    // still only a part of frame 2, and the line does not change.
    QTest::newRow("none") << qsizetype(0) << "glomeron-render: the reader closed standard output before frame 0\n";
    QTest::newRow("two frames") << 2 * BitmapBytes << "glomeron-render: the reader closed standard output after frame 1\n";
    QTest::newRow("two frames and a byte") << 2 * BitmapBytes + 1
                                           << "glomeron-render: the reader closed standard output after frame 1\n";
}

void TestAnimatedOutput::readerClosingEarly()
{
    // Exit 1 and one line, never a death by SIGPIPE
    QFETCH(qsizetype, bytes);
    QFETCH(QString, line);
    int ends[2];
    // O_CLOEXEC keeps both ends out of the child, except for the write end that dup2 places on its
    // standard output, which dup2 leaves open across exec.
    QVERIFY(::pipe2(ends, O_CLOEXEC) == 0);
    const int writeEnd = ends[1];
    std::thread reader([&] {
        // The reader takes exactly `bytes` and then closes its end, so every later write by the
        // child fails with EPIPE.
        QByteArray buffer(bytes + 1, '\0');
        qsizetype got = 0;
        while (got < bytes) {
            const ssize_t n = ::read(ends[0], buffer.data() + got, std::size_t(bytes - got));
            if (n <= 0)
                break;
            got += n;
        }
        ::close(ends[0]);
    });
    const RenderRun run = runRender({"--frames", "6", "--vary", "power=1:2", "--format", "bmp", "-"},
                                    [writeEnd](QProcess &process) {
                                        process.setChildProcessModifier([writeEnd] {
                                            // Restores the default action of SIGPIPE in the child,
                                            // so a write that raised it and let it through would
                                            // end the child by the signal, and runRender would
                                            // report -1 instead of 1.
                                            std::signal(SIGPIPE, SIG_DFL);
                                            ::dup2(writeEnd, STDOUT_FILENO);
                                        });
                                    });
    ::close(writeEnd);
    reader.join();
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, line);
}

void TestAnimatedOutput::frameRangePiecesAreTheWholeRun()
{
    // Two pieces from two processes make exactly the files of the whole run
    QTemporaryDir whole;
    QTemporaryDir pieces;
    QVERIFY(QFile::copy(dir.filePath("map.png"), whole.filePath("map.png")));
    QVERIFY(QFile::copy(dir.filePath("map.png"), pieces.filePath("map.png")));
    const int frames = 6;
    QVERIFY(runRender(turn(frames) + QStringList{"f-%d.png"}, whole.path()).exitCode == 0);
    // The range "0:2" includes both ends: frames 0, 1 and 2, and no other file.
    QVERIFY(runRender(turn(frames) + QStringList{"--frame-range", "0:2", "f-%d.png"}, pieces.path()).exitCode == 0);
    QCOMPARE(QDir(pieces.path()).entryList({"f-*"}, QDir::Files), (QStringList{"f-0.png", "f-1.png", "f-2.png"}));
    QVERIFY(runRender(turn(frames) + QStringList{"--frame-range", "3:5", "f-%d.png"}, pieces.path()).exitCode == 0);
    for (int index = 0; index < frames; ++index) {
        const QString name = QStringLiteral("f-%1.png").arg(index);
        const QByteArray piece = readAll(pieces.filePath(name));
        QVERIFY(!piece.isEmpty());
        // Every file written by the two pieces must be byte for byte the file written by the
        // single run.
        QVERIFY2(piece == readAll(whole.filePath(name)), qPrintable(name));
    }
}

void TestAnimatedOutput::fractionalViews()
{
    // Hundredths move the view; whole degrees written with decimals are the
    // same command
    const QStringList map{"--world-map", "map.png"};
    const QByteArray whole = single(map + QStringList{"--view-longitude", "12", "--view-latitude", "-7"}, "a.bmp");
    // Trailing zeros do not change the view, so the files are identical.
    const QByteArray withZeros = single(map + QStringList{"--view-longitude", "12.00", "--view-latitude", "-7.0"}, "b.bmp");
    const QByteArray hundredth = single(map + QStringList{"--view-longitude", "12.01", "--view-latitude", "-7"}, "c.bmp");
    const QByteArray latitude = single(map + QStringList{"--view-longitude", "12", "--view-latitude", "-7.01"}, "d.bmp");
    QCOMPARE(whole.size(), BitmapBytes);
    QVERIFY(whole == withZeros);
    QVERIFY(whole != hundredth);
    QVERIFY(whole != latitude);
    QVERIFY(hundredth != latitude);
}

void TestAnimatedOutput::usageErrorsWriteNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    const QStringList frames{"--world-map", "map.png", "--frames", "4", "--vary", "view-longitude=0:-90"};
    QTest::newRow("--fps with PNG frames") << frames + QStringList{"--fps", "30", "u-%d.png"};
    QTest::newRow("--loop with a PNG") << QStringList{"--loop", "1", "u.png"};
    QTest::newRow("--quality with a bitmap") << QStringList{"--quality", "50", "u.bmp"};
    QTest::newRow("--quality with a PNG") << QStringList{"--quality", "50", "u.png"};
    QTest::newRow("--quality with a GIF") << frames + QStringList{"--quality", "50", "u.gif"};
    // Four frames are numbered 0 to 3, so a range ending at 4 is past the last.
    QTest::newRow("--frame-range past the last") << frames + QStringList{"--frame-range", "2:4", "u-%d.png"};
    QTest::newRow("--frame-range reversed") << frames + QStringList{"--frame-range", "2:1", "u-%d.png"};
    QTest::newRow("--frame-range with an animated file") << frames + QStringList{"--frame-range", "0:1", "u.webp"};
    QTest::newRow("--frame-range with a stream") << frames + QStringList{"--frame-range", "0:1", "-"};
    QTest::newRow("--cycle without --frames") << QStringList{"--cycle", "u.png"};
    QTest::newRow("--cycle without --vary") << QStringList{"--frames", "3", "--cycle", "u.webp"};
    // Views are read to hundredths at most, so a third decimal is a usage error.
    QTest::newRow("a view of three decimals") << QStringList{"--world-map", "map.png", "--view-longitude", "1.234", "u.webp"};
    QTest::newRow("--fps 0") << frames + QStringList{"--fps", "0", "u.gif"};
}

void TestAnimatedOutput::usageErrorsWriteNothing()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir empty;
    QVERIFY(QFile::copy(dir.filePath("map.png"), empty.filePath("map.png")));
    const RenderRun run = runRender(arguments, empty.path());
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    // A usage error writes no file at all, hidden temporaries included, and nothing to standard
    // output.
    QCOMPARE(QDir(empty.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"map.png"});
}

QTEST_GUILESS_MAIN(TestAnimatedOutput)
#include "tst_animatedoutput.moc"
