// What each frame of a sequence is: its values, its name, and the options
// of the single run that makes the same image.
#include "cli/commandline.h"
#include "cli/imagevalues.h"
#include "cli/outputname.h"

#include <QProcess>
#include <QTest>

using Cli::ImageValues;
using Cli::Varied;

// The field of the values that a row varies.
using Field = std::int16_t ImageValues::*;

// Registered so that Varied and Field can serve as QTest data columns.
Q_DECLARE_METATYPE(Cli::Varied)
Q_DECLARE_METATYPE(Field)

class TestFrames : public QObject
{
    Q_OBJECT

private slots:
    void variedValues_data();
    void variedValues();
    void severalVaryTogether();
    void frameNames_data();
    void frameNames();
    void reproducingOptions_data();
    void reproducingOptions();
    void textureOptions();
    void shellQuoting_data();
    void shellQuoting();
};

void TestFrames::variedValues_data()
{
    // The position of frame i of N goes from FROM to TO as
    // FROM + (TO - FROM) * i / (N - 1), or / N when the frames cycle, rounded
    // half away from zero to the position's step (a view's hundredths)
    QTest::addColumn<bool>("cycle");
    QTest::addColumn<Varied>("what");
    QTest::addColumn<Field>("field");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QList<int>>("positions");
    // Frame 1 of 3: -180 + 359 / 2 = -0.5, which rounds away from zero to -1.
    QTest::newRow("-0.5 rounds away from zero")
        << false << Varied::Longitude << Field(&ImageValues::longitude) << -180 << 179 << QList<int>{-180, -1, 179};
    // With 4 frames, 1/3 rounds to 0 and 2/3 rounds to 1.
    QTest::newRow("thirds round to nearest")
        << false << Varied::Latitude << Field(&ImageValues::latitude) << 0 << 1 << QList<int>{0, 0, 1, 1};
    QTest::newRow("a half rounds up") << false << Varied::Latitude << Field(&ImageValues::latitude) << 0 << 1 << QList<int>{0, 1, 1};
    // Frame 1 of 3: 0 + (-1) / 2 = -0.5, which rounds to -1.
    QTest::newRow("a half below zero rounds down")
        << false << Varied::Latitude << Field(&ImageValues::latitude) << 0 << -1 << QList<int>{0, -1, -1};
    // Frame 1 of 3: -3 + 3 / 2 = -1.5, which rounds away from zero to -2.
    QTest::newRow("a half of a hundredth of a degree from a negative start")
        << false << Varied::ViewLongitude << Field(&ImageValues::viewLongitude) << -3 << 0 << QList<int>{-3, -2, 0};
    // The step is (-90 - 90) / 3 = -60, giving 30 and then -30.
    QTest::newRow("counting down")
        << false << Varied::ViewLatitude << Field(&ImageValues::viewLatitude) << 90 << -90 << QList<int>{90, 30, -30, -90};
    QTest::newRow("hundredths") << false << Varied::Power << Field(&ImageValues::power) << 50 << 200 << QList<int>{50, 100, 150, 200};
    QTest::newRow("a half of a hundredth") << false << Varied::Gamma << Field(&ImageValues::gamma) << 1 << 2 << QList<int>{1, 2, 2};
    // When FROM equals TO, every frame keeps that value.
    QTest::newRow("phong, standing still")
        << false << Varied::Phong << Field(&ImageValues::phong) << 700 << 700 << QList<int>{700, 700, 700, 700, 700};
    // Frames i/6 of 2 are 0, 0.33, 0.67, 1, 1.33, 1.67 and 2, rounding to 0, 0, 1, 1, 1, 2, 2.
    QTest::newRow("many frames, few positions")
        << false << Varied::Longitude << Field(&ImageValues::longitude) << 0 << 2 << QList<int>{0, 0, 1, 1, 1, 2, 2};
    // Cycling divides by N = 8, so each step is -36000 / 8 = -4500. The value -18000 would be
    // frame 8, which is not drawn.
    QTest::newRow("a whole turn, cycling: TO is never drawn") << true << Varied::ViewLongitude
        << Field(&ImageValues::viewLongitude) << 18000 << -18000
        << QList<int>{18000, 13500, 9000, 4500, 0, -4500, -9000, -13500};
    // 100 / 3 = 33.33 rounds to 33, and 66.67 rounds to 67.
    QTest::newRow("cycling, thirds of a degree to hundredths")
        << true << Varied::ViewLatitude << Field(&ImageValues::viewLatitude) << 0 << 100 << QList<int>{0, 33, 67};
    QTest::newRow("cycling, a half below zero rounds down")
        << true << Varied::Latitude << Field(&ImageValues::latitude) << 0 << -1 << QList<int>{0, -1};
    // Frame 1 of 2: 100 + 3 / 2 = 101.5, which rounds up to 102.
    QTest::newRow("cycling, a half above zero rounds up")
        << true << Varied::Power << Field(&ImageValues::power) << 100 << 103 << QList<int>{100, 102};
}

void TestFrames::variedValues()
{
    QFETCH(bool, cycle);
    QFETCH(Varied, what);
    QFETCH(Field, field);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QList<int>, positions);
    ImageValues base;
    // A field other than the default, so "nothing else moves" also covers a value taken from the
    // base rather than from ImageValues' own default. When latitude is the varied field, it is
    // simply overwritten.
    base.latitude = 77;
    const QList<Cli::Variation> variations{{what, from, to}};
    // The number of frames is the length of the expected list, so each row chooses N through its
    // positions.
    const int count = int(positions.size());
    for (int index = 0; index < count; ++index) {
        ImageValues values = Cli::frameValues(base, variations, index, count, cycle);
        QCOMPARE(int(values.*field), positions[index]);

        // Nothing else moves
        ImageValues expected = base;
        // Expected values are built the same way as the result: the base with only the varied
        // field replaced.
        expected.*field = static_cast<std::int16_t>(positions[index]);
        QVERIFY(values == expected);
    }
}

void TestFrames::severalVaryTogether()
{
    const QList<Cli::Variation> variations{{Varied::Longitude, -180, 180}, {Varied::Phong, 0, 5000}};
    // Frame 2 of 5 is halfway, 2 / 4: longitude is -180 + 360 / 2 = 0 and phong is 5000 / 2 =
    // 2500.
    const ImageValues middle = Cli::frameValues(ImageValues(), variations, 2, 5, false);
    QCOMPARE(int(middle.longitude), 0);
    QCOMPARE(int(middle.phong), 2500);
    // Fields that no variation names keep ImageValues' defaults: latitude 0 and power 100.
    QCOMPARE(int(middle.latitude), 0);
    QCOMPARE(int(middle.power), 100);
    // Without cycling, the last frame reaches TO exactly.
    const ImageValues last = Cli::frameValues(ImageValues(), variations, 4, 5, false);
    QCOMPARE(int(last.longitude), 180);
    QCOMPARE(int(last.phong), 5000);
}

void TestFrames::frameNames_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::newRow("%d") << "frame-%d.bmp" << 0 << "frame-0.bmp";
    QTest::newRow("%d, wide") << "frame-%d.bmp" << 12345 << "frame-12345.bmp";
    QTest::newRow("%03d") << "globe-%03d.png" << 7 << "globe-007.png";
    // The field width is a minimum: a wider number is written whole, never cut.
    QTest::newRow("%03d, wider than the field") << "globe-%03d.png" << 1234 << "globe-1234.png";
    QTest::newRow("%09d") << "%09d" << 42 << "000000042";
    QTest::newRow("%01d") << "a%01db" << 5 << "a5b";
    // A doubled percent sign gives one literal percent sign, on either side of the number.
    QTest::newRow("%% before and after") << "100%%/%02d%%.png" << 3 << "100%/03%.png";
    // Only the number's conversion is replaced; escaped %s and %n come out as text.
    QTest::newRow("printf's other fields are text") << "%%s%%n-%d.png" << 1 << "%s%n-1.png";
    // The number may fall inside a folder part of the name.
    QTest::newRow("in a folder") << "run %d/sphere.bmp" << 2 << "run 2/sphere.bmp";
}

void TestFrames::frameNames()
{
    QFETCH(QString, output);
    QFETCH(int, index);
    QFETCH(QString, name);
    // Filled only when parsing fails, so the row's failure message says why.
    QString problem;
    const std::optional<Cli::FramePattern> pattern = Cli::parseFramePattern(output, &problem);
    QVERIFY2(pattern, qPrintable(problem));
    QCOMPARE(Cli::frameName(*pattern, index), name);
}

void TestFrames::reproducingOptions_data()
{
    // Defaults are left out; the rest in --help's order, in the form each
    // option reads back
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("all defaults") << QStringList{} << QStringList{};
    // Each value here is already the default, so none of them is reproduced even though all were
    // given.
    QTest::newRow("defaults given") << QStringList{"--power", "1", "--gamma", "1.00", "--phong", "1.0", "--latitude", "0",
                                                   "--light-color", "ffffff"}
                                    << QStringList{};
    // The output comes in --help's order, not the order typed. Numbers are rewritten: "+45"
    // becomes 45, ".5" becomes 0.50, and #ff8000 becomes FF8000.
    QTest::newRow("every option")
        << QStringList{"--lens", "0.00095", "--light-color", "#ff8000", "--longitude", "-90", "--latitude", "+45",
                       "--phong", "25", "--gamma", ".5", "--power", "2.5", "--texture", "earth.bmp"}
        << QStringList{"--texture", "earth.bmp", "--power", "2.50", "--gamma", "0.50", "--phong", "25.00",
                       "--latitude", "45", "--longitude", "-90", "--light-color", "FF8000", "--lens", "0.00095"};
    QTest::newRow("the lens at its start") << QStringList{"--lens", "1"} << QStringList{"--lens", "1"};
    // The exponent form is written as a plain number: 6e1 becomes 60.
    QTest::newRow("the longest lens") << QStringList{"--lens", "6e1"} << QStringList{"--lens", "60"};
    QTest::newRow("the shortest lens") << QStringList{"--lens", "1e-4"} << QStringList{"--lens", "0.0001"};
    // --view-longitude 0 is the default, so it drops out while the other options stay.
    QTest::newRow("world map, view, transparent")
        << QStringList{"--transparent", "--view-latitude", "-30", "--view-longitude", "0", "--world-map", "maps/world.jpg"}
        << QStringList{"--world-map", "maps/world.jpg", "--view-latitude", "-30", "--transparent"};
    QTest::newRow("fractional views, as few decimals as they need")
        << QStringList{"--world-map", "w.jpg", "--view-longitude", "12.30", "--view-latitude", "-0.05"}
        << QStringList{"--world-map", "w.jpg", "--view-longitude", "12.3", "--view-latitude", "-0.05"};
    // Trailing zeros and a plus sign are dropped: -180.00 becomes -180 and +89.5 becomes 89.5.
    QTest::newRow("whole views written whole")
        << QStringList{"--world-map", "w.jpg", "--view-longitude", "-180.00", "--view-latitude", "+89.5"}
        << QStringList{"--world-map", "w.jpg", "--view-longitude", "-180", "--view-latitude", "89.5"};
    QTest::newRow("a view just off whole degrees")
        << QStringList{"--world-map", "w.jpg", "--view-longitude", "-179.99", "--view-latitude", "0.01"}
        << QStringList{"--world-map", "w.jpg", "--view-longitude", "-179.99", "--view-latitude", "0.01"};
}

void TestFrames::reproducingOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, options);
    // A render needs an output name, so out.png is added to the fetched copy of the arguments.
    const Cli::CommandLine line = Cli::parseCommandLine(arguments << QStringLiteral("out.png"));
    QVERIFY2(line.action == Cli::Action::Render, qPrintable(line.message));
    const QStringList reproduced = Cli::imageOptions(line.source, line.values, line.transparent);
    QCOMPARE(reproduced, options);

    // And they read back as the same values
    const Cli::CommandLine again = Cli::parseCommandLine(reproduced + QStringList{QStringLiteral("out.png")});
    QVERIFY2(again.action == Cli::Action::Render, qPrintable(again.message));
    QVERIFY(again.values == line.values);
    QCOMPARE(again.transparent, line.transparent);
}

void TestFrames::textureOptions()
{
    // What makes the texture: the map and the view, nothing of the light
    ImageValues values;
    // Views are held in hundredths: 12000 is written as "120".
    values.viewLongitude = 12000;
    // Power and lens belong to the light, so none of them appears in the texture options.
    values.power = 300;
    values.lens = true;
    QCOMPARE(Cli::textureOptions({QString(), QStringLiteral("w.png"), QString()}, values),
             (QStringList{"--world-map", "w.png", "--view-longitude", "120"}));
    // With a texture as the source, nothing is left to make, so the list is empty.
    QCOMPARE(Cli::textureOptions({QStringLiteral("t.png"), QString(), QString()}, values), QStringList());
}

void TestFrames::shellQuoting_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("quoted");
    // Characters such as = : , + @ % pass unquoted.
    QTest::newRow("plain") << QStringList{"--power", "2.50", "maps/earth_1.jpg", "a=b:c,d+e@f%"} << "--power 2.50 maps/earth_1.jpg a=b:c,d+e@f%";
    QTest::newRow("a blank") << QStringList{"--texture", "my maps/earth.jpg"} << "--texture 'my maps/earth.jpg'";
    // A quote is written by closing the quoted part, adding an escaped quote, and reopening it.
    QTest::newRow("a single quote") << QStringList{"it's.png"} << "'it'\\''s.png'";
    QTest::newRow("shell characters") << QStringList{"$(rm -rf x);`y`*?[a]<>|&!#~"} << "'$(rm -rf x);`y`*?[a]<>|&!#~'";
    QTest::newRow("a new line") << QStringList{"a\nb"} << "'a\nb'";
    QTest::newRow("a new line at the end") << QStringList{"earth.png\n"} << "'earth.png\n'";
    // An empty argument still needs '' to stay one argument.
    QTest::newRow("empty") << QStringList{""} << "''";
    QTest::newRow("not ASCII") << QStringList{"Erde é.png"} << "'Erde é.png'";
}

void TestFrames::shellQuoting()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, quoted);
    QCOMPARE(Cli::shellQuoted(arguments), quoted);

    // A shell reads it back as the same arguments
    QProcess shell;
    // printf prints each word the shell produces followed by a NUL byte. Arguments that hold new
    // lines or are empty then compare exactly, byte for byte.
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf '%s\\0' ") + quoted});
    QVERIFY(shell.waitForFinished(10000));
    QCOMPARE(shell.exitCode(), 0);
    QByteArray expected;
    // Expected bytes are the UTF-8 of each argument plus a NUL, matching printf's format.
    for (const QString &argument : std::as_const(arguments))
        expected += argument.toUtf8() + '\0';
    QCOMPARE(shell.readAllStandardOutput(), expected);
}

QTEST_GUILESS_MAIN(TestFrames)
#include "tst_frames.moc"
