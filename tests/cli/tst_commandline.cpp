// The command line of glomeron-render: which values each option takes and
// what it makes of them.
#include "support/floatbits.h"
#include "cli/commandline.h"
#include "render/sliderscale.h"

#include <QtTest>

Q_DECLARE_METATYPE(Cli::Action)

using Cli::Action;
using Cli::parseCommandLine;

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
    void refused_data();
    void refused();
    void helpAndVersion_data();
    void helpAndVersion();
};

void TestCommandLine::defaults()
{
    const Cli::CommandLine line = parseCommandLine({QStringLiteral("out.bmp")});
    QCOMPARE(line.action, Action::Render);
    QCOMPARE(line.output, QStringLiteral("out.bmp"));
    QVERIFY(line.texture.isEmpty());
    QVERIFY(!line.lens);
    QCOMPARE(line.settings.lightColor, 0x00FFFFFF);
    QCOMPARE(line.settings.intensityValue, std::int16_t(100));
    QCOMPARE(line.settings.gammaValue, std::int16_t(100));
    QCOMPARE(line.settings.phongValue, std::int16_t(100));
    COMPARE_BITS(line.settings.lightpos.x, 0.0f);
    COMPARE_BITS(line.settings.lightpos.y, 0.0f);
    COMPARE_BITS(line.settings.lightpos.z, -1.0f);
}

void TestCommandLine::sliderValues_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("power");
    QTest::addColumn<int>("gamma");
    QTest::addColumn<int>("phong");
    QTest::newRow("lowest") << QStringList{"--power", "0", "--gamma", "0.01", "--phong", "0.00"} << 0 << 1 << 0;
    QTest::newRow("highest") << QStringList{"--power", "10", "--gamma", "5.00", "--phong", "50"} << 1000 << 500 << 5000;
    QTest::newRow("name=value") << QStringList{"--power=2.5", "--gamma=.37", "--phong=25.10"} << 250 << 37 << 2510;
    QTest::newRow("trailing zeros past the step") << QStringList{"--power", "1.2500", "--gamma", "+1"} << 125 << 100 << 100;
    QTest::newRow("minus zero") << QStringList{"--power", "-0"} << 0 << 100 << 100;
}

void TestCommandLine::sliderValues()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, power);
    QFETCH(int, gamma);
    QFETCH(int, phong);
    const Cli::CommandLine line = parseCommandLine(arguments << QStringLiteral("out.bmp"));
    QCOMPARE(line.action, Action::Render);
    QCOMPARE(int(line.settings.intensityValue), power);
    QCOMPARE(int(line.settings.gammaValue), gamma);
    QCOMPARE(int(line.settings.phongValue), phong);
}

void TestCommandLine::lensFactors_data()
{
    // Matched by the float32 value, so any spelling of the number will do
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::newRow("0.0001") << "0.0001" << 0;
    QTest::newRow("1e-4") << "1e-4" << 0;
    QTest::newRow("0.00095") << "0.00095" << 17;
    QTest::newRow("0.001") << "0.001" << 18;
    QTest::newRow("0.1") << "0.1" << 54;
    QTest::newRow("1") << "1" << 72;
    QTest::newRow("1.50") << "1.50" << 73;
    QTest::newRow("+9.5") << "+9.5" << 89;
    QTest::newRow("60") << "60" << 100;
}

void TestCommandLine::lensFactors()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    const Cli::CommandLine line = parseCommandLine({QStringLiteral("--lens"), text, QStringLiteral("out.bmp")});
    QCOMPARE(line.action, Action::Render);
    QVERIFY(line.lens);
    COMPARE_BITS(line.settings.lensfactor, Render::lensFactorFor(static_cast<std::int16_t>(position)));
}

void TestCommandLine::lightDirection()
{
    // Through the window's own computation, negative values taken as values
    const Cli::CommandLine line = parseCommandLine(
        {QStringLiteral("--latitude"), QStringLiteral("-30"), QStringLiteral("--longitude=120"), QStringLiteral("out.bmp")});
    QCOMPARE(line.action, Action::Render);
    const Graphics::Vector expected = Render::lightposFor(-30, 120);
    COMPARE_BITS(line.settings.lightpos.x, expected.x);
    COMPARE_BITS(line.settings.lightpos.y, expected.y);
    COMPARE_BITS(line.settings.lightpos.z, expected.z);
    COMPARE_BITS(line.settings.lightpos.w, 0.0f);
}

void TestCommandLine::lightColor_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("colorLong");
    QTest::newRow("red first") << "FF8000" << 0x000080FF;
    QTest::newRow("lower case, leading #") << "#0080ff" << 0x00FF8000;
    QTest::newRow("black") << "000000" << 0;
}

void TestCommandLine::lightColor()
{
    QFETCH(QString, text);
    QFETCH(int, colorLong);
    const Cli::CommandLine line = parseCommandLine({QStringLiteral("--light-color"), text, QStringLiteral("out.bmp")});
    QCOMPARE(line.action, Action::Render);
    QCOMPARE(line.settings.lightColor, colorLong);
}

void TestCommandLine::outputAfterDoubleDash()
{
    const Cli::CommandLine line = parseCommandLine({QStringLiteral("--"), QStringLiteral("--power.bmp")});
    QCOMPARE(line.action, Action::Render);
    QCOMPARE(line.output, QStringLiteral("--power.bmp"));
}

void TestCommandLine::refused_data()
{
    // The message names the option, the value and what is allowed
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("mentions");
    const QString power = QStringLiteral("0.00 to 10.00 in steps of 0.01");
    const QString degrees = QStringLiteral("whole degrees from -180 to 180");
    QTest::newRow("power off the grid") << QStringList{"--power", "1.005", "o"} << QStringList{"--power", "'1.005'", "steps", power};
    QTest::newRow("power above") << QStringList{"--power", "10.01", "o"} << QStringList{"--power", "'10.01'", "out of range", power};
    QTest::newRow("power below") << QStringList{"--power", "-0.01", "o"} << QStringList{"--power", "'-0.01'", "out of range", power};
    QTest::newRow("power huge") << QStringList{"--power", "99999999999999999999", "o"} << QStringList{"--power", "out of range"};
    QTest::newRow("power not a number") << QStringList{"--power", "abc", "o"} << QStringList{"--power", "'abc'", "not a number", power};
    QTest::newRow("power in exponent form") << QStringList{"--power", "1e0", "o"} << QStringList{"--power", "not a number"};
    QTest::newRow("power empty") << QStringList{"--power=", "o"} << QStringList{"--power", "not a number"};
    QTest::newRow("power with a comma") << QStringList{"--power", "1,5", "o"} << QStringList{"--power", "not a number"};
    QTest::newRow("gamma 0") << QStringList{"--gamma", "0", "o"} << QStringList{"--gamma", "0.01 to 5.00"};
    QTest::newRow("gamma above") << QStringList{"--gamma", "5.01", "o"} << QStringList{"--gamma", "0.01 to 5.00"};
    QTest::newRow("phong above") << QStringList{"--phong", "50.01", "o"} << QStringList{"--phong", "0.00 to 50.00"};
    QTest::newRow("latitude above") << QStringList{"--latitude", "181", "o"} << QStringList{"--latitude", "'181'", degrees};
    QTest::newRow("latitude not whole") << QStringList{"--latitude", "4.5", "o"} << QStringList{"--latitude", "not a whole number"};
    QTest::newRow("longitude below") << QStringList{"--longitude", "-181", "o"} << QStringList{"--longitude", degrees};
    QTest::newRow("colour too short") << QStringList{"--light-color", "FFF", "o"} << QStringList{"--light-color", "'FFF'", "RRGGBB"};
    QTest::newRow("colour not hexadecimal") << QStringList{"--light-color", "GG0000", "o"} << QStringList{"--light-color", "hexadecimal"};
    QTest::newRow("lens between factors") << QStringList{"--lens", "3.3", "o"} << QStringList{"--lens", "'3.3'", "lens factor", "60"};
    QTest::newRow("lens near a factor") << QStringList{"--lens", "0.00011", "o"} << QStringList{"--lens", "lens factor"};
    QTest::newRow("lens 0") << QStringList{"--lens", "0", "o"} << QStringList{"--lens", "lens factor"};
    QTest::newRow("lens not a number") << QStringList{"--lens", "one", "o"} << QStringList{"--lens", "not a number"};
    QTest::newRow("lens infinite") << QStringList{"--lens", "inf", "o"} << QStringList{"--lens", "not a number"};
    QTest::newRow("unknown option") << QStringList{"--zoom", "2", "o"} << QStringList{"unknown option", "--zoom"};
    QTest::newRow("unknown short option") << QStringList{"-p", "2", "o"} << QStringList{"unknown option", "-p"};
    QTest::newRow("value missing") << QStringList{"o", "--gamma"} << QStringList{"--gamma", "needs a value"};
    QTest::newRow("given twice") << QStringList{"--power", "1", "--power", "2", "o"} << QStringList{"--power", "more than once"};
    QTest::newRow("no output") << QStringList{"--power", "1"} << QStringList{"OUTPUT", "missing"};
    QTest::newRow("two outputs") << QStringList{"a.bmp", "b.bmp"} << QStringList{"OUTPUT", "'a.bmp'", "'b.bmp'"};
    QTest::newRow("empty texture name") << QStringList{"--texture=", "o"} << QStringList{"--texture", "file name"};
}

void TestCommandLine::refused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, mentions);
    const Cli::CommandLine line = parseCommandLine(arguments);
    QCOMPARE(line.action, Action::UsageError);
    for (const QString &mention : mentions)
        QVERIFY2(line.message.contains(mention), qPrintable(line.message + QStringLiteral(" lacks ") + mention));
}

void TestCommandLine::helpAndVersion_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::newRow("-h") << QStringList{"-h"} << Action::Help;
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

QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
