// glomeron-render lit by the Sun, as a process: where the light falls, the
// night map on the side it does not light, the options a PNG names, and
// the command lines it refuses.
#include "pngtext.h"
#include "renderprocess.h"

#include "pictures/reading.h"
#include "pictures/texture.h"
#include "render/context.h"
#include "render/headlesshost.h"
#include "render/renderpass.h"
#include "render/sunlight.h"
#include "render/sunposition.h"
#include "support/filestate.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Used only to turn the 6 degrees of twilight into radians.
constexpr double Pi = 3.141592653589793;

// A map of one colour, alpha included.
QImage uniformMap(QRgb colour)
{
    // ARGB32 keeps alpha, so the clear map saves as fully transparent while the others are opaque.
    QImage map(72, 36, QImage::Format_ARGB32);
    map.fill(colour);
    return map;
}

// A map in which every pixel differs from its neighbours.
QImage patternMap()
{
    // Each channel steps with x at a different rate, e.g. (0, 0) is (0, 0, 0) and (1, 0) is (7, 1,
    // 3), so a night pixel taken from the wrong place shows.
    QImage map(360, 180, QImage::Format_RGB32);
    for (int y = 0; y < map.height(); ++y) {
        for (int x = 0; x < map.width(); ++x)
            map.setPixel(x, y, qRgb((x * 7) & 0xFF, (y * 5 + x) & 0xFF, (x * 3 + y * 11) & 0xFF));
    }
    return map;
}

Pixels::Raster readImage(const QString &path)
{
    const Pictures::PictureLoad load = Pictures::loadPicture(path);
    if (!load.ok())
        qFatal("cannot read %s: %s", qPrintable(path), qPrintable(load.error));
    return Pictures::rasterFromImage(load.picture);
}

// The cosine between the light of a pass at this instant and view and the
// normal of orthographic pixel (x, y), as the pass shades with it; nothing
// where the ray misses.
std::optional<float> cosineAt(const Graphics::Vector &lightDir, int x, int y)
{
    Render::SurfaceHit hit;
    // Traces pixel (x, y) under a default Projection against the sphere that the pass in
    // initTestCase set up.
    if (!Render::traceRay(float(x), float(y), Render::Projection(), &hit))
        return std::nullopt;
    // With both vectors unit length, the dot product is the cosine: above 0 the pixel faces the
    // Sun, below 0 it is on the night side.
    return Graphics::Dot(lightDir, hit.normal);
}

// The light of a view given in whole degrees (a view holds hundredths).
Graphics::Vector lightFor(qint64 instant, int viewLongitude, int viewLatitude)
{
    // Normalized, so that the dot product in cosineAt is a true cosine and compares directly with
    // sin(6 degrees).
    return Graphics::Normalize(Render::sunLightpos(Render::subsolarPoint(instant),
                                                   Render::GlobeView{viewLongitude * 100, viewLatitude * 100}));
}

QString hex(std::int32_t pixel)
{
    // Six hex digits with zero fill, e.g. 0x80 reads "000080", so failure messages line up.
    return QStringLiteral("%1").arg(pixel, 6, 16, QLatin1Char('0'));
}

} // namespace

// The slots share dir, which initTestCase fills with the input maps. path() names a file in it,
// and each process run reads those maps by path.
class TestSunRender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void subsolarAndAntisolarViews_data();
    void subsolarAndAntisolarViews();
    void nightMapBeyondTheTwilight_data();
    void nightMapBeyondTheTwilight();
    void nightMapAtItsPlace_data();
    void nightMapAtItsPlace();
    void optionsNameTheResolvedTime_data();
    void optionsNameTheResolvedTime();
    void framesNameTheirOwnTime();
    void refusedWritesNothing_data();
    void refusedWritesNothing();
    void unreadableNightMap();

private:
    QString path(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

void TestSunRender::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(QFileInfo(QStringLiteral(GLOMERON_RENDER)).isExecutable());
    // White serves both as a day map and as the night map. Black and brown are day maps, clear is
    // a transparent night map, and the pattern checks that night pixels land in their places.
    QVERIFY(uniformMap(qRgb(255, 255, 255)).save(path(QStringLiteral("white.png"))));
    QVERIFY(uniformMap(qRgb(0, 0, 0)).save(path(QStringLiteral("black.png"))));
    QVERIFY(uniformMap(qRgb(0x80, 0x60, 0x40)).save(path(QStringLiteral("brown.png"))));
    QVERIFY(uniformMap(qRgba(255, 255, 255, 0)).save(path(QStringLiteral("clear.png"))));
    QVERIFY(patternMap().save(path(QStringLiteral("pattern.png"))));

    // A pass sets up the sphere that traceRay meets
    Render::HeadlessHost host;
    Render::Context context;
    // Renders once with default settings in this process, so that traceRay in cosineAt meets the
    // same sphere the program draws.
    Render::renderPass(Render::Settings(), host, context);
}

void TestSunRender::subsolarAndAntisolarViews_data()
{
    // The view on the whole degrees nearest the subsolar point, and on those
    // nearest the point opposite it
    QTest::addColumn<QString>("time");
    QTest::addColumn<int>("viewLongitude");
    QTest::addColumn<int>("viewLatitude");
    QTest::addColumn<bool>("antisolar");
    QTest::newRow("June solstice, Sun over 23.4 N 0.5 E") << "2026-06-21T12:00Z" << 0 << 23 << false;
    // 14:00+02:00 is the same instant as 12:00Z, and 180, -23 is the point opposite 0, 23. The
    // December and March antisolar rows pair up with their day rows in the same way.
    QTest::newRow("its antisolar point") << "2026-06-21T14:00+02:00" << 180 << -23 << true;
    QTest::newRow("December, Sun over 23.4 S 45.5 W") << "2026-12-21T15:00Z" << -45 << -23 << false;
    QTest::newRow("its antisolar point, 135 E") << "2026-12-21T15:00:00Z" << 135 << 23 << true;
    QTest::newRow("March equinox, Sun over 0.1 S 46.9 E") << "2026-03-20T09:00Z" << 47 << 0 << false;
    QTest::newRow("its antisolar point, 133 W") << "2026-03-20T04:00-05:00" << -133 << 0 << true;
}

void TestSunRender::subsolarAndAntisolarViews()
{
    QFETCH(QString, time);
    QFETCH(int, viewLongitude);
    QFETCH(int, viewLatitude);
    QFETCH(bool, antisolar);
    // Phong 50 and gamma 0.01 make a pixel's byte 255 cos^5000 of the angle
    // between its normal and the light: a pixel's width off costs 40
    const QString output = path(QStringLiteral("view.bmp"));
    // The white map keeps the map's colour out of the brightness, so a pixel's brightness comes
    // only from the light's angle.
    const RenderRun run = runRender({"--world-map", path(QStringLiteral("white.png")), "--phong", "50", "--gamma", "0.01", "--sun-time", time,
                                     "--view-longitude", QString::number(viewLongitude), "--view-latitude",
                                     QString::number(viewLatitude), output});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const Pixels::Raster image = readImage(output);

    // The brightest pixels are the four central ones or their neighbours,
    // give or take the pixel that the view's whole degrees leave between
    // the centre and the subsolar point; seen from the antisolar point, the
    // whole disc is black
    std::int32_t brightest = 0;
    // Takes the low byte of each pixel, read as its brightness, across the whole 256 by 256 image,
    // background included.
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x)
            brightest = std::max(brightest, image.pixel(x, y) & 0xFF);
    }
    if (antisolar) {
        // Seen from the antisolar point, the brightest byte anywhere must be 0, so no light
        // reaches any pixel.
        QCOMPARE(brightest, 0);
        return;
    }
    // A maximum above 200 shows that the light's centre is on the disc and is not just a faint
    // edge.
    QVERIFY(brightest > 200);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            // Every pixel tied for brightest must lie in the square 125 to 130, the central pixels
            // 127 and 128 plus two either way at most.
            if ((image.pixel(x, y) & 0xFF) == brightest)
                QVERIFY2(x >= 125 && x <= 130 && y >= 125 && y <= 130,
                         qPrintable(QStringLiteral("(%1, %2) is brightest").arg(x).arg(y)));
        }
    }
}

void TestSunRender::nightMapBeyondTheTwilight_data()
{
    // A white night map: full white from the Sun 6 degrees below the
    // horizon on, the day map's own image where the Sun is up, and between
    // a grey that grows as the Sun sinks
    QTest::addColumn<QString>("dayMap");
    QTest::addColumn<QString>("time");
    QTest::addColumn<int>("viewLongitude");
    QTest::addColumn<int>("viewLatitude");
    // The March Sun is over 46.9 E at this instant, so a view at 43 W looks 90 degrees round from
    // it and the terminator runs down the middle.
    QTest::newRow("black day, terminator down the middle") << "black.png" << "2026-03-20T09:00Z" << -43 << 0;
    QTest::newRow("brown day, June, over the north") << "brown.png" << "2026-06-21T12:00Z" << 90 << 60;
    QTest::newRow("black day, December, from the south") << "black.png" << "2026-12-21T15:00Z" << 20 << -40;
}

void TestSunRender::nightMapBeyondTheTwilight()
{
    QFETCH(QString, dayMap);
    QFETCH(QString, time);
    QFETCH(int, viewLongitude);
    QFETCH(int, viewLatitude);
    const QStringList common{"--world-map", path(dayMap), "--sun-time", time, "--view-longitude",
                             QString::number(viewLongitude), "--view-latitude", QString::number(viewLatitude)};
    // The two runs differ only in --night-map, so wherever they differ, the difference is the
    // night map's.
    const RenderRun night = runRender(common + QStringList{"--night-map", path(QStringLiteral("white.png")), path(QStringLiteral("night.bmp"))});
    QVERIFY2(night.exitCode == 0, qPrintable(night.err));
    const RenderRun day = runRender(common + QStringList{path(QStringLiteral("day.bmp"))});
    QVERIFY2(day.exitCode == 0, qPrintable(day.err));
    const Pixels::Raster withNight = readImage(path(QStringLiteral("night.bmp")));
    const Pixels::Raster withoutNight = readImage(path(QStringLiteral("day.bmp")));

    const QDateTime when = QDateTime::fromString(time, Qt::ISODate);
    QVERIFY(when.isValid());
    // Uses the instant parsed here, offset included, so the cosines are for the same Sun position
    // that the program resolved.
    const Graphics::Vector lightDir = lightFor(when.toSecsSinceEpoch(), viewLongitude, viewLatitude);
    // sin(6 degrees) is about 0.1045: a pixel whose cosine is -0.1045 or below has the Sun at
    // least 6 degrees under its horizon.
    const float twilight = float(std::sin(6.0 * Pi / 180.0));

    // Pixels by their cosine: the grey of the band never falls as the Sun sinks
    std::vector<std::pair<float, int>> band;
    int full = 0;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const std::optional<float> cosine = cosineAt(lightDir, x, y);
            const std::int32_t pixel = withNight.pixel(x, y);
            const QString where = QStringLiteral("(%1, %2) at cosine %3: %4").arg(x).arg(y).arg(cosine.value_or(2.0f)).arg(hex(pixel));
            // Pixels the ray misses, and every pixel with the Sun up (a cosine of 0 included),
            // must match the day-only render exactly.
            if (!cosine || *cosine >= 0.0f) {
                QVERIFY2(pixel == withoutNight.pixel(x, y), qPrintable(where));
            } else if (*cosine <= -twilight) {
                QVERIFY2(pixel == 0xFFFFFF, qPrintable(where));
                ++full;
            } else {
                // A band pixel must be a pure grey, all three bytes equal, e.g. grey 0x40 gives
                // 0x404040.
                const int grey = pixel & 0xFF;
                QVERIFY2(pixel == grey * 0x010101, qPrintable(where));
                band.emplace_back(*cosine, grey);
            }
        }
    }
    // Sorting by cosine, from the deepest night up to the horizon, means the grey must never rise
    // as the cosine rises, i.e. never fall as the Sun sinks.
    std::sort(band.begin(), band.end());
    std::set<int> levels;
    for (std::size_t k = 1; k < band.size(); ++k) {
        QVERIFY2(band[k].second <= band[k - 1].second,
                 qPrintable(QStringLiteral("grey %1 at cosine %2 after %3 at %4")
                                .arg(band[k].second).arg(band[k].first).arg(band[k - 1].second).arg(band[k - 1].first)));
        levels.insert(band[k].second);
    }
    // Over 1000 fully white pixels and over 20 distinct greys show a band that grows gradually
    // rather than in a single step.
    QVERIFY2(full > 1000 && levels.size() > 20, qPrintable(QStringLiteral("%1 white, %2 greys").arg(full).arg(levels.size())));
}

void TestSunRender::nightMapAtItsPlace_data()
{
    // Seen from the antisolar point, the night side fills the disc: where
    // the Sun is 6 degrees below the horizon or more, each pixel is the night
    // map exactly as --world-map lays it (under a flat, white light), and
    // nowhere more than that
    QTest::addColumn<QString>("nightMap");
    QTest::addColumn<QString>("time");
    QTest::addColumn<int>("viewLongitude");
    QTest::addColumn<int>("viewLatitude");
    QTest::addColumn<QStringList>("more");
    // The view is the June antisolar point from subsolarAndAntisolarViews, so the night side fills
    // the disc.
    QTest::newRow("pattern, June") << "pattern.png" << "2026-06-21T12:00Z" << 180 << -23 << QStringList();
    // The orange light and gamma 2 must leave the fully dark pixels exactly equal to the flat
    // render, so neither option reaches the night map there.
    QTest::newRow("pattern, March, a coloured light") << "pattern.png" << "2026-03-20T09:00Z" << -133 << 0
                                                      << QStringList{"--light-color", "FF8000", "--gamma", "2"};
    QTest::newRow("transparent: no light at all") << "clear.png" << "2026-12-21T15:00Z" << 135 << 23 << QStringList();
}

void TestSunRender::nightMapAtItsPlace()
{
    QFETCH(QString, nightMap);
    QFETCH(QString, time);
    QFETCH(int, viewLongitude);
    QFETCH(int, viewLatitude);
    QFETCH(QStringList, more);
    const QStringList view{"--view-longitude", QString::number(viewLongitude), "--view-latitude", QString::number(viewLatitude)};
    // A black day map means that whatever shows comes from the night map.
    const RenderRun night = runRender(QStringList{"--world-map", path(QStringLiteral("black.png")), "--night-map", path(nightMap),
                                                  "--sun-time", time} + view + more + QStringList{path(QStringLiteral("night.bmp"))});
    QVERIFY2(night.exitCode == 0, qPrintable(night.err));
    // The night map rendered as a world map with Phong 0 is what each fully dark pixel must equal.
    const RenderRun flat = runRender(QStringList{"--world-map", path(nightMap), "--phong", "0"} + view
                                     + QStringList{path(QStringLiteral("flat.bmp"))});
    QVERIFY2(flat.exitCode == 0, qPrintable(flat.err));
    const Pixels::Raster image = readImage(path(QStringLiteral("night.bmp")));
    // A transparent night map lends nothing, where a world map shows its background
    const Pixels::Raster lights = nightMap == QLatin1String("clear.png") ? Pixels::Raster(0)
                                                                         : readImage(path(QStringLiteral("flat.bmp")));

    const QDateTime when = QDateTime::fromString(time, Qt::ISODate);
    const Graphics::Vector lightDir = lightFor(when.toSecsSinceEpoch(), viewLongitude, viewLatitude);
    const float twilight = float(std::sin(6.0 * Pi / 180.0));
    int full = 0;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const std::optional<float> cosine = cosineAt(lightDir, x, y);
            const std::int32_t pixel = image.pixel(x, y);
            const std::int32_t expected = lights.pixel(x, y);
            const QString where = QStringLiteral("(%1, %2): %3 against %4").arg(x).arg(y).arg(hex(pixel), hex(expected));
            if (!cosine) {
                // Outside the disc the background stays 0.
                QVERIFY2(pixel == 0, qPrintable(where));
            } else if (*cosine <= -twilight) {
                QVERIFY2(pixel == expected, qPrintable(where));
                ++full;
            } else {
                // In the twilight band, each of the three channels may be no brighter than the
                // night map's own channel at that pixel.
                for (const int shift : {0, 8, 16})
                    QVERIFY2(((pixel >> shift) & 0xFF) <= ((expected >> shift) & 0xFF), qPrintable(where));
            }
        }
    }
    // Over 30000 of the 65536 pixels must be fully dark, so the check above covers most of the
    // disc.
    QVERIFY(full > 30000);
}

void TestSunRender::optionsNameTheResolvedTime_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("options");
    const QString map = path(QStringLiteral("pattern.png"));
    const QString lights = path(QStringLiteral("white.png"));
    // The +02:00 offset is resolved to 12:00:00Z with seconds, and the map comes first, whatever
    // the order given.
    QTest::newRow("an offset, in UTC") << QStringList{"--world-map", map, "--sun-time", "2026-06-21T14:00+02:00"}
                                       << QStringLiteral("--world-map %1 --sun-time 2026-06-21T12:00:00Z").arg(map);
    // The lens goes last, after the night map. 23:59:59Z on the last day of 2100 is still inside
    // the accepted range.
    QTest::newRow("a night map, a view and a lens")
        << QStringList{"--lens", "1.5", "--night-map", lights, "--world-map", map, "--view-longitude", "-100", "--sun-time", "2100-12-31T23:59:59Z"}
        << QStringLiteral("--world-map %1 --view-longitude -100 --sun-time 2100-12-31T23:59:59Z --night-map %2 --lens 1.5").arg(map, lights);
}

void TestSunRender::optionsNameTheResolvedTime()
{
    // The options make the same file again
    QFETCH(QStringList, arguments);
    QFETCH(QString, options);
    const QString output = path(QStringLiteral("named.png"));
    const RenderRun run = runRender(arguments + QStringList{output});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QByteArray png = readAll(output);
    QCOMPARE(pngText(png, QStringLiteral("Glomeron-Options")), options);
    const QString again = path(QStringLiteral("again.png"));
    // splitCommand turns the named options back into arguments, and the rerun must give the same
    // PNG byte for byte.
    const RenderRun rerun = runRender(QProcess::splitCommand(options) + QStringList{again});
    QVERIFY2(rerun.exitCode == 0, qPrintable(rerun.err));
    QCOMPARE(readAll(again), png);
}

void TestSunRender::framesNameTheirOwnTime()
{
    // now is the clock's time, named as an instant; each frame names its
    // own, whole seconds evenly from FROM to TO, halves away from zero
    const QString map = path(QStringLiteral("pattern.png"));
    // Bracketing the run by whole seconds lets the resolved "now" be checked to lie between them.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const RenderRun now = runRender({"--world-map", map, "--sun-time", "now", path(QStringLiteral("now.png"))});
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    QVERIFY2(now.exitCode == 0, qPrintable(now.err));
    const QString named = pngText(readAll(path(QStringLiteral("now.png"))), QStringLiteral("Glomeron-Options"));
    // The options read "--world-map MAP --sun-time TIME", so word 3 is the instant; this assumes
    // the map path has no spaces.
    const QDateTime resolved = QDateTime::fromString(named.section(QLatin1Char(' '), 3, 3), Qt::ISODate);
    QVERIFY2(resolved.isValid() && resolved.toSecsSinceEpoch() >= before && resolved.toSecsSinceEpoch() <= after,
             qPrintable(named));

    // One second backwards over 4 frames: 1 - i/3 gives 1, 0.67, 0.33 and 0, which round to 1, 1,
    // 0 and 0, the times below. View longitude 0:3 gives 0 to 3.
    const RenderRun frames = runRender({"--world-map", map, "--night-map", path(QStringLiteral("white.png")), "--frames", "4",
                                        "--vary", "sun-time=2026-06-21T00:00:01Z/2026-06-21T00:00:00Z", "--vary", "view-longitude=0:3",
                                        path(QStringLiteral("frame-%d.png"))});
    QVERIFY2(frames.exitCode == 0, qPrintable(frames.err));
    const QStringList times{"00:00:01", "00:00:01", "00:00:00", "00:00:00"};
    for (int index = 0; index < 4; ++index) {
        const QByteArray png = readAll(path(QStringLiteral("frame-%1.png").arg(index)));
        const QString options = pngText(png, QStringLiteral("Glomeron-Options"));
        // Frame 0's view longitude of 0 is not named, while frames 1 to 3 name theirs.
        const QString view = index == 0 ? QString() : QStringLiteral(" --view-longitude %1").arg(index);
        QCOMPARE(options, QStringLiteral("--world-map %1%2 --sun-time 2026-06-21T%3Z --night-map %4")
                              .arg(map, view, times[index], path(QStringLiteral("white.png"))));
    }
    // A frame is the image of a single run with its options
    const QString single = path(QStringLiteral("single.png"));
    const QString options = pngText(readAll(path(QStringLiteral("frame-2.png"))), QStringLiteral("Glomeron-Options"));
    QCOMPARE(runRender(QProcess::splitCommand(options) + QStringList{single}).exitCode, 0);
    QCOMPARE(readAll(single), readAll(path(QStringLiteral("frame-2.png"))));
}

void TestSunRender::refusedWritesNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("said");
    const QStringList map{"--world-map", path(QStringLiteral("pattern.png"))};
    const QStringList lights{"--night-map", path(QStringLiteral("white.png"))};
    QTest::newRow("a time without a zone") << map + QStringList{"--sun-time", "2026-12-21T12:00"}
                                           << QStringList{"--sun-time", "'2026-12-21T12:00'", "zone", "ISO 8601"};
    QTest::newRow("30 February") << map + QStringList{"--sun-time", "2026-02-30T12:00Z"} << QStringList{"--sun-time", "2026-02-30", "not a date"};
    QTest::newRow("1899") << map + QStringList{"--sun-time", "1899-12-31T23:59:59Z"} << QStringList{"--sun-time", "1900 to 2100"};
    // 23:30 at -01:00 is 00:30 UTC on the first day of 2101, so the range is checked in UTC.
    QTest::newRow("2101 in UTC") << map + QStringList{"--sun-time", "2100-12-31T23:30-01:00"} << QStringList{"--sun-time", "1900 to 2100"};
    QTest::newRow("without a world map") << QStringList{"--sun-time", "2026-12-21T12:00Z"} << QStringList{"--sun-time", "needs --world-map"};
    QTest::newRow("with a texture") << QStringList{"--texture", path(QStringLiteral("white.png")), "--sun-time", "now"}
                                    << QStringList{"--sun-time", "needs --world-map"};
    QTest::newRow("with --latitude") << map + QStringList{"--sun-time", "now", "--latitude", "10"} << QStringList{"--sun-time", "--latitude"};
    QTest::newRow("with --longitude 0") << map + QStringList{"--longitude", "0", "--sun-time", "now"} << QStringList{"--sun-time", "--longitude"};
    QTest::newRow("with the latitude varied") << map + QStringList{"--frames", "2", "--vary", "latitude=0:10", "--vary", "sun-time=now/now"}
                                              << QStringList{"sun-time=now/now", "latitude=0:10"};
    QTest::newRow("a night map without the Sun") << map + lights << QStringList{"--night-map", "--sun-time"};
    QTest::newRow("a night map without a world map") << lights << QStringList{"--night-map", "--sun-time"};
    QTest::newRow("a day without frames") << map + QStringList{"--vary", "sun-time=now/now"} << QStringList{"sun-time=now/now", "--frames"};
    // A value of only one time, with no slash, cannot be a span.
    QTest::newRow("a day of one time") << map + QStringList{"--frames", "2", "--vary", "sun-time=2026-12-21T12:00Z"}
                                       << QStringList{"sun-time=2026-12-21T12:00Z", "slash"};
    QTest::newRow("a day with a wrong end") << map + QStringList{"--frames", "2", "--vary", "sun-time=2026-12-21T12:00Z/2026-13-01T00:00Z"}
                                            << QStringList{"the second time", "2026-13-01"};
    QTest::newRow("a day and a time") << map + QStringList{"--frames", "2", "--sun-time", "now", "--vary", "sun-time=now/now"}
                                      << QStringList{"--sun-time", "one or the other"};
    QTest::newRow("two days") << map + QStringList{"--frames", "2", "--vary", "sun-time=now/now", "--vary", "sun-time=now/now"}
                              << QStringList{"sun-time", "more than once"};
    // Here the output path is the night map itself, which the program must refuse to replace.
    QTest::newRow("the night map over the output") << map + lights + QStringList{"--sun-time", "now"}
                                                   << QStringList{"night map", "white.png", "replace"};
}

void TestSunRender::refusedWritesNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, said);
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    // The last row names the night map itself as OUTPUT
    const bool overNightMap = QByteArray(QTest::currentDataTag()) == "the night map over the output";
    const QByteArray lightsBefore = readAll(path(QStringLiteral("white.png")));
    const QString output = overNightMap ? path(QStringLiteral("white.png"))
                                        : empty.filePath(arguments.contains(QLatin1String("--frames")) ? "f%d.png" : "o.png");
    const RenderRun run = runRender(arguments + QStringList{output}, empty.path());
    // Exit status 2 marks a refused command line, as against 1 for a failed read or write.
    QCOMPARE(run.exitCode, 2);
    for (const QString &words : said)
        QVERIFY2(run.err.contains(words), qPrintable(run.err));
    // Hidden entries are listed too, so not even a temporary file may be left behind.
    QCOMPARE(QDir(empty.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    // The night map must be unchanged byte for byte, the last row included.
    QCOMPARE(readAll(path(QStringLiteral("white.png"))), lightsBefore);
}

void TestSunRender::unreadableNightMap()
{
    // A night map that cannot be read is said by name, and nothing is written
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    // lights.png does not exist in the new folder, so the night map cannot be read.
    const RenderRun run = runRender({"--world-map", path(QStringLiteral("pattern.png")), "--night-map", empty.filePath("lights.png"),
                                     "--sun-time", "now", empty.filePath("o.png")});
    // Status 1, not 2: the command line itself is valid, and the failure comes when the night map
    // is read.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QLatin1String("cannot read the night map")) && run.err.contains(QLatin1String("lights.png")),
             qPrintable(run.err));
    // The output must not exist, so the failed read happens before anything is written.
    QVERIFY(!QFileInfo::exists(empty.filePath("o.png")));
}

QTEST_GUILESS_MAIN(TestSunRender)
#include "tst_sunrender.moc"
