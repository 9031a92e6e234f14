// The Sun's options on the command line: the instants they resolve to, the
// night map they allow, and the options a PNG names for them.
#include "cli/commandline.h"
#include "cli/sunoptions.h"
#include "cli/suntime.h"
#include "render/sunposition.h"

#include <QTest>

#include <optional>

using Cli::parseCommandLine;

using OptionalInstant = std::optional<qint64>;
Q_DECLARE_METATYPE(OptionalInstant)

class TestSunOptions : public QObject
{
    Q_OBJECT

private slots:
    void resolvedInstants_data();
    void resolvedInstants();
    void nowIsTheClock();
    void nightMapNeedsTheSun_data();
    void nightMapNeedsTheSun();
    void optionsNameTheResolvedTime_data();
    void optionsNameTheResolvedTime();
    void lightFollowsTheView_data();
    void lightFollowsTheView();
};

void TestSunOptions::resolvedInstants_data()
{
    // Every way of writing a time lands on one UTC instant; a span on two
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<OptionalInstant>("sunTime");
    QTest::addColumn<OptionalInstant>("from");
    QTest::addColumn<OptionalInstant>("to");
    const QStringList map{"--world-map", "m.png"};
    const OptionalInstant none;
    QTest::newRow("UTC, minutes") << map + QStringList{"--sun-time", "2026-12-21T12:00Z", "o.png"}
                                  << OptionalInstant(1797854400) << none << none;
    QTest::newRow("an hour east of UTC") << map + QStringList{"--sun-time", "2026-12-21T13:00+01:00", "o.png"}
                                         << OptionalInstant(1797854400) << none << none;
    QTest::newRow("west of UTC, seconds, lower case") << map + QStringList{"--sun-time=2026-12-21t06:30:15-05:30", "o.png"}
                                                      << OptionalInstant(1797854415) << none << none;
    QTest::newRow("a day passing") << map + QStringList{"--frames", "3", "--vary", "sun-time=2026-06-21T00:00Z/2026-06-22T00:00Z", "f%d.png"}
                                   << none << OptionalInstant(1782000000) << OptionalInstant(1782086400);
    QTest::newRow("backwards, with the view turning") << map + QStringList{"--frames", "2", "--vary", "view-longitude=0:90", "--vary",
                                                                           "sun-time=2026-06-22T02:00+02:00/2026-06-21T00:00Z", "f%d.png"}
                                                      << none << OptionalInstant(1782086400) << OptionalInstant(1782000000);
    QTest::newRow("no Sun") << map + QStringList{"o.png"} << none << none << none;
}

void TestSunOptions::resolvedInstants()
{
    QFETCH(QStringList, arguments);
    QFETCH(OptionalInstant, sunTime);
    QFETCH(OptionalInstant, from);
    QFETCH(OptionalInstant, to);
    const Cli::CommandLine line = parseCommandLine(arguments);
    QVERIFY2(line.action == Cli::Action::Render, qPrintable(line.message));
    QCOMPARE(line.values.sunTime.has_value(), sunTime.has_value());
    if (sunTime)
        QCOMPARE(qint64(*line.values.sunTime), *sunTime);
    QCOMPARE(line.sunTimes.has_value(), from.has_value());
    if (from) {
        QCOMPARE(qint64(line.sunTimes->from), *from);
        QCOMPARE(qint64(line.sunTimes->to), *to);
    }
}

void TestSunOptions::nowIsTheClock()
{
    // now is read once, as the clock's whole second
    const qint64 before = Cli::currentSunTime();
    const Cli::CommandLine line = parseCommandLine({"--world-map", "m.png", "--sun-time", "now", "o.png"});
    const qint64 after = Cli::currentSunTime();
    QVERIFY2(line.action == Cli::Action::Render, qPrintable(line.message));
    QVERIFY(line.values.sunTime.has_value());
    QVERIFY(*line.values.sunTime >= before && *line.values.sunTime <= after);
}

void TestSunOptions::nightMapNeedsTheSun_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("accepted");
    const QStringList base{"--world-map", "m.png", "--night-map", "n.png"};
    QTest::newRow("with --sun-time") << base + QStringList{"--sun-time", "2026-12-21T12:00Z", "o.png"} << true;
    QTest::newRow("with --vary sun-time") << base + QStringList{"--frames", "2", "--vary", "sun-time=now/now", "f%d.png"} << true;
    QTest::newRow("alone") << base + QStringList{"o.png"} << false;
    QTest::newRow("with the sliders' light") << base + QStringList{"--latitude", "10", "o.png"} << false;
}

void TestSunOptions::nightMapNeedsTheSun()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, accepted);
    const Cli::CommandLine line = parseCommandLine(arguments);
    QCOMPARE(line.action, accepted ? Cli::Action::Render : Cli::Action::UsageError);
    if (accepted)
        QCOMPARE(line.source.nightMap, QStringLiteral("n.png"));
    else
        QVERIFY2(line.message.contains(QLatin1String("--night-map needs --sun-time")), qPrintable(line.message));
}

void TestSunOptions::optionsNameTheResolvedTime_data()
{
    // A PNG's options: the instant in UTC, after the map and its view, and
    // the night map after it
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("an offset") << QStringList{"--world-map", "m.png", "--sun-time", "2026-12-21T13:00+01:00", "o.png"}
                               << QStringList{"--world-map", "m.png", "--sun-time", "2026-12-21T12:00:00Z"};
    QTest::newRow("a night map and a view") << QStringList{"--night-map", "n.png", "--phong", "2", "--sun-time", "1999-12-31T23:59:59Z",
                                                           "--view-latitude", "-5", "--world-map", "m.png", "o.png"}
                                            << QStringList{"--world-map", "m.png", "--view-latitude", "-5", "--sun-time",
                                                           "1999-12-31T23:59:59Z", "--night-map", "n.png", "--phong", "2.00"};
}

void TestSunOptions::optionsNameTheResolvedTime()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, options);
    const Cli::CommandLine line = parseCommandLine(arguments);
    QVERIFY2(line.action == Cli::Action::Render, qPrintable(line.message));
    QCOMPARE(Cli::imageOptions(line.source, line.values, false), options);
}

void TestSunOptions::lightFollowsTheView_data()
{
    // The view centred on (the whole degrees nearest) the subsolar point
    // has the Sun behind the viewer, within half a degree in each direction;
    // turned a quarter of the way round, the Sun is at the side
    QTest::addColumn<qint64>("instant");
    QTest::addColumn<int>("viewLongitude");
    QTest::addColumn<int>("viewLatitude");
    QTest::addColumn<double>("towardsViewer");
    QTest::newRow("June solstice, Sun over 23.4 N 0.5 E") << qint64(1782043200) << 0 << 23 << 1.0;
    QTest::newRow("December solstice, Sun over 23.4 S 45.5 W") << qint64(1797865200) << -45 << -23 << 1.0;
    QTest::newRow("December, 90 degrees east of the Sun") << qint64(1797865200) << 45 << 0 << 0.0;
}

void TestSunOptions::lightFollowsTheView()
{
    QFETCH(qint64, instant);
    QFETCH(int, viewLongitude);
    QFETCH(int, viewLatitude);
    QFETCH(double, towardsViewer);
    Cli::ImageValues values;
    values.viewLongitude = std::int16_t(viewLongitude * 100); // in hundredths of a degree
    values.viewLatitude = std::int16_t(viewLatitude * 100);
    values.sunTime = instant;
    const Render::Settings settings = Cli::imageSettings(values);
    // The pass's z runs away from the viewer. Half a degree each way is a
    // cosine above 0.99992; the Sun at the side is within 0.5 degree of it
    const double z = -double(settings.lightpos.z);
    QVERIFY2(std::abs(z - towardsViewer) < (towardsViewer == 1.0 ? 0.0001 : 0.01),
             qPrintable(QStringLiteral("z %1").arg(z)));
    QCOMPARE(settings.lightpos.w, 0.0f);
}

QTEST_GUILESS_MAIN(TestSunOptions)
#include "tst_sunoptions.moc"
