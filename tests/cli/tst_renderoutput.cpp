// What glomeron-render writes and where: formats by name and --format,
// standard output, the alpha mask of --transparent, the text chunks, the
// resolution, names that are not plain ASCII, and output that cannot be
// written at all.
#include "pngtext.h"
#include "renderprocess.h"

#include "pictures/reading.h"
#include "pictures/texture.h"
#include "render/context.h"
#include "render/headlesshost.h"
#include "render/renderpass.h"
#include "support/filestate.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <memory>

namespace {

using FileState::entries;

// Lets QImageReader pick the format from the bytes themselves, so one helper decodes BMP, PNG and
// JPEG output alike; a read that fails gives a null image, which then fails the comparisons that
// use it.
QImage decoded(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    return reader.read();
}

// Runs a shell command line, as a user would paste it.
RenderRun runShell(const QString &commandLine, const QString &workingDirectory)
{
    // The command line goes to /bin/sh -c unchanged, so quoting, $(...) and printf escapes in it
    // are the shell's to expand, not Qt's.
    QProcess shell;
    shell.setWorkingDirectory(workingDirectory);
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), commandLine});
    RenderRun run;
    // If the shell takes more than 60 seconds or ends by a signal, the returned run is left as
    // RenderRun's default, with none of the shell's output or exit code.
    if (shell.waitForFinished(60000) && shell.exitStatus() == QProcess::NormalExit) {
        run.exitCode = shell.exitCode();
        run.out = shell.readAllStandardOutput();
        run.err = QString::fromUtf8(shell.readAllStandardError());
    }
    return run;
}

// Makes one single-quoted shell word: each ' becomes '\'' (end the quote, an escaped quote,
// reopen). For example, tex 'one'.png becomes 'tex '\''one'\''.png', the form textChunks_data
// expects in the PNG options chunk.
QString shellWord(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace

// The texture and most outputs share one folder for the whole run, so files from earlier rows stay
// there; tests that count a folder's entries either take a snapshot first or make a QTemporaryDir
// of their own.
class TestRenderOutput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void formats_data();
    void formats();
    void standardOutput_data();
    void standardOutput();
    void transparentWhereRaysMiss_data();
    void transparentWhereRaysMiss();
    void textChunks_data();
    void textChunks();
    void bitmapSaysNinetySixDotsPerInch();
    void bitmapsWithoutImagePlugins_data();
    void bitmapsWithoutImagePlugins();
    void namesInUtf8AreWrittenExactly();
    void namesNotInUtf8AreRefused_data();
    void namesNotInUtf8AreRefused();
    void controlCharactersAreEscaped();
    void fullDevice_data();
    void fullDevice();
    void versionLine();
    void usageErrorsWriteNothing_data();
    void usageErrorsWriteNothing();
    void savedTextureFitsItsSize_data();
    void savedTextureFitsItsSize();

private:
    QTemporaryDir dir;
    QString texture;
};

void TestRenderOutput::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(QFileInfo(QStringLiteral(GLOMERON_RENDER)).isExecutable());
    // A 256 x 256 gradient with red = x, green = y and blue = 255 - (x + y) / 2. For example (0,
    // 0) is (0, 0, 255) and (255, 255) is (255, 255, 0), so a wrong orientation or offset changes
    // the rendered pixels.
    QImage picture(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x)
            picture.setPixel(x, y, qRgb(x, y, 255 - (x + y) / 2));
    }
    texture = dir.filePath(QStringLiteral("texture.png"));
    QVERIFY(picture.save(texture));
}

void TestRenderOutput::formats_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("magic");
    // The magic bytes are the formats' own signatures: "BM" for a bitmap, 0x89 "PNG" for PNG, and
    // FF D8 FF for a JPEG.
    QTest::newRow(".bmp") << QStringList{} << "a.bmp" << QByteArray("BM");
    QTest::newRow(".png") << QStringList{} << "a.png" << QByteArray("\x89PNG");
    QTest::newRow(".jpg") << QStringList{} << "a.jpg" << QByteArray("\xff\xd8\xff");
    // Upper-case .JPEG still picks JPEG, so the extension is matched without regard to case; the
    // rows with no extension or an unknown one show a bitmap as the fallback and --format winning
    // over the name.
    QTest::newRow(".JPEG") << QStringList{} << "A.JPEG" << QByteArray("\xff\xd8\xff");
    QTest::newRow("no extension") << QStringList{} << "a" << QByteArray("BM");
    QTest::newRow("--format png, unknown extension") << QStringList{"--format", "png"} << "a.out" << QByteArray("\x89PNG");
    QTest::newRow("--format jpeg, no extension") << QStringList{"--format", "jpeg"} << "b" << QByteArray("\xff\xd8\xff");
}

void TestRenderOutput::formats()
{
    QFETCH(QStringList, options);
    QFETCH(QString, name);
    QFETCH(QByteArray, magic);
    const QString output = dir.filePath(name);
    const RenderRun run = runRender(options + QStringList{QStringLiteral("--texture"), texture, output});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.err.isEmpty());
    QVERIFY(run.out.isEmpty());
    const QByteArray bytes = readAll(output);
    QVERIFY(bytes.startsWith(magic));

    // Lossless formats hold the pass's image exactly
    if (magic != "\xff\xd8\xff") {
        auto host = std::make_unique<Render::HeadlessHost>();
        host->textureBox = Pictures::composeTexture(QImage(texture), Pixels::TextureBackground);
        Render::Context context;
        Render::renderPass(Render::Settings(), *host, context);
        QVERIFY(Pictures::rasterFromImage(decoded(bytes)) == host->imageBox);
    }
}

void TestRenderOutput::standardOutput_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("sameAs");
    QTest::newRow("a bitmap") << QStringList{} << "same.bmp";
    QTest::newRow("--format png") << QStringList{"--format", "png"} << "same.png";
    QTest::newRow("--format jpg") << QStringList{"--format", "jpg"} << "same.jpg";
}

void TestRenderOutput::standardOutput()
{
    // "-" writes the very bytes a file of that format gets, and no file
    QFETCH(QStringList, options);
    QFETCH(QString, sameAs);
    const QStringList light{QStringLiteral("--texture"), texture, QStringLiteral("--latitude"), QStringLiteral("40")};
    const QStringList before = entries(dir.path());
    // The run happens inside the shared folder, so if "-" were taken as a file name the entry
    // comparison below would catch it.
    const RenderRun toStandardOutput = runRender(options + light + QStringList{QStringLiteral("-")}, dir.path());
    QCOMPARE(toStandardOutput.exitCode, 0);
    QVERIFY(toStandardOutput.err.isEmpty());
    QCOMPARE(entries(dir.path()), before);

    const QString file = dir.filePath(sameAs);
    // The file run leaves out --format, so the format comes from sameAs's extension; byte equality
    // then shows that "-" with --format writes what a file of that type gets.
    QCOMPARE(runRender(light + QStringList{file}).exitCode, 0);
    QCOMPARE(toStandardOutput.out, readAll(file));
}

void TestRenderOutput::transparentWhereRaysMiss_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("lens");
    QTest::addColumn<int>("blackHits");
    QTest::newRow("orthographic") << QStringList{} << false << 0;
    QTest::newRow("lit from behind: black hits stay opaque") << QStringList{"--longitude", "150"} << false << 10000;
    QTest::newRow("lens 0.25") << QStringList{"--lens", "0.25", "--latitude", "30", "--longitude", "60"} << true << 0;
}

void TestRenderOutput::transparentWhereRaysMiss()
{
    QFETCH(QStringList, options);
    QFETCH(bool, lens);
    QFETCH(int, blackHits);
    const QString opaque = dir.filePath(QStringLiteral("opaque.png"));
    const QString transparent = dir.filePath(QStringLiteral("transparent.png"));
    const QStringList common = options + QStringList{QStringLiteral("--texture"), texture};
    // The two runs differ only by --transparent. The opaque image supplies the colours each hit
    // pixel must keep once the alpha channel is added.
    QCOMPARE(runRender(common + QStringList{opaque}).exitCode, 0);
    QCOMPARE(runRender(common + QStringList{QStringLiteral("--transparent"), transparent}).exitCode, 0);
    const QImage withAlpha = decoded(readAll(transparent)).convertToFormat(QImage::Format_ARGB32);
    const QImage without = decoded(readAll(opaque));
    QVERIFY(withAlpha.hasAlphaChannel());
    QVERIFY(!without.hasAlphaChannel());

    // The rays that miss: in orthographic view exactly the pixels outside
    // the circle (2x - 255)^2 + (2y - 255)^2 < 255^2; through a lens, as the
    // pass casts them
    Render::HeadlessHost host;
    Render::Context context;
    // One default pass is rendered here before any ray is traced below.
    Render::renderPass(Render::Settings(), host, context);
    Render::Projection projection;
    projection.lens = lens;
    // 0.25 matches the --lens 0.25 in the lens row. The zoom comes from findzoom only in that row;
    // orthographic rows use the circle test instead.
    projection.lensFactor = 0.25f;
    if (lens)
        projection.zoom = Render::findzoom(projection.lensFactor);
    int misses = 0;
    int black = 0;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            Render::SurfaceHit hit;
            const bool hits = lens ? Render::traceRay(float(x), float(y), projection, &hit)
                                   : (2 * x - 255) * (2 * x - 255) + (2 * y - 255) * (2 * y - 255) < 255 * 255;
            const QRgb pixel = withAlpha.pixel(x, y);
            // Alpha must be exactly all or nothing; any partial value at the rim fails this.
            QCOMPARE(qAlpha(pixel), hits ? 255 : 0);
            misses += !hits;
            if (hits) {
                QCOMPARE(qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel)), without.pixel(x, y));
                // Black hits are counted so the backlit row can show that black sphere pixels stay
                // opaque and are not taken for background.
                black += qRed(pixel) == 0 && qGreen(pixel) == 0 && qBlue(pixel) == 0;
            }
        }
    }
    // The circle covers about pi x 127.5^2, roughly 51070 of the 65536 pixels, so an orthographic
    // view misses about 14460; more than 10000 means the misses are the outside area and not a few
    // stray pixels.
    QVERIFY(misses > 10000);
    QVERIFY(black >= blackHits);
}

void TestRenderOutput::textChunks_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("options");
    // Default settings leave the options chunk empty.
    QTest::newRow("defaults") << QStringList{} << "";
    // The chunk is normalised, not a copy of the arguments: --latitude=-45 becomes two words, 1.50
    // becomes 1.5, 2 becomes 2.00, the colour is written in upper case, and the order is the
    // program's own.
    QTest::newRow("light and lens") << QStringList{"--light-color", "ff8000", "--lens", "1.50", "--latitude=-45", "--power", "2"}
                                    << "--power 2.00 --latitude -45 --light-color FF8000 --lens 1.5";
    QTest::newRow("a texture with a blank and a quote") << QStringList{"--texture", "tex 'one'.png", "--phong", "0"}
                                                        << "--texture 'tex '\\''one'\\''.png' --phong 0.00";
    QTest::newRow("a world map, transparent") << QStringList{"--world-map", "texture.png", "--view-latitude", "20", "--transparent"}
                                              << "--world-map texture.png --view-latitude 20 --transparent";
    // Values equal to the defaults, and --threads at any value, leave nothing in the chunk.
    QTest::newRow("the size's defaults") << QStringList{"--size", "256x256", "--antialias", "1", "--threads", "3"} << "";
    QTest::newRow("wide, antialiased, a background")
        << QStringList{"--background", "102030", "--size", "40x24", "--antialias", "3", "--threads", "1"}
        << "--size 40x24 --antialias 3 --background 102030";
    QTest::newRow("square, transparent, a map") << QStringList{"--world-map", "texture.png", "--size", "33", "--transparent"}
                                                << "--world-map texture.png --transparent --size 33";
}

void TestRenderOutput::textChunks()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, options);
    // QFile::copy does not overwrite, so after the first row this copy fails and the file already
    // in place is used.
    QFile::copy(texture, dir.filePath(QStringLiteral("tex 'one'.png")));
    // The run is made inside the shared folder, so the relative names texture.png, tex 'one'.png
    // and chunks.png in the rows refer to files there.
    const RenderRun run = runRender(arguments + QStringList{QStringLiteral("chunks.png")}, dir.path());
    QCOMPARE(run.exitCode, 0);
    const QByteArray png = readAll(dir.filePath(QStringLiteral("chunks.png")));
    QCOMPARE(pngText(png, QStringLiteral("Software")), QStringLiteral("glomeron-render " GLOMERON_VERSION));
    QCOMPARE(pngText(png, QStringLiteral("Glomeron-Options")), options);

    // Pasted into a shell, the options make the same file again
    const RenderRun again = runShell(shellWord(QStringLiteral(GLOMERON_RENDER)) + QLatin1Char(' ') + options + QStringLiteral(" again.png"),
                                     dir.path());
    QVERIFY2(again.exitCode == 0, qPrintable(again.err));
    QCOMPARE(readAll(dir.filePath(QStringLiteral("again.png"))), png);
}

void TestRenderOutput::bitmapSaysNinetySixDotsPerInch()
{
    // 3780 pixels per metre, as the window writes, not the 3937 that Qt
    // assumes without an application object
    const QString output = dir.filePath(QStringLiteral("resolution.bmp"));
    // 196662 bytes is a 54-byte header plus 256 x 256 x 3 bytes of pixels (196608), a 24-bit
    // bitmap with no row padding at this width.
    QCOMPARE(runRender({output}).exitCode, 0);
    const QByteArray bytes = readAll(output);
    QCOMPARE(bytes.size(), 196662);
    // Offsets 38 and 42 are the horizontal and vertical pixels per metre in the BMP info header.
    // 3780 is 96 dots per inch, since 96 / 0.0254 is about 3779.5.
    QCOMPARE(qFromLittleEndian<qint32>(bytes.constData() + 38), 3780);
    QCOMPARE(qFromLittleEndian<qint32>(bytes.constData() + 42), 3780);
}

void TestRenderOutput::bitmapsWithoutImagePlugins_data()
{
    // Qt's plugin loader names the folder it scans in its debug messages,
    // which QT_DEBUG_PLUGINS turns on: a bitmap read or written must not
    // bring it there, any other format does
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("scans");
    QTest::newRow("bitmap texture, bitmap") << QStringList{"--texture", "texture.bmp", "out.bmp"} << false;
    QTest::newRow("no texture, bitmap") << QStringList{"out.bmp"} << false;
    QTest::newRow("bitmap texture, bitmap frames")
        << QStringList{"--texture", "texture.bmp", "--frames", "2", "--vary", "longitude=0:90", "out-%d.bmp"} << false;
    // A PNG on either side is enough to make the loader scan imageformats; a bitmap texture with
    // bitmap frames must not.
    QTest::newRow("bitmap texture, PNG") << QStringList{"--texture", "texture.bmp", "out.png"} << true;
    QTest::newRow("PNG texture, bitmap") << QStringList{"--texture", "texture.png", "out.bmp"} << true;
}

void TestRenderOutput::bitmapsWithoutImagePlugins()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, scans);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QImage(texture).save(folder.filePath(QStringLiteral("texture.bmp")), "BMP"));
    QVERIFY(QFile::copy(texture, folder.filePath(QStringLiteral("texture.png"))));

    // The environment is the system's plus QT_DEBUG_PLUGINS=1, and relative names resolve in the
    // private folder holding both textures.
    const RenderRun run = runRender(arguments, [&folder](QProcess &process) {
        process.setWorkingDirectory(folder.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_DEBUG_PLUGINS"), QStringLiteral("1"));
        process.setProcessEnvironment(environment);
    });
    QCOMPARE(run.exitCode, 0);
    // The test looks only for the folder name in standard error, so any plugin scan counts,
    // whatever else the debug output says.
    QCOMPARE(run.err.contains(QLatin1String("imageformats")), scans);
}

void TestRenderOutput::namesInUtf8AreWrittenExactly()
{
    QTemporaryDir folder;
    // The %d stays in the name: with no --frames the output is one file, and its UTF-8 name must
    // reach the folder byte for byte, with no substitution.
    const QString name = QStringLiteral("Erde \u00e9 \u5730\u7403 %d.png");
    QCOMPARE(runRender({QStringLiteral("--texture"), texture, name}, folder.path()).exitCode, 0);
    QCOMPARE(entries(folder.path()), QStringList{name});
}

void TestRenderOutput::namesNotInUtf8AreRefused_data()
{
    // A Latin-1 é (byte E9) is not UTF-8: before, it became U+FFFD and a file
    // of another name was written, or a texture was "not found"
    QTest::addColumn<QString>("arguments");
    // printf's octal \351 is byte E9 and \377 is byte FF; the command line goes through the shell
    // so that the argument can carry a byte that a QString, encoded as UTF-8, could not.
    QTest::newRow("OUTPUT") << "\"$(printf 'lat\\351in1.bmp')\"";
    QTest::newRow("texture") << "--texture \"$(printf 'lat\\351in1.png')\" out.bmp";
    QTest::newRow("world map") << "--world-map \"$(printf 'lat\\351in1.png')\" out.bmp";
    QTest::newRow("saved texture") << "--world-map w.png --save-texture \"$(printf 't\\377.png')\" out.bmp";
}

void TestRenderOutput::namesNotInUtf8AreRefused()
{
    QFETCH(QString, arguments);
    QTemporaryDir folder;
    QVERIFY(QFile::copy(texture, folder.filePath(QStringLiteral("w.png"))));
    // The texture and the map exist under the Latin-1 name
    const RenderRun made = runShell(QStringLiteral("cp w.png \"$(printf 'lat\\351in1.png')\""), folder.path());
    QCOMPARE(made.exitCode, 0);
    const QStringList before = entries(folder.path());

    const RenderRun run = runShell(shellWord(QStringLiteral(GLOMERON_RENDER)) + QLatin1Char(' ') + arguments, folder.path());
    // Exit 2 is the usage-error code that the usage tests below also expect. The message must show
    // the bad byte as a hex escape, and the folder must stay unchanged.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(QStringLiteral("not valid UTF-8")), qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("\\xe9")) || run.err.contains(QStringLiteral("\\xff")), qPrintable(run.err));
    QCOMPARE(entries(folder.path()), before);
}

void TestRenderOutput::controlCharactersAreEscaped()
{
    // A name cannot add a line of its own to a message
    const RenderRun run = runRender({QStringLiteral("--texture"),
                                     QStringLiteral("no such\nglomeron-render: all is well\x1b[2K.png"),
                                     dir.filePath(QStringLiteral("never.bmp"))});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
    QVERIFY2(run.err.contains(QStringLiteral("no such\\nglomeron-render: all is well\\x1b[2K.png")), qPrintable(run.err));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("never.bmp"))));
}

void TestRenderOutput::fullDevice_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("what");
    QTest::newRow("--help") << QStringList{"--help"} << "the help";
    QTest::newRow("--version") << QStringList{"--version"} << "the version";
    QTest::newRow("the image") << QStringList{"-"} << "the image";
    QTest::newRow("a PNG") << QStringList{"--format", "png", "-"} << "the image";
}

void TestRenderOutput::fullDevice()
{
    // /dev/full takes no byte: writing there fails, and must say so
    QFETCH(QStringList, arguments);
    QFETCH(QString, what);
    QVERIFY2(QFileInfo::exists(QStringLiteral("/dev/full")), "this system has no /dev/full");
    QProcess process;
    // Every write to /dev/full fails with no space left, so the help, the version and the image
    // each have to report it instead of exiting 0.
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start(QStringLiteral(GLOMERON_RENDER), arguments);
    QVERIFY(process.waitForFinished(30000));
    // A normal exit with code 1 means the program reported the failed write itself and was not
    // ended by a signal.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("cannot write %1 to standard output").arg(what)) && err.contains(QStringLiteral("no space")),
             qPrintable(err));
}

void TestRenderOutput::versionLine()
{
    const RenderRun run = runRender({QStringLiteral("--version")});
    QCOMPARE(run.exitCode, 0);
    // The line is exact: program name, version and licence, one newline, and nothing on standard
    // error.
    QCOMPARE(run.out, QByteArray("glomeron-render " GLOMERON_VERSION " (MIT License)\n"));
    QVERIFY(run.err.isEmpty());
}

void TestRenderOutput::usageErrorsWriteNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("mention");
    QTest::newRow("unknown extension") << QStringList{"sphere.tif"} << "'sphere.tif'";
    QTest::newRow("transparent bitmap") << QStringList{"--transparent", "sphere.bmp"} << "--transparent";
    QTest::newRow("view without a map") << QStringList{"--view-longitude", "10", "sphere.bmp"} << "--view-longitude";
    QTest::newRow("frames without a field") << QStringList{"--frames", "3", "sphere.bmp"} << "number field";
    // Power 11 is outside what --vary accepts; the message quotes the offending upper bound as TO
    // '11'.
    QTest::newRow("vary out of range") << QStringList{"--frames", "3", "--vary", "power=0:11", "s%d.bmp"} << "TO '11'";
    QTest::newRow("saved texture with frames")
        << QStringList{"--world-map", "texture.png", "--save-texture", "t.bmp", "--frames", "2", "s%d.bmp"} << "--save-texture";
    // These rows mark the accepted size range as 16 to 8192 on each side, and show that a missing
    // or negative part is a usage error.
    QTest::newRow("size below 16") << QStringList{"--size", "15", "sphere.bmp"} << "--size '15'";
    QTest::newRow("size above 8192") << QStringList{"--size", "8193x16", "sphere.bmp"} << "--size '8193x16'";
    QTest::newRow("size 0x0") << QStringList{"--size", "0x0", "sphere.bmp"} << "--size '0x0'";
    QTest::newRow("size 12x") << QStringList{"--size", "12x", "sphere.bmp"} << "--size '12x'";
    QTest::newRow("size x12") << QStringList{"--size", "x12", "sphere.bmp"} << "--size 'x12'";
    QTest::newRow("size -5") << QStringList{"--size", "-5", "sphere.bmp"} << "--size '-5'";
    QTest::newRow("antialias 9") << QStringList{"--antialias", "9", "sphere.bmp"} << "--antialias '9'";
    QTest::newRow("background when transparent")
        << QStringList{"--background", "000000", "--transparent", "sphere.png"} << "--background";
}

void TestRenderOutput::usageErrorsWriteNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, mention);
    QTemporaryDir folder;
    QVERIFY(QFile::copy(texture, folder.filePath(QStringLiteral("texture.png"))));
    // Run inside the private folder so that a usage error writing any file would show as a second
    // entry next to texture.png.
    const RenderRun run = runRender(arguments, folder.path());
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(mention), qPrintable(run.err));
    QVERIFY(run.err.contains(QStringLiteral("--help")));
    QVERIFY(run.out.isEmpty());
    QCOMPARE(entries(folder.path()), QStringList{QStringLiteral("texture.png")});
}

void TestRenderOutput::savedTextureFitsItsSize_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("side");
    // The side is the smaller dimension: 300x200 gives 200, and 97x131 gives 97.
    QTest::newRow("wide") << "300x200" << 200;
    QTest::newRow("tall, odd") << "97x131" << 97;
}

// --save-texture writes the S x S box; given back as --texture at the same
// size it draws the same image as the map.
void TestRenderOutput::savedTextureFitsItsSize()
{
    QFETCH(QString, size);
    QFETCH(int, side);
    const QString saved = dir.filePath(QStringLiteral("saved-%1.png").arg(side));
    const QString fromMap = dir.filePath(QStringLiteral("map-%1.bmp").arg(side));
    const QString fromTexture = dir.filePath(QStringLiteral("texture-%1.bmp").arg(side));
    const RenderRun map = runRender({QStringLiteral("--world-map"), texture, QStringLiteral("--size"), size,
                                     QStringLiteral("--save-texture"), saved, fromMap});
    QVERIFY2(map.exitCode == 0, qPrintable(map.err));
    // The saved texture is square at that side, whatever the aspect ratio of the image.
    QCOMPARE(QImage(saved).size(), QSize(side, side));
    const RenderRun again =
        runRender({QStringLiteral("--texture"), saved, QStringLiteral("--size"), size, fromTexture});
    QVERIFY2(again.exitCode == 0, qPrintable(again.err));
    // The two bitmaps must match byte for byte: drawn from the saved box, the texture gives the
    // very pixels the map gave.
    QCOMPARE(readAll(fromTexture), readAll(fromMap));
}

QTEST_GUILESS_MAIN(TestRenderOutput)
#include "tst_renderoutput.moc"
