// The command line of glomeron-render: which values each option takes,
// which options go together, and what it makes of them.
#include "support/floatbits.h"
#include "cli/commandline.h"
#include "cli/frameoptions.h"
#include "render/sliderscale.h"

#include <QTest>

// Checks how parseCommandLine turns an argument list into a Cli::CommandLine: the actions it
// picks, the values it stores, the output format and frame layout it chooses, and the usage errors
// it reports. Each private slot builds a list of arguments, parses it, and compares the result's
// fields, or the Render::Settings that Cli::settingsFor derives from its values, with expected
// numbers. The _data slots supply the rows that QtTest feeds one by one to the slot of the same
// name. The three enums are declared as metatypes so that QTest::addColumn can hold them.
Q_DECLARE_METATYPE(Cli::Action)
Q_DECLARE_METATYPE(Pictures::ImageFormat)
Q_DECLARE_METATYPE(Cli::FrameOutput)

using Cli::Action;
using Cli::parseCommandLine;

// QtTest runs every private slot as a test function. A slot named X_data runs first and fills the
// table that X then reads row by row through QFETCH.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void sliderValues_data();
    void sliderValues();
    void lensFactors_data();
    void lensFactors();
    void lightDirection();
    void lightColor_data();
    void lightColor();
    void outputAfterDoubleDash();
    void worldMap();
    void outputFormat_data();
    void outputFormat();
    void sequence();
    void frameOptions_data();
    void frameOptions();
    void outputs_data();
    void outputs();
    void animationOptions();
    void refused_data();
    void refused();
    void helpAndVersion_data();
    void helpAndVersion();
};

// With only OUTPUT given, every other field keeps its default, so this pins down what the other
// tests measure against.
void TestCommandLine::defaults()
{
    const Cli::CommandLine line = parseCommandLine({QStringLiteral("out.bmp")});
    QCOMPARE(line.action, Action::Render);
    QCOMPARE(line.output, QStringLiteral("out.bmp"));
    QVERIFY(line.source.texture.isEmpty());
    QVERIFY(line.source.worldMap.isEmpty());
    // No --lens given, so the flag stays false and the lens factor below comes out as 1.
    QVERIFY(!line.values.lens);
    QCOMPARE(line.frames, 0);
    QVERIFY(!line.transparent);
    // out.bmp sets the format from its extension, so this checks only the .bmp case, not a format
    // with no extension.
    QCOMPARE(line.format, Pictures::ImageFormat::Bitmap);
    const Render::Settings settings = Cli::settingsFor(line.values);
    // White light. Per lightColor_data the stored value keeps red in the lowest byte, so white is
    // 0x00FFFFFF however the bytes are ordered.
    QCOMPARE(settings.lightColor, 0x00FFFFFF);
    // The sliders are stored in hundredths, so 100 stands for 1.00.
    QCOMPARE(settings.intensityValue, std::int16_t(100));
    QCOMPARE(settings.gammaValue, std::int16_t(100));
    QCOMPARE(settings.phongValue, std::int16_t(100));
    // These floats go through COMPARE_BITS rather than QCOMPARE, whose float comparison allows a
    // fuzzy tolerance.
    COMPARE_BITS(settings.lightpos.x, 0.0f);
    COMPARE_BITS(settings.lightpos.y, 0.0f);
    // The default light shines along the negative z axis.
    COMPARE_BITS(settings.lightpos.z, -1.0f);
    COMPARE_BITS(settings.lensfactor, 1.0f);
}

// Each row gives a command line and the three slider values expected in hundredths. Sliders not
// named in a row must stay at 100.
void TestCommandLine::sliderValues_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("power");
    QTest::addColumn<int>("gamma");
    QTest::addColumn<int>("phong");
    // The bottom of each range: power and phong may be 0, but gamma starts at 0.01, which gives 1.
    QTest::newRow("lowest") << QStringList{"--power", "0", "--gamma", "0.01", "--phong", "0.00"} << 0 << 1 << 0;
    // The top of each range: power 10 gives 1000, gamma 5.00 gives 500, phong 50 gives 5000.
    QTest::newRow("highest") << QStringList{"--power", "10", "--gamma", "5.00", "--phong", "50"} << 1000 << 500 << 5000;
    // The --name=value form, a number with no leading digit (.37 gives 37), and 25.10 giving 2510.
    QTest::newRow("name=value") << QStringList{"--power=2.5", "--gamma=.37", "--phong=25.10"} << 250 << 37 << 2510;
    // 1.2500 has more than two decimals but still lies on the 0.01 grid, so it is accepted as 125.
    // A leading + is allowed: +1 gives 100.
    QTest::newRow("trailing zeros past the step") << QStringList{"--power", "1.2500", "--gamma", "+1"} << 125 << 100 << 100;
    // -0 is accepted and stored as 0, while -0.01 is refused (see refused_data).
    QTest::newRow("minus zero") << QStringList{"--power", "-0"} << 0 << 100 << 100;
}

void TestCommandLine::sliderValues()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, power);
    QFETCH(int, gamma);
    QFETCH(int, phong);
    // QFETCH gives a local copy, so appending OUTPUT with << changes only this row's list.
    const Cli::CommandLine line = parseCommandLine(arguments << QStringLiteral("out.bmp"));
    QCOMPARE(line.action, Action::Render);
    const Render::Settings settings = Cli::settingsFor(line.values);
    // The int16 fields are widened to int so that QCOMPARE sees the same type as the column.
    QCOMPARE(int(settings.intensityValue), power);
    QCOMPARE(int(settings.gammaValue), gamma);
    QCOMPARE(int(settings.phongValue), phong);
}

// Each row gives a --lens text and the slider position from 0 to 100 it must land on.
void TestCommandLine::lensFactors_data()
{
    // Matched by the float32 value, so any spelling of the number will do
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    // 0.0001 and 1e-4 give the same float32, so both reach position 0. The exponent form works
    // here, though --power refuses it.
    QTest::newRow("0.0001") << "0.0001" << 0;
    QTest::newRow("1e-4") << "1e-4" << 0;
    // Sample positions across the scale, as the test expects them: 0.00095 at 17, 0.001 at 18, 0.1
    // at 54, 1 at 72, 60 at 100.
    QTest::newRow("0.00095") << "0.00095" << 17;
    QTest::newRow("0.001") << "0.001" << 18;
    QTest::newRow("0.1") << "0.1" << 54;
    QTest::newRow("1") << "1" << 72;
    QTest::newRow("1.50") << "1.50" << 73;
    // A leading + is accepted here as for the sliders.
    QTest::newRow("+9.5") << "+9.5" << 89;
    QTest::newRow("60") << "60" << 100;
}

void TestCommandLine::lensFactors()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    const Cli::CommandLine line = parseCommandLine({QStringLiteral("--lens"), text, QStringLiteral("out.bmp")});
    QCOMPARE(line.action, Action::Render);
    // Giving --lens sets the flag that defaults() showed false.
    QVERIFY(line.values.lens);
    // focalLength holds the slider position, not the factor itself.
    QCOMPARE(int(line.values.focalLength), position);
    // The factor must equal, bit for bit, what Render::lensFactorFor gives for that position. The
    // position is cast to int16 to match that function's parameter.
    COMPARE_BITS(Cli::settingsFor(line.values).lensfactor, Render::lensFactorFor(static_cast<std::int16_t>(position)));
}

void TestCommandLine::lightDirection()
{
    // Through the window's own computation, negative values taken as values
    const Cli::CommandLine line = parseCommandLine(
        {QStringLiteral("--latitude"), QStringLiteral("-30"), QStringLiteral("--longitude=120"), QStringLiteral("out.bmp")});
    QCOMPARE(line.action, Action::Render);
    // The expected vector comes from Render::lightposFor itself, so the test checks only that the
    // two options reach it with the right degrees (-30 from a separate argument, 120 from
    // name=value).
    const Graphics::Vector expected = Render::lightposFor(-30, 120);
    const Render::Settings settings = Cli::settingsFor(line.values);
    COMPARE_BITS(settings.lightpos.x, expected.x);
    COMPARE_BITS(settings.lightpos.y, expected.y);
    COMPARE_BITS(settings.lightpos.z, expected.z);
    // The fourth component of the light vector must be exactly zero.
    COMPARE_BITS(settings.lightpos.w, 0.0f);
}

// Each row gives an RRGGBB text and the packed value settingsFor must produce.
void TestCommandLine::lightColor_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("colorLong");
    // The stored value keeps red in the lowest byte: FF8000 gives 0x000080FF, with blue 00 on top.
    QTest::newRow("red first") << "FF8000" << 0x000080FF;
    // A leading # and lower-case digits are accepted. #0080ff gives 0x00FF8000.
    QTest::newRow("lower case, leading #") << "#0080ff" << 0x00FF8000;
    // All zeros gives 0, a black light that is still accepted.
    QTest::newRow("black") << "000000" << 0;
}

void TestCommandLine::lightColor()
{
    QFETCH(QString, text);
    QFETCH(int, colorLong);
    const Cli::CommandLine line = parseCommandLine({QStringLiteral("--light-color"), text, QStringLiteral("out.bmp")});
    QCOMPARE(line.action, Action::Render);
    QCOMPARE(Cli::settingsFor(line.values).lightColor, colorLong);
}

void TestCommandLine::outputAfterDoubleDash()
{
    // After "--", an argument that starts with dashes is taken as OUTPUT, not as an option.
    const Cli::CommandLine line = parseCommandLine({QStringLiteral("--"), QStringLiteral("--power.bmp")});
    QCOMPARE(line.action, Action::Render);
    QCOMPARE(line.output, QStringLiteral("--power.bmp"));
}

void TestCommandLine::worldMap()
{
    // The map path contains a space, which must be kept as one value. The view longitude -45
    // follows as a separate argument and must still be read as a value.
    const Cli::CommandLine line = parseCommandLine(
        {QStringLiteral("--world-map"), QStringLiteral("maps/blue marble.jpg"), QStringLiteral("--view-longitude"),
         QStringLiteral("-45"), QStringLiteral("--view-latitude=90"), QStringLiteral("--save-texture"),
         QStringLiteral("texture.PNG"), QStringLiteral("out.bmp")});
    QCOMPARE(line.action, Action::Render);
    QCOMPARE(line.source.worldMap, QStringLiteral("maps/blue marble.jpg"));
    // Giving a world map leaves the texture empty. refused_data shows the two cannot be given
    // together.
    QVERIFY(line.source.texture.isEmpty());
    // View angles are stored in hundredths of a degree: -45 gives -4500 and 90 gives 9000.
    QCOMPARE(int(line.values.viewLongitude), -4500);
    QCOMPARE(int(line.values.viewLatitude), 9000);
    QCOMPARE(line.saveTexture, QStringLiteral("texture.PNG"));
    // The saved texture's format comes from its extension, read without regard to case, so .PNG
    // gives Png.
    QCOMPARE(line.saveTextureFormat, Pictures::ImageFormat::Png);

    // A texture name without an extension is a bitmap
    const Cli::CommandLine bare = parseCommandLine(
        {QStringLiteral("--world-map"), QStringLiteral("m.png"), QStringLiteral("--save-texture"),
         QStringLiteral("texture"), QStringLiteral("out.bmp")});
    QCOMPARE(bare.action, Action::Render);
    // With no extension the texture is written as a bitmap. Only .bmp and .png are allowed for it
    // (see refused_data).
    QCOMPARE(bare.saveTextureFormat, Pictures::ImageFormat::Bitmap);
}

// Only the last part of the path can hold an extension, and a name that starts with a dot has
// none. Both of those cases fall back to a bitmap.
void TestCommandLine::outputFormat_data()
{
    // Extra options, OUTPUT, and the format it is written in
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("output");
    QTest::addColumn<Pictures::ImageFormat>("format");
    using F = Pictures::ImageFormat;
    QTest::newRow(".bmp") << QStringList{} << "sphere.bmp" << F::Bitmap;
    QTest::newRow(".png") << QStringList{} << "sphere.png" << F::Png;
    QTest::newRow(".jpg") << QStringList{} << "sphere.jpg" << F::Jpeg;
    QTest::newRow(".JPEG") << QStringList{} << "SPHERE.JPEG" << F::Jpeg;
    QTest::newRow(".Png") << QStringList{} << "sphere.Png" << F::Png;
    QTest::newRow("no extension") << QStringList{} << "sphere" << F::Bitmap;
    QTest::newRow("a dot in the folder only") << QStringList{} << "v1.2/sphere" << F::Bitmap;
    QTest::newRow("a hidden name") << QStringList{} << ".sphere" << F::Bitmap;
    // "-" stands for standard output, which has no extension and defaults to a bitmap for a single
    // picture.
    QTest::newRow("standard output") << QStringList{} << "-" << F::Bitmap;
    // --format sets the format where no extension can.
    QTest::newRow("standard output, --format png") << QStringList{"--format", "png"} << "-" << F::Png;
    // --format is read without regard to case, and JPG agrees with .jpeg. An extension that
    // contradicts --format is refused instead (see refused_data).
    QTest::newRow("--format agrees") << QStringList{"--format", "JPG"} << "x.jpeg" << F::Jpeg;
    // An extension that is not a picture format does not conflict: --format decides, and OUTPUT is
    // kept as given.
    QTest::newRow("--format with an unknown extension") << QStringList{"--format", "jpeg"} << "x.out" << F::Jpeg;
    QTest::newRow("--format without an extension") << QStringList{"--format", "png"} << "sphere" << F::Png;
    // --transparent is allowed with a PNG. refused_data shows it refused with bitmaps and JPEGs.
    QTest::newRow("--transparent") << QStringList{"--transparent"} << "x.png" << F::Png;
}

void TestCommandLine::outputFormat()
{
    QFETCH(QStringList, options);
    QFETCH(QString, output);
    QFETCH(Pictures::ImageFormat, format);
    // The row's options come first and OUTPUT last.
    const Cli::CommandLine line = parseCommandLine(options << output);
    // On failure QVERIFY2 prints the parser's message, so a refused row shows why it was refused.
    QVERIFY2(line.action == Action::Render, qPrintable(line.message));
    QCOMPARE(line.output, output);
    QCOMPARE(line.format, format);
}

void TestCommandLine::sequence()
{
    // 360 frames with two varied options, one given as "--vary X" and one as "--vary=X", plus a
    // fixed latitude. OUTPUT holds one %03d number field and an escaped %%.
    const Cli::CommandLine line = parseCommandLine(
        {QStringLiteral("--frames"), QStringLiteral("360"), QStringLiteral("--vary"),
         QStringLiteral("longitude=-180:179"), QStringLiteral("--vary=power=0.5:2"), QStringLiteral("--latitude"),
         QStringLiteral("30"), QStringLiteral("100%%/globe-%03d.png")});
    QVERIFY2(line.action == Action::Render, qPrintable(line.message));
    QCOMPARE(line.frames, 360);
    QCOMPARE(line.format, Pictures::ImageFormat::Png);
    // With frames, %% in OUTPUT stands for a single %, so "100%%/globe-" becomes "100%/globe-".
    // The text before and after the number field is kept apart from its width of 3.
    QCOMPARE(line.pattern.before, QStringLiteral("100%/globe-"));
    QCOMPARE(line.pattern.width, 3);
    QCOMPARE(line.pattern.after, QStringLiteral(".png"));
    // The variations keep the order they were given in.
    QCOMPARE(line.variations.size(), 2);
    QCOMPARE(line.variations[0].what, Cli::Varied::Longitude);
    // Longitude is varied in whole degrees, so -180:179 stays as written.
    QCOMPARE(line.variations[0].from, -180);
    QCOMPARE(line.variations[0].to, 179);
    QCOMPARE(line.variations[1].what, Cli::Varied::Power);
    // Power is varied in hundredths like its slider, so 0.5:2 gives 50 and 200.
    QCOMPARE(line.variations[1].from, 50);
    QCOMPARE(line.variations[1].to, 200);
    // Latitude is not varied, so it keeps the value of its plain option, 30.
    QCOMPARE(int(line.values.latitude), 30);

    // Without --frames, % is an ordinary character
    const Cli::CommandLine single = parseCommandLine({QStringLiteral("100%-%d.bmp")});
    QCOMPARE(single.action, Action::Render);
    // The name is kept as given: neither %- nor %d is read as a field.
    QCOMPARE(single.output, QStringLiteral("100%-%d.bmp"));
}

// Each row gives the arguments, the expected width, height, antialias and background, whether
// needsFramePass must report true, and the option texts frameOptionTexts must give back.
void TestCommandLine::frameOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("antialias");
    QTest::addColumn<int>("background");
    QTest::addColumn<bool>("framePass");
    QTest::addColumn<QStringList>("named");
    // With nothing given the frame is 256 by 256, with antialias 1 and background 0, and needs no
    // frame pass.
    QTest::newRow("defaults") << QStringList{"o"} << 256 << 256 << 1 << 0 << false << QStringList{};
    // Giving the default values explicitly changes nothing: no frame pass and no texts, so both
    // depend on the values, not on whether the options were given.
    QTest::newRow("the defaults given") << QStringList{"--size", "256x256", "--antialias", "1", "--background", "000000", "o"}
                                        << 256 << 256 << 1 << 0 << false << QStringList{};
    // A single number N gives an N by N picture.
    QTest::newRow("square") << QStringList{"--size", "1024", "o"} << 1024 << 1024 << 1 << 0 << true
                            << QStringList{"--size", "1024"};
    // 16 is the smallest side allowed and 8192 the largest. A side other than 256 turns the frame
    // pass on.
    QTest::newRow("wide, smallest") << QStringList{"--size", "301x16", "o"} << 301 << 16 << 1 << 0 << true
                                    << QStringList{"--size", "301x16"};
    // An upper-case X is accepted, and frameOptionTexts writes it back as a lower-case x.
    QTest::newRow("tall, largest, capital X") << QStringList{"--size", "16X8192", "o"} << 16 << 8192 << 1 << 0 << true
                                              << QStringList{"--size", "16x8192"};
    // Antialias 8 at the default size still needs a frame pass, and only the option that differs
    // from its default is listed.
    QTest::newRow("antialias at 256") << QStringList{"--antialias", "8", "o"} << 256 << 256 << 8 << 0 << true
                                      << QStringList{"--antialias", "8"};
    // The background is packed like the light colour, so #ff8000 gives 0x0080FF. It is written
    // back in upper case without the #.
    QTest::newRow("background") << QStringList{"--background", "#ff8000", "o"} << 256 << 256 << 1 << 0x0080FF << true
                                << QStringList{"--background", "FF8000"};
}

void TestCommandLine::frameOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, antialias);
    QFETCH(int, background);
    QFETCH(bool, framePass);
    QFETCH(QStringList, named);
    // "o" has no extension, so each row renders one bitmap.
    const Cli::CommandLine line = parseCommandLine(arguments);
    QCOMPARE(line.action, Action::Render);
    QCOMPARE(line.frame.width, width);
    QCOMPARE(line.frame.height, height);
    QCOMPARE(line.frame.antialias, antialias);
    QCOMPARE(line.frame.background, background);
    QCOMPARE(Cli::needsFramePass(line.frame), framePass);
    QCOMPARE(Cli::frameOptionTexts(line.frame), named);
    // Without --threads, the thread count equals Cli::availableThreads().
    QCOMPARE(line.frame.threads, Cli::availableThreads());
    // The same row with --threads 3 in front must give exactly 3, whatever the machine offers.
    QCOMPARE(parseCommandLine(QStringList{"--threads", "3"} + arguments).frame.threads, 3);
}

void TestCommandLine::outputs_data()
{
    // Where the pictures go and in which format: the frame output (for
    // frames), the animated format ("" for a still one) and the still format
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Cli::FrameOutput>("frameOutput");
    QTest::addColumn<QString>("animation");
    QTest::addColumn<Pictures::ImageFormat>("format");
    using O = Cli::FrameOutput;
    using F = Pictures::ImageFormat;
    // A single picture named .gif or written with --format webp gets an animated format even
    // without --frames. Its frameOutput column is not checked, because the test compares it only
    // when frames are given.
    QTest::newRow("one GIF image") << QStringList{"sphere.gif"} << O::Numbered << "gif" << F::Bitmap;
    QTest::newRow("one WebP image to standard output") << QStringList{"--format", "WEBP", "-"} << O::Numbered << "webp" << F::Bitmap;
    // With frames, an animated format and no number field, all frames go into one file. That holds
    // for an extension in any case, for --format on a bare name, and for standard output.
    QTest::newRow("frames in one WebP") << QStringList{"--frames", "3", "globe.WebP"} << O::OneFile << "webp" << F::Bitmap;
    QTest::newRow("frames in one GIF, by --format") << QStringList{"--frames", "3", "--format", "gif", "turn"} << O::OneFile << "gif" << F::Bitmap;
    QTest::newRow("frames in one GIF on standard output") << QStringList{"--frames", "3", "--format", "gif", "-"} << O::OneFile << "gif" << F::Bitmap;
    // A number field with .gif gives one GIF file per frame, each still counting as animated.
    QTest::newRow("numbered one-frame GIFs") << QStringList{"--frames", "3", "g-%02d.gif"} << O::Numbered << "gif" << F::Bitmap;
    // Frames sent to standard output without an animated format form a stream. A stream defaults
    // to PNG, although a single picture to "-" defaults to a bitmap.
    QTest::newRow("a stream of PNGs") << QStringList{"--frames", "3", "-"} << O::Stream << "" << F::Png;
    QTest::newRow("a stream of JPEGs") << QStringList{"--frames", "3", "--format", "jpg", "-"} << O::Stream << "" << F::Jpeg;
    QTest::newRow("a stream of bitmaps") << QStringList{"--frames", "3", "--format", "bmp", "-"} << O::Stream << "" << F::Bitmap;
    // A number field with a still extension gives one numbered PNG per frame.
    QTest::newRow("numbered PNGs") << QStringList{"--frames", "3", "f%d.png"} << O::Numbered << "" << F::Png;
}

void TestCommandLine::outputs()
{
    QFETCH(QStringList, arguments);
    QFETCH(Cli::FrameOutput, frameOutput);
    QFETCH(QString, animation);
    QFETCH(Pictures::ImageFormat, format);
    const Cli::CommandLine line = parseCommandLine(arguments);
    QVERIFY2(line.action == Action::Render, qPrintable(line.message));
    // A single picture leaves frames at 0, and then frameOutput is not compared.
    if (line.frames > 0)
        QCOMPARE(line.frameOutput, frameOutput);
    // Turns the optional animation format into the text used in the table: empty when there is
    // none, "gif" for Gif and "webp" for any other value.
    const QString animated = !line.animation ? QString()
        : *line.animation == Pictures::AnimationFormat::Gif ? QStringLiteral("gif") : QStringLiteral("webp");
    QCOMPARE(animated, animation);
    // The still format is checked only when there is no animation, so the Bitmap column in the
    // animated rows is not compared.
    if (!line.animation)
        QCOMPARE(line.format, format);
}

void TestCommandLine::animationOptions()
{
    // Every animation option at once, written as one WebP file with a varied view over a world
    // map.
    const Cli::CommandLine line = parseCommandLine(
        {"--world-map", "m.jpg", "--frames", "72", "--cycle", "--vary", "view-longitude=180:-180", "--fps", "30",
         "--loop", "3", "--quality", "80", "--transparent", "globe.webp"});
    QVERIFY2(line.action == Action::Render, qPrintable(line.message));
    QCOMPARE(line.fps, 30);
    QCOMPARE(line.loopCount, 3);
    // quality is an optional value, set only when --quality is given.
    QCOMPARE(line.quality, std::optional<int>(80));
    QVERIFY(line.cycle);
    QVERIFY(line.transparent);
    QCOMPARE(line.firstFrame, 0);
    // With no --frame-range, the range covers every frame: 0 to frames-1, here 71.
    QCOMPARE(line.lastFrame, 71);
    // View longitude varies in hundredths like its plain option, and a range may run downwards:
    // 180:-180 gives 18000 and -18000.
    QCOMPARE(line.variations[0].from, 18000);
    QCOMPARE(line.variations[0].to, -18000);

    // Without them: 25 frames a second, for ever, the whole sequence
    const Cli::CommandLine plain = parseCommandLine({"--frames", "10", "--frame-range", "3:3", "f%d.jpg"});
    QVERIFY2(plain.action == Action::Render, qPrintable(plain.message));
    QCOMPARE(plain.fps, 25);
    // A loop count of 0 means the animation repeats for ever.
    QCOMPARE(plain.loopCount, 0);
    // Not giving --quality leaves the optional value empty rather than setting a number.
    QCOMPARE(plain.quality, std::optional<int>());
    QCOMPARE(plain.firstFrame, 3);
    QCOMPARE(plain.lastFrame, 3);

    // Fractional views in hundredths; a JPEG's quality
    const Cli::CommandLine view = parseCommandLine(
        {"--world-map", "m.jpg", "--view-longitude", "12.34", "--view-latitude", "-0.5", "--quality", "0", "o.jpeg"});
    QVERIFY2(view.action == Action::Render, qPrintable(view.message));
    // 12.34 gives 1234 and -0.5 gives -50, since fractional views keep two decimals.
    QCOMPARE(int(view.values.viewLongitude), 1234);
    QCOMPARE(int(view.values.viewLatitude), -50);
    // A quality of 0 is accepted for a JPEG. The allowed range is 0 to 100.
    QCOMPARE(view.quality, std::optional<int>(0));
}

// Each row gives arguments that must be refused and the texts the message must contain. The
// offending value is quoted in single quotes where a row checks for it.
void TestCommandLine::refused_data()
{
    // The message names the option, the value and what is allowed
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("mentions");
    const QString power = QStringLiteral("0.00 to 10.00 in steps of 0.01");
    const QString degrees = QStringLiteral("whole degrees from -180 to 180");
    // 1.005 lies inside the range but off the 0.01 grid, so the message speaks of steps rather
    // than range.
    QTest::newRow("power off the grid") << QStringList{"--power", "1.005", "o"} << QStringList{"--power", "'1.005'", "steps", power};
    QTest::newRow("power above") << QStringList{"--power", "10.01", "o"} << QStringList{"--power", "'10.01'", "out of range", power};
    QTest::newRow("power below") << QStringList{"--power", "-0.01", "o"} << QStringList{"--power", "'-0.01'", "out of range", power};
    // A number too long to hold is reported as out of range, not as not a number, and the row does
    // not require the value to be quoted back.
    QTest::newRow("power huge") << QStringList{"--power", "99999999999999999999", "o"} << QStringList{"--power", "out of range"};
    QTest::newRow("power not a number") << QStringList{"--power", "abc", "o"} << QStringList{"--power", "'abc'", "not a number", power};
    // --power accepts no exponent form, unlike --lens, and neither an empty value nor a decimal
    // comma.
    QTest::newRow("power in exponent form") << QStringList{"--power", "1e0", "o"} << QStringList{"--power", "not a number"};
    QTest::newRow("power empty") << QStringList{"--power=", "o"} << QStringList{"--power", "not a number"};
    QTest::newRow("power with a comma") << QStringList{"--power", "1,5", "o"} << QStringList{"--power", "not a number"};
    // gamma starts at 0.01, so 0 is refused although power and phong accept it.
    QTest::newRow("gamma 0") << QStringList{"--gamma", "0", "o"} << QStringList{"--gamma", "0.01 to 5.00"};
    QTest::newRow("gamma above") << QStringList{"--gamma", "5.01", "o"} << QStringList{"--gamma", "0.01 to 5.00"};
    QTest::newRow("phong above") << QStringList{"--phong", "50.01", "o"} << QStringList{"--phong", "0.00 to 50.00"};
    // Latitude and longitude take whole degrees from -180 to 180, so 181 and -181 are out and 4.5
    // is not a whole number.
    QTest::newRow("latitude above") << QStringList{"--latitude", "181", "o"} << QStringList{"--latitude", "'181'", degrees};
    QTest::newRow("latitude not whole") << QStringList{"--latitude", "4.5", "o"} << QStringList{"--latitude", "not a whole number"};
    QTest::newRow("longitude below") << QStringList{"--longitude", "-181", "o"} << QStringList{"--longitude", degrees};
    // A colour needs exactly six hexadecimal digits. Three-digit short forms are refused.
    QTest::newRow("colour too short") << QStringList{"--light-color", "FFF", "o"} << QStringList{"--light-color", "'FFF'", "RRGGBB"};
    QTest::newRow("colour not hexadecimal") << QStringList{"--light-color", "GG0000", "o"} << QStringList{"--light-color", "hexadecimal"};
    // --lens accepts only values whose float32 equals a factor on the slider. 3.3 falls between
    // two and 0.00011 lies close to 0.0001, so both are refused, and the message mentions 60.
    QTest::newRow("lens between factors") << QStringList{"--lens", "3.3", "o"} << QStringList{"--lens", "'3.3'", "lens factor", "60"};
    QTest::newRow("lens near a factor") << QStringList{"--lens", "0.00011", "o"} << QStringList{"--lens", "lens factor"};
    QTest::newRow("lens 0") << QStringList{"--lens", "0", "o"} << QStringList{"--lens", "lens factor"};
    QTest::newRow("lens not a number") << QStringList{"--lens", "one", "o"} << QStringList{"--lens", "not a number"};
    // "inf" is refused as not a number rather than as out of range.
    QTest::newRow("lens infinite") << QStringList{"--lens", "inf", "o"} << QStringList{"--lens", "not a number"};
    QTest::newRow("unknown option") << QStringList{"--zoom", "2", "o"} << QStringList{"unknown option", "--zoom"};
    // Short options other than -h are unknown, and so are names that do not exist.
    QTest::newRow("unknown short option") << QStringList{"-p", "2", "o"} << QStringList{"unknown option", "-p"};
    // Options may follow OUTPUT, so a last option with nothing after it is missing its value.
    QTest::newRow("value missing") << QStringList{"o", "--gamma"} << QStringList{"--gamma", "needs a value"};
    // Giving the same option twice is refused, even with different values.
    QTest::newRow("given twice") << QStringList{"--power", "1", "--power", "2", "o"} << QStringList{"--power", "more than once"};
    QTest::newRow("no output") << QStringList{"--power", "1"} << QStringList{"OUTPUT", "missing"};
    // A second bare argument is refused, and both candidates are quoted.
    QTest::newRow("two outputs") << QStringList{"a.bmp", "b.bmp"} << QStringList{"OUTPUT", "'a.bmp'", "'b.bmp'"};
    QTest::newRow("empty texture name") << QStringList{"--texture=", "o"} << QStringList{"--texture", "file name"};

    // The world map and its view
    const QString map = QStringLiteral("--world-map");
    // A world map and a texture exclude each other, and each needs a non-empty file name.
    QTest::newRow("map and texture") << QStringList{"--world-map", "m.png", "--texture", "t.png", "o"} << QStringList{map, "--texture"};
    QTest::newRow("empty map name") << QStringList{"--world-map=", "o"} << QStringList{map, "file name"};
    // The view angles and --save-texture make sense only with a world map.
    QTest::newRow("view longitude without a map") << QStringList{"--view-longitude", "10", "o"} << QStringList{"--view-longitude", map};
    QTest::newRow("view latitude without a map") << QStringList{"--view-latitude", "10", "o"} << QStringList{"--view-latitude", map};
    // View latitude runs from -90 to 90 and view longitude from -180 to 180, both in steps of
    // 0.01.
    QTest::newRow("view latitude above") << QStringList{"--world-map", "m.png", "--view-latitude", "91", "o"}
                                         << QStringList{"--view-latitude", "'91'", "out of range", "-90 to 90"};
    QTest::newRow("view longitude off the grid") << QStringList{"--world-map", "m.png", "--view-longitude", "0.125", "o"}
                                                 << QStringList{"--view-longitude", "'0.125'", "steps of 0.01", "-180 to 180"};
    QTest::newRow("view latitude off the grid") << QStringList{"--world-map", "m.png", "--view-latitude", "-12.341", "o"}
                                                << QStringList{"--view-latitude", "'-12.341'", "steps of 0.01", "-90 to 90"};
    QTest::newRow("view longitude just above") << QStringList{"--world-map", "m.png", "--view-longitude", "180.01", "o"}
                                               << QStringList{"--view-longitude", "'180.01'", "out of range"};
    QTest::newRow("saved texture without a map") << QStringList{"--save-texture", "t.png", "o"} << QStringList{"--save-texture", map};
    // The texture can be saved only as .bmp or .png, and never to standard output.
    QTest::newRow("saved texture as JPEG") << QStringList{"--world-map", "m.png", "--save-texture", "t.jpg", "o"}
                                           << QStringList{"--save-texture", "'t.jpg'", ".bmp", ".png"};
    QTest::newRow("saved texture to standard output") << QStringList{"--world-map", "m.png", "--save-texture", "-", "o"}
                                                      << QStringList{"--save-texture", "'-'"};
    // The two paths are compared after normalising, so ./o.bmp clashes with OUTPUT o.bmp, and
    // maps//m.png clashes with the map maps/m.png.
    QTest::newRow("saved texture over OUTPUT") << QStringList{"--world-map", "m.png", "--save-texture", "./o.bmp", "o.bmp"}
                                               << QStringList{"--save-texture", "OUTPUT"};
    QTest::newRow("saved texture over the map") << QStringList{"--world-map", "maps/m.png", "--save-texture", "maps//m.png", "o.bmp"}
                                                << QStringList{"--save-texture", "'maps//m.png'", "world map"};
    // Saving the texture cannot be combined with frames.
    QTest::newRow("saved texture with frames") << QStringList{"--world-map", "m.png", "--save-texture", "t.png", "--frames", "2", "o%d"}
                                               << QStringList{"--save-texture", "--frames"};

    // Formats
    const QString formats = QStringLiteral(".bmp, .png, .jpg, .jpeg, .gif, .webp");
    // An unknown extension lists the six accepted extensions and points to --format.
    QTest::newRow("unknown extension") << QStringList{"sphere.tif"} << QStringList{"OUTPUT", "'sphere.tif'", ".tif", formats, "--format"};
    QTest::newRow("unknown format") << QStringList{"--format", "tiff", "o"} << QStringList{"--format", "'tiff'", "bmp, png, jpg, jpeg, gif or webp"};
    // --format and a known extension must agree, for animated and still formats alike.
    QTest::newRow("animated format against the extension") << QStringList{"--format", "webp", "sphere.gif"}
                                                           << QStringList{"OUTPUT", "'sphere.gif'", "--format", "webp"};
    QTest::newRow("format against the extension") << QStringList{"--format", "png", "sphere.bmp"}
                                                  << QStringList{"OUTPUT", "'sphere.bmp'", "--format", "png"};
    // Transparency is refused for bitmaps and JPEGs. For a still picture to standard output, the
    // message suggests --format png.
    QTest::newRow("transparent bitmap") << QStringList{"--transparent", "o.bmp"} << QStringList{"--transparent", "'o.bmp'", "PNG"};
    QTest::newRow("transparent JPEG") << QStringList{"--transparent", "--format", "jpg", "-"} << QStringList{"--transparent", "PNG"};
    QTest::newRow("transparent to standard output as a bitmap") << QStringList{"--transparent", "-"} << QStringList{"--transparent", "--format png"};

    // Frames and what varies across them
    const QString field = QStringLiteral("%d or %0Nd");
    // A sequence needs 2 to 100000 frames, given as a whole number.
    QTest::newRow("one frame") << QStringList{"--frames", "1", "f%d"} << QStringList{"--frames", "'1'", "2 to 100000"};
    QTest::newRow("too many frames") << QStringList{"--frames", "100001", "f%d"} << QStringList{"--frames", "'100001'", "2 to 100000"};
    QTest::newRow("frames not whole") << QStringList{"--frames", "2.5", "f%d"} << QStringList{"--frames", "'2.5'", "whole"};
    // A sequence needs exactly one number field, written %d or %0Nd.
    QTest::newRow("no number field") << QStringList{"--frames", "3", "globe.png"} << QStringList{"OUTPUT", "'globe.png'", "no number field", field};
    QTest::newRow("two number fields") << QStringList{"--frames", "3", "%d-%03d.png"} << QStringList{"OUTPUT", "more than one", field};
    // A width needs a leading zero, so %5d is refused, and widths of zero and ten are refused too.
    QTest::newRow("width without a zero") << QStringList{"--frames", "3", "g%5d.png"} << QStringList{"OUTPUT", "'%5d'", field};
    QTest::newRow("width of ten") << QStringList{"--frames", "3", "g%010d.png"} << QStringList{"OUTPUT", "'%010", field};
    QTest::newRow("width of zero") << QStringList{"--frames", "3", "g%00d.png"} << QStringList{"OUTPUT", "'%00", field};
    // Any other % field, or a % with nothing after it, is refused.
    QTest::newRow("a string field") << QStringList{"--frames", "3", "g%s%d.png"} << QStringList{"OUTPUT", "'%s'", field};
    QTest::newRow("a percent sign at the end") << QStringList{"--frames", "3", "g%d.png%"} << QStringList{"OUTPUT", "'%'", field};
    // An animation in one file takes no number field, so its % is read as a bad field ('%.g'), and
    // the message suggests a name without %.
    QTest::newRow("a percent sign in an animation's name") << QStringList{"--frames", "3", "100%.gif"}
                                                           << QStringList{"OUTPUT", "'100%.gif'", "'%.g'", field, "without %"};
    // The extension is checked on the name of frame 0 with the field filled in, so g.%d is judged
    // as 'g.0' and the message points to --format.
    QTest::newRow("frame extension unknown") << QStringList{"--frames", "3", "g.%d"} << QStringList{"OUTPUT", "'g.0'", "--format"};
    const QString vary = QStringLiteral("NAME=FROM:TO");
    // --vary needs --frames, may name each option only once, and cannot be combined with that
    // option's plain form.
    QTest::newRow("vary without frames") << QStringList{"--vary", "power=1:2", "o"} << QStringList{"--vary", "'power=1:2'", "--frames"};
    QTest::newRow("vary twice") << QStringList{"--frames", "3", "--vary", "power=1:2", "--vary", "power=2:3", "f%d"}
                                << QStringList{"--vary", "'power=2:3'", "more than once"};
    QTest::newRow("vary and the plain option") << QStringList{"--frames", "3", "--power", "2", "--vary", "power=1:2", "f%d"}
                                               << QStringList{"--vary", "'power=1:2'", "--power"};
    // An unknown name is quoted, and the message lists the names that can vary, view-longitude
    // among them.
    QTest::newRow("vary an unknown name") << QStringList{"--frames", "3", "--vary", "zoom=1:2", "f%d"}
                                          << QStringList{"--vary", "'zoom=1:2'", "'zoom'", "view-longitude"};
    // The value must have the form NAME=FROM:TO, with exactly one colon and a name.
    QTest::newRow("vary without a range") << QStringList{"--frames", "3", "--vary", "power=1", "f%d"} << QStringList{"--vary", "'power=1'", vary};
    QTest::newRow("vary with three values") << QStringList{"--frames", "3", "--vary", "power=1:2:3", "f%d"} << QStringList{"--vary", vary};
    QTest::newRow("vary without a name") << QStringList{"--frames", "3", "--vary", "1:2", "f%d"} << QStringList{"--vary", "'1:2'", vary};
    // FROM and TO obey the same range and grid as the plain option, and the message says which of
    // the two is at fault.
    QTest::newRow("vary FROM off the grid") << QStringList{"--frames", "3", "--vary", "gamma=0.001:2", "f%d"}
                                            << QStringList{"--vary", "FROM '0.001'", "steps", "0.01 to 5.00"};
    QTest::newRow("vary TO out of range") << QStringList{"--frames", "3", "--vary", "longitude=0:181", "f%d"}
                                          << QStringList{"--vary", "TO '181'", "out of range", "-180 to 180"};
    // Varying a view angle needs a world map, just as the plain view options do.
    QTest::newRow("vary the view without a map") << QStringList{"--frames", "3", "--vary", "view-latitude=0:90", "f%d"}
                                                 << QStringList{"--vary", "'view-latitude=0:90'", map};
    const QString sizes = QStringLiteral("from 16 to 8192");
    // Each side must lie from 16 to 8192. 0x0 is reported as out of range, while a missing side, a
    // minus sign or blanks break the N or WxH form.
    QTest::newRow("size below 16") << QStringList{"--size", "15", "o"} << QStringList{"--size", "'15'", "out of range", sizes};
    QTest::newRow("size above 8192") << QStringList{"--size", "8193", "o"} << QStringList{"--size", "'8193'", "out of range", sizes};
    QTest::newRow("size 0x0") << QStringList{"--size", "0x0", "o"} << QStringList{"--size", "'0x0'", "out of range"};
    QTest::newRow("size height above") << QStringList{"--size", "16x8193", "o"} << QStringList{"--size", "'16x8193'", "out of range"};
    QTest::newRow("size without a height") << QStringList{"--size", "12x", "o"} << QStringList{"--size", "'12x'", "N or WxH"};
    QTest::newRow("size without a width") << QStringList{"--size", "x12", "o"} << QStringList{"--size", "'x12'", "N or WxH"};
    QTest::newRow("size negative") << QStringList{"--size", "-5", "o"} << QStringList{"--size", "'-5'", "N or WxH"};
    QTest::newRow("size with blanks") << QStringList{"--size", "300 x 200", "o"} << QStringList{"--size", "N or WxH"};
    QTest::newRow("size huge") << QStringList{"--size", "99999999999999999999", "o"} << QStringList{"--size", "out of range"};
    // Antialias takes a whole number from 1 to 8.
    QTest::newRow("antialias 0") << QStringList{"--antialias", "0", "o"} << QStringList{"--antialias", "'0'", "1 to 8"};
    QTest::newRow("antialias 9") << QStringList{"--antialias", "9", "o"} << QStringList{"--antialias", "'9'", "1 to 8"};
    QTest::newRow("antialias not whole") << QStringList{"--antialias", "1.5", "o"} << QStringList{"--antialias", "not a whole number"};
    QTest::newRow("background not hexadecimal") << QStringList{"--background", "blue", "o"} << QStringList{"--background", "RRGGBB"};
    // A background colour and --transparent exclude each other.
    QTest::newRow("background and transparent") << QStringList{"--background", "FFFFFF", "--transparent", "o.png"}
                                                << QStringList{"--background", "--transparent"};
    // Threads range from 1 to 1024, so 0 is refused.
    QTest::newRow("threads 0") << QStringList{"--threads", "0", "o"} << QStringList{"--threads", "'0'", "1 to 1024"};
    // A varied view keeps the same limits as the plain view: latitude from -90 to 90, in steps of
    // 0.01.
    QTest::newRow("vary the view past the pole") << QStringList{"--world-map", "m.png", "--frames", "3", "--vary", "view-latitude=0:100", "f%d"}
                                                 << QStringList{"--vary", "TO '100'", "-90 to 90"};
    QTest::newRow("vary the view past two decimals") << QStringList{"--world-map", "m.png", "--frames", "3", "--vary", "view-longitude=0.001:10", "f%d"}
                                                     << QStringList{"--vary", "FROM '0.001'", "steps of 0.01"};

    // Animations, streams, loops and ranges of frames
    const QString animated = QStringLiteral("GIF or WebP");
    // --fps and --loop need a GIF or WebP output, and the message names the format actually
    // chosen, such as PNG, a bitmap or JPEG.
    QTest::newRow("fps with a PNG") << QStringList{"--fps", "30", "o.png"} << QStringList{"--fps", "'o.png'", "PNG", animated};
    QTest::newRow("fps with numbered bitmaps") << QStringList{"--frames", "3", "--fps", "30", "f%d"} << QStringList{"--fps", "a bitmap", animated};
    QTest::newRow("fps with a stream of PNGs") << QStringList{"--frames", "3", "--fps", "30", "-"} << QStringList{"--fps", "'-'", "PNG", animated};
    QTest::newRow("loop with a JPEG") << QStringList{"--loop", "2", "o.jpg"} << QStringList{"--loop", "JPEG", animated};
    // fps takes a whole number from 1 to 100, and loop a count from 0 to 65535.
    QTest::newRow("fps 0") << QStringList{"--fps", "0", "o.gif"} << QStringList{"--fps", "'0'", "out of range", "1 to 100"};
    QTest::newRow("fps 101") << QStringList{"--fps", "101", "o.webp"} << QStringList{"--fps", "'101'", "out of range", "1 to 100"};
    QTest::newRow("fps not whole") << QStringList{"--fps", "29.97", "o.webp"} << QStringList{"--fps", "not a whole number"};
    QTest::newRow("loop below 0") << QStringList{"--loop", "-1", "o.gif"} << QStringList{"--loop", "'-1'", "out of range", "0 to 65535"};
    QTest::newRow("loop above 65535") << QStringList{"--loop", "65536", "o.gif"} << QStringList{"--loop", "out of range"};
    // --quality works only for JPEG or WebP. PNG and GIF are said to have no quality setting.
    QTest::newRow("quality with a bitmap") << QStringList{"--quality", "80", "o.bmp"} << QStringList{"--quality", "a bitmap", "JPEG or WebP"};
    QTest::newRow("quality with a PNG") << QStringList{"--quality", "80", "--format", "png", "-"} << QStringList{"--quality", "PNG", "no quality"};
    QTest::newRow("quality with a GIF") << QStringList{"--frames", "3", "--quality", "80", "o.gif"} << QStringList{"--quality", "GIF", "no quality"};
    QTest::newRow("quality above 100") << QStringList{"--quality", "101", "o.jpg"} << QStringList{"--quality", "'101'", "out of range", "0 to 100"};
    QTest::newRow("quality not a number") << QStringList{"--quality", "high", "o.webp"} << QStringList{"--quality", "'high'", "not a number"};
    // --cycle needs both --frames and --vary.
    QTest::newRow("cycle without frames") << QStringList{"--cycle", "o.png"} << QStringList{"--cycle", "--frames"};
    QTest::newRow("cycle without vary") << QStringList{"--frames", "3", "--cycle", "f%d.png"} << QStringList{"--cycle", "--vary"};
    const QString range = QStringLiteral("FIRST:LAST");
    // --frame-range needs --frames. FIRST and LAST must lie from 0 to frames-1, with FIRST not
    // after LAST, and both must be given.
    QTest::newRow("range without frames") << QStringList{"--frame-range", "0:1", "o.png"} << QStringList{"--frame-range", "'0:1'", "--frames"};
    QTest::newRow("range past the last frame") << QStringList{"--frames", "10", "--frame-range", "5:10", "f%d.png"}
                                               << QStringList{"--frame-range", "LAST '10'", "out of range", "0 to 9"};
    QTest::newRow("range below the first frame") << QStringList{"--frames", "10", "--frame-range", "-1:3", "f%d.png"}
                                                 << QStringList{"--frame-range", "FIRST '-1'", "out of range", range};
    QTest::newRow("range reversed") << QStringList{"--frames", "10", "--frame-range", "6:5", "f%d.png"}
                                    << QStringList{"--frame-range", "'6:5'", "after", range};
    QTest::newRow("range of one number") << QStringList{"--frames", "10", "--frame-range", "5", "f%d.png"}
                                         << QStringList{"--frame-range", "'5'", range};
    // A range works only with numbered files, not with one animated file, a stream, or an
    // animation sent to standard output.
    QTest::newRow("range with an animated file") << QStringList{"--frames", "10", "--frame-range", "0:4", "globe.webp"}
                                                 << QStringList{"--frame-range", "numbered"};
    QTest::newRow("range with standard output") << QStringList{"--frames", "10", "--frame-range", "0:4", "-"}
                                                << QStringList{"--frame-range", "numbered"};
    QTest::newRow("range with an animation on standard output") << QStringList{"--frames", "10", "--frame-range", "0:4", "--format", "gif", "-"}
                                                                << QStringList{"--frame-range", "numbered"};
    // Transparent frames cannot be streamed as bitmaps, matching the rule for a single picture.
    QTest::newRow("transparent frames streamed as bitmaps") << QStringList{"--frames", "3", "--transparent", "--format", "bmp", "-"}
                                                            << QStringList{"--transparent", "a bitmap"};
}

void TestCommandLine::refused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, mentions);
    const Cli::CommandLine line = parseCommandLine(arguments);
    // Every row must be refused as a usage error, not as help or a render.
    QCOMPARE(line.action, Action::UsageError);
    for (const QString &mention : mentions)
        QVERIFY2(line.message.contains(mention), qPrintable(line.message + QStringLiteral(" lacks ") + mention));
}

void TestCommandLine::helpAndVersion_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    // Help and version need no OUTPUT.
    QTest::newRow("-h") << QStringList{"-h"} << Action::Help;
    // --help wins wherever it appears, even after valid options or before a value that would be
    // refused.
    QTest::newRow("--help after other options") << QStringList{"--power", "2", "--help"} << Action::Help;
    QTest::newRow("--help before a bad value") << QStringList{"--help", "--power", "x"} << Action::Help;
    QTest::newRow("--version") << QStringList{"--version"} << Action::Version;
}

void TestCommandLine::helpAndVersion()
{
    QFETCH(QStringList, arguments);
    QFETCH(Action, action);
    QCOMPARE(parseCommandLine(arguments).action, action);
}

// The tests build no application object. The moc file is included because the class with Q_OBJECT
// is declared in this .cpp file.
QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
