// glomeron-render as a process: exit status, messages, the files it writes
// and leaves alone, and the image itself against a headless pass.
#include "pictures/reading.h"
#include "pictures/texture.h"
#include "render/context.h"
#include "render/sliderscale.h"
#include "render/headlesshost.h"
#include "render/renderpass.h"
#include "renderprocess.h"
#include "support/filestate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Registering Render::Settings lets sameImageAsAHeadlessPass_data put whole settings into a test
// column and QFETCH read them back.
Q_DECLARE_METATYPE(Render::Settings)

namespace {

using FileState::entries;
using FileState::writeAll;

// A picture whose pixels tell where they are, smaller than the box so that
// the background shows too.
QImage coordinatePicture()
{
    // Red is x and green is y, and both stay under 256 because the picture is 200 x 240, so no
    // channel wraps. Blue mixes the two modulo 256: pixel (10, 20) becomes qRgb(10, 20, 50).
    QImage image(200, 240, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x, y, (x * 3 + y) % 256));
    }
    return image;
}

} // namespace

// Each slot starts the built program through runRender, then checks its exit code, its stderr and
// stdout, and the files it left in one shared temporary folder.
class TestGlomeronRender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void usageErrorsWriteNothing_data();
    void usageErrorsWriteNothing();
    void helpAndVersion();
    void unreadableTexture_data();
    void unreadableTexture();
    void unwritableOutput_data();
    void unwritableOutput();
    void outputFormat_data();
    void outputFormat();
    void sameImageAsAHeadlessPass_data();
    void sameImageAsAHeadlessPass();
    void texturesInPluginFormats_data();
    void texturesInPluginFormats();

private:
    // This one folder outlives every slot and row, so files from earlier cases, such as "a folder"
    // or existing.bmp, are still there for later ones.
    QTemporaryDir dir;
};

// If either check fails here, QTest runs none of the other slots, so they can rely on a usable
// folder and an executable program.
void TestGlomeronRender::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(QFileInfo(QStringLiteral(GLOMERON_RENDER)).isExecutable());
}

// The mention is the text stderr must contain: a rejected value is quoted after its option in
// single quotes, and an unknown or incomplete option is named alone.
void TestGlomeronRender::usageErrorsWriteNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("mention");
    QTest::newRow("value off the grid") << QStringList{"--phong", "0.333"} << "--phong '0.333'";
    QTest::newRow("not a lens factor") << QStringList{"--lens", "2.2"} << "--lens '2.2'";
    QTest::newRow("unknown option") << QStringList{"--zoom", "512"} << "--zoom";
    QTest::newRow("missing value") << QStringList{"--texture"} << "--texture";
}

// Usage errors exit with 2, apart from the 1 that unreadableTexture and unwritableOutput expect.
// They must point to --help, print nothing on stdout and leave the output path uncreated.
void TestGlomeronRender::usageErrorsWriteNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, mention);
    const QString output = dir.filePath(QStringLiteral("usage.bmp"));
    // The output name comes before the options here, so options are also checked when they follow
    // it.
    const RenderRun run = runRender(QStringList{output} + arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(mention), qPrintable(run.err));
    QVERIFY(run.err.contains(QStringLiteral("--help")));
    QVERIFY(run.out.isEmpty());
    QVERIFY(!QFile::exists(output));
}

void TestGlomeronRender::helpAndVersion()
{
    const RenderRun help = runRender({QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    // Help goes to stdout with status 0 and must name every option, the frame pattern %0Nd and the
    // exit-status section.
    QVERIFY(help.out.startsWith("Usage: glomeron-render [OPTIONS] OUTPUT"));
    for (const char *option : {"--texture", "--power", "--gamma", "--phong", "--latitude", "--longitude",
                               "--light-color", "--lens", "--world-map", "--view-longitude", "--view-latitude",
                               "--save-texture", "--transparent", "--format", "--frames", "--vary", "%0Nd",
                               "Glomeron-Options", "UTF-8", "--version", "Exit status"})
        QVERIFY2(help.out.contains(option), option);

    const RenderRun version = runRender({QStringLiteral("--version")});
    QCOMPARE(version.exitCode, 0);
    // GLOMERON_VERSION is spliced into the literal at compile time, so the whole line, newline
    // included, must match byte for byte.
    QCOMPARE(version.out, QByteArray("glomeron-render " GLOMERON_VERSION " (MIT License)\n"));
}

void TestGlomeronRender::unreadableTexture_data()
{
    QTest::addColumn<QString>("texture");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "no such texture.bmp" << "no such file";
    QTest::newRow("not a picture") << "notes.bmp" << "format";
}

void TestGlomeronRender::unreadableTexture()
{
    QFETCH(QString, texture);
    QFETCH(QString, reason);
    // notes.bmp has a bitmap name but text inside, which gives the "not a picture" row. It is
    // rewritten for both rows, and the "missing" row never reads it.
    QVERIFY(writeAll(dir.filePath(QStringLiteral("notes.bmp")), "some notes\n"));

    // Neither a new file nor a change to an existing one
    const QString fresh = dir.filePath(QStringLiteral("fresh.bmp"));
    const QString existing = dir.filePath(QStringLiteral("existing.bmp"));
    QVERIFY(writeAll(existing, "the old image"));
    // Both a path that does not exist and one that already holds bytes are tried. The failed load
    // must create neither and must leave the existing bytes as they were.
    for (const QString &output : {fresh, existing}) {
        const RenderRun run = runRender({QStringLiteral("--texture"), dir.filePath(texture), output});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(dir.filePath(texture)) && run.err.contains(reason), qPrintable(run.err));
    }
    QVERIFY(!QFile::exists(fresh));
    QCOMPARE(readAll(existing), QByteArray("the old image"));
}

void TestGlomeronRender::unwritableOutput_data()
{
    QTest::addColumn<QString>("output");
    QTest::newRow("folder missing") << "no such folder/sphere.bmp";
    QTest::newRow("folder missing, PNG") << "no such folder/sphere.png";
    QTest::newRow("a folder") << "a folder";
}

void TestGlomeronRender::unwritableOutput()
{
    QFETCH(QString, output);
    // The folder is made again for each row. mkdir just returns false once it exists, so the later
    // rows are unaffected.
    QDir(dir.path()).mkdir(QStringLiteral("a folder"));
    // The listing is taken before the run and compared after it, so any file the failed run left
    // behind, partial or temporary, fails the row.
    const QStringList before = entries(dir.path());
    const RenderRun run = runRender({dir.filePath(output)});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(dir.filePath(output)), qPrintable(run.err));
    QCOMPARE(entries(dir.path()), before);
}

// The magic is the file's leading bytes: the PNG signature, "BM" for a bitmap, FF D8 FF for JPEG.
// Per the rows, the extension is matched in either case, and a name without one is written as a
// bitmap.
void TestGlomeronRender::outputFormat_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("magic");
    QTest::newRow(".png") << "sphere.png" << QByteArray("\x89PNG");
    QTest::newRow(".PNG") << "SPHERE.PNG" << QByteArray("\x89PNG");
    QTest::newRow(".bmp") << "sphere.bmp" << QByteArray("BM");
    QTest::newRow(".jpg is JPEG") << "sphere.jpg" << QByteArray("\xff\xd8\xff");
    QTest::newRow("no extension is a bitmap") << "sphere" << QByteArray("BM");
}

void TestGlomeronRender::outputFormat()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, magic);
    const QString output = dir.filePath(name);
    const RenderRun run = runRender({output});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.err.isEmpty());
    const QByteArray bytes = readAll(output);
    QVERIFY(bytes.startsWith(magic));
    if (magic == "BM")
        QCOMPARE(bytes.size(), 196662);

    // Without a texture the sphere shows the texture box's background,
    // exactly where the format keeps every pixel
    const Pictures::PictureLoad load = Pictures::loadPicture(output);
    QVERIFY2(load.ok(), qPrintable(load.error));
    Render::HeadlessHost host;
    Render::Context context;
    // A default Settings pass on a fresh headless host gives the reference image for a run with no
    // options.
    Render::renderPass(Render::Settings(), host, context);
    // JPEG is lossy, so for it the test only checks that the file loads.
    if (magic != "\xff\xd8\xff")
        QVERIFY(Pictures::rasterFromImage(load.picture) == host.imageBox);
}

void TestGlomeronRender::sameImageAsAHeadlessPass_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Render::Settings>("settings");
    QTest::addColumn<bool>("lens");

    // Each field matches one argument. Power 1.5, gamma 0.37 and phong 25 are stored as 150, 37
    // and 2500, and --light-color 3080FF is stored with its bytes reversed as 0x00FF8030.
    Render::Settings costly;
    costly.intensityValue = 150;
    costly.gammaValue = 37;
    costly.phongValue = 2500;
    costly.lightColor = 0x00FF8030;
    costly.lightpos = Render::lightposFor(30, 40);
    costly.lensfactor = Render::lensFactorFor(73);
    QTest::newRow("every option, lens")
        << QStringList{"--power", "1.5", "--gamma", "0.37", "--phong", "25", "--light-color", "3080FF",
                       "--latitude", "30", "--longitude", "40", "--lens", "1.5"}
        << costly << true;

    // Power 10 and gamma 0.01 become 1000 and 1, and the light colour and lens factor keep their
    // defaults.
    Render::Settings bright;
    bright.intensityValue = 1000;
    bright.gammaValue = 1;
    bright.phongValue = 0;
    bright.lightpos = Render::lightposFor(-170, 75);
    QTest::newRow("saturating, orthographic")
        << QStringList{"--power", "10", "--gamma", "0.01", "--phong", "0", "--latitude", "-170", "--longitude", "75"}
        << bright << false;
}

void TestGlomeronRender::sameImageAsAHeadlessPass()
{
    QFETCH(QStringList, arguments);
    QFETCH(Render::Settings, settings);
    QFETCH(bool, lens);
    const QString texture = dir.filePath(QStringLiteral("coordinates.png"));
    // The texture is saved as PNG so the program reads exactly the pixels that coordinatePicture
    // gives the headless pass.
    QVERIFY(coordinatePicture().save(texture));
    const QString output = dir.filePath(QStringLiteral("render.bmp"));
    const RenderRun run = runRender(arguments + QStringList{QStringLiteral("--texture"), texture, output});
    QCOMPARE(run.exitCode, 0);

    auto host = std::make_unique<Render::HeadlessHost>();
    // The lens column sets the host's projection to match the row, since only the first row passes
    // --lens.
    host->lens = lens;
    // The host's texture box is built the same way the program builds it, with the picture on the
    // TextureBackground colour, so the two images can match exactly.
    host->textureBox = Pictures::composeTexture(coordinatePicture(), Pixels::TextureBackground);
    Render::Context context;
    Render::renderPass(settings, *host, context);

    const Pictures::PictureLoad load = Pictures::loadPicture(output);
    QVERIFY2(load.ok(), qPrintable(load.error));
    // The output is a bitmap, so every pixel must equal the headless image.
    QVERIFY(Pictures::rasterFromImage(load.picture) == host->imageBox);
}

void TestGlomeronRender::texturesInPluginFormats_data()
{
    // Formats Qt reads through plugins, which load without an application
    // object
    QTest::addColumn<QString>("name");
    QTest::newRow("JPEG") << "texture.jpg";
    QTest::newRow("icon") << "texture.ico";
}

void TestGlomeronRender::texturesInPluginFormats()
{
    QFETCH(QString, name);
    const QString texture = dir.filePath(name);
    // Only the top-left 64 x 64 of the picture is saved, which is the size the check below relies
    // on.
    QVERIFY(coordinatePicture().copy(0, 0, 64, 64).save(texture));
    const QString output = dir.filePath(QStringLiteral("from plugin.bmp"));
    const RenderRun run = runRender({QStringLiteral("--texture"), texture, QStringLiteral("--phong"), QStringLiteral("0"), output});
    QCOMPARE(run.exitCode, 0);

    // The picture's colours reach the sphere: the middle shows the box's
    // background, while pixel (30, 60) reads texel (57, 60), inside the
    // 64 x 64 picture
    const Pictures::PictureLoad load = Pictures::loadPicture(output);
    QVERIFY2(load.ok(), qPrintable(load.error));
    // rgbFromColorLong turns the long background colour into a QRgb so it can be compared with a
    // loaded pixel.
    QCOMPARE(load.picture.pixel(128, 128), Pictures::rgbFromColorLong(Pixels::TextureBackground));
    QVERIFY(load.picture.pixel(30, 60) != Pictures::rgbFromColorLong(Pixels::TextureBackground));
}

// The main function builds no GUI application, so the program's plugin formats are tested under
// the same condition.
QTEST_GUILESS_MAIN(TestGlomeronRender)
#include "tst_glomeronrender.moc"
