// World maps: the hemisphere a view turns to the viewer, the texture a map
// gives, and that texture saved for the window.
#include "renderprocess.h"

#include "cli/worldmap.h"
#include "pictures/reading.h"
#include "pictures/texture.h"
#include "render/context.h"
#include "render/headlesshost.h"
#include "render/renderpass.h"

#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// A map of many colours, partly see-through, `seed` making maps unlike.
QImage patternedMap(int width, int height, int seed)
{
    QImage map(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            map.setPixel(x, y, qRgba((x + seed) & 0xFF, (y * seed) & 0xFF, (x * 7 + y * 13) & 0xFF,
                                     (x + y + seed) % 3 == 0 ? 128 : 255));
    }
    return map;
}

// A map whose two halves differ: split across (west | east) or down
// (north over south).
QImage twoColourMap(int width, int height, bool northSouth, QRgb first, QRgb second)
{
    QImage map(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            map.setPixel(x, y, (northSouth ? y < height / 2 : x < width / 2) ? first : second);
    }
    return map;
}

// The image of the start-up settings over a texture of one colour.
Pixels::Raster renderedOver(std::int32_t textureColour)
{
    auto host = std::make_unique<Render::HeadlessHost>();
    host->textureBox.fill(textureColour);
    Render::Context context;
    Render::renderPass(Render::Settings(), *host, context);
    return host->imageBox;
}

// How much of a colour a pixel holds: its least channel among those the
// colour lights.
int shareOf(std::int32_t pixel, std::int32_t colour)
{
    int share = 255;
    for (const int shift : {0, 8, 16}) {
        if ((colour >> shift) & 0xFF)
            share = std::min(share, (pixel >> shift) & 0xFF);
    }
    return share;
}

} // namespace

class TestWorldMap : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hemisphereFacingTheViewer_data();
    void hemisphereFacingTheViewer();
    void quadrantsLandWhereTheyBelong_data();
    void quadrantsLandWhereTheyBelong();
    void uniformMapsGiveUniformTextures_data();
    void uniformMapsGiveUniformTextures();
    void longitudeWrapsAround();
    void sizedBoxes_data();
    void sizedBoxes();
    void dayAndNightAsEachAlone_data();
    void dayAndNightAsEachAlone();
    void bilinearBetweenPixels();
    void mapConvertedInPlaceGivesTheSameTexture_data();
    void mapConvertedInPlaceGivesTheSameTexture();
    void savedTextureRendersTheSameImage_data();
    void savedTextureRendersTheSameImage();

private:
    QTemporaryDir dir;
};

void TestWorldMap::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(QFileInfo(QStringLiteral(GLOMERON_RENDER)).isExecutable());
}

void TestWorldMap::hemisphereFacingTheViewer_data()
{
    // Over a map of two colours, a view that faces one half shows that
    // colour wherever the sphere is lit
    QTest::addColumn<bool>("northSouth");
    QTest::addColumn<QStringList>("view");
    QTest::addColumn<bool>("showsFirst");
    QTest::newRow("east is blue: longitude 90") << false << QStringList{"--view-longitude", "90"} << false;
    QTest::newRow("west is red: longitude -90") << false << QStringList{"--view-longitude", "-90"} << true;
    QTest::newRow("north is green: latitude 90") << true << QStringList{"--view-latitude", "90"} << true;
    QTest::newRow("south is magenta: latitude -90") << true << QStringList{"--view-latitude", "-90"} << false;
    QTest::newRow("north from 120 east") << true << QStringList{"--view-latitude", "90", "--view-longitude", "120"} << true;
}

void TestWorldMap::hemisphereFacingTheViewer()
{
    QFETCH(bool, northSouth);
    QFETCH(QStringList, view);
    QFETCH(bool, showsFirst);
    const QRgb first = northSouth ? qRgb(0, 255, 0) : qRgb(255, 0, 0);
    const QRgb second = northSouth ? qRgb(255, 0, 255) : qRgb(0, 0, 255);
    const QString map = dir.filePath(QStringLiteral("halves.png"));
    QVERIFY(twoColourMap(360, 180, northSouth, first, second).save(map));
    const QString output = dir.filePath(QStringLiteral("hemisphere.bmp"));
    const RenderRun run = runRender(QStringList{QStringLiteral("--world-map"), map} + view + QStringList{output});
    QCOMPARE(run.exitCode, 0);
    const Pictures::PictureLoad load = Pictures::loadPicture(output);
    QVERIFY2(load.ok(), qPrintable(load.error));
    const Pixels::Raster image = Pictures::rasterFromImage(load.picture);

    // Every lit pixel is the shown colour's, as over a texture of that colour
    // alone. Only at the rim, within the few degrees where one texel covers
    // what several pixels show, may a pixel take some of the other half, and
    // never more of it than of its own
    const std::int32_t shown = Pictures::colorLongFromRgb(showsFirst ? first : second);
    const std::int32_t hidden = Pictures::colorLongFromRgb(showsFirst ? second : first);
    const Pixels::Raster expected = renderedOver(shown);
    Render::Projection orthographic;
    int lit = 0;
    int mixed = 0;
    for (int x = 0; x < 256; ++x) {
        for (int y = 0; y < 256; ++y) {
            const std::int32_t pixel = image.pixel(x, y);
            if (pixel == expected.pixel(x, y)) {
                lit += pixel != 0;
                continue;
            }
            Render::SurfaceHit hit;
            QVERIFY(Render::traceRay(float(x), float(y), orthographic, &hit));
            const QString where = QStringLiteral("(%1, %2): %3 against %4")
                                      .arg(x)
                                      .arg(y)
                                      .arg(pixel, 6, 16, QLatin1Char('0'))
                                      .arg(expected.pixel(x, y), 6, 16, QLatin1Char('0'));
            QVERIFY2(-hit.normal.z < std::sin(6.0 * 3.14159265358979 / 180.0), qPrintable(where));
            QVERIFY2(shareOf(pixel, hidden) <= shareOf(pixel, shown), qPrintable(where));
            ++mixed;
        }
    }
    QVERIFY(lit > 45000);
    QVERIFY2(mixed < lit / 100, qPrintable(QString::number(mixed)));
}

void TestWorldMap::quadrantsLandWhereTheyBelong_data()
{
    // A map of four quarters: north-west red, north-east green, south-west
    // blue, south-east yellow. A pixel well inside a quarter of the image
    // shows the colour of the map's quarter there, and nothing of another
    QTest::addColumn<QStringList>("view");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QRgb>("colour");
    const QRgb red = qRgb(255, 0, 0);
    const QRgb green = qRgb(0, 255, 0);
    const QRgb blue = qRgb(0, 0, 255);
    const QRgb yellow = qRgb(255, 255, 0);
    const QStringList front{"--view-longitude", "0"};
    QTest::newRow("front, upper left is north-west") << front << QPoint(70, 70) << red;
    QTest::newRow("front, upper right is north-east") << front << QPoint(185, 70) << green;
    QTest::newRow("front, lower left is south-west") << front << QPoint(70, 185) << blue;
    QTest::newRow("front, lower right is south-east") << front << QPoint(185, 185) << yellow;
    const QStringList pole{"--view-latitude", "90"};
    QTest::newRow("north pole, left is west") << pole << QPoint(70, 128) << red;
    QTest::newRow("north pole, right is east") << pole << QPoint(185, 128) << green;
    QTest::newRow("north pole, lower right is east") << pole << QPoint(160, 200) << green;
    const QStringList south{"--view-latitude", "-90", "--view-longitude", "90"};
    QTest::newRow("south pole from 90, above runs meridian 90") << south << QPoint(128, 60) << yellow;
    QTest::newRow("south pole from 90, below runs meridian -90") << south << QPoint(128, 200) << blue;
    QTest::newRow("south pole from 90, upper right is 135 east") << south << QPoint(200, 80) << yellow;
    QTest::newRow("south pole from 90, lower left is 45 west") << south << QPoint(60, 180) << blue;
}

void TestWorldMap::quadrantsLandWhereTheyBelong()
{
    QFETCH(QStringList, view);
    QFETCH(QPoint, pixel);
    QFETCH(QRgb, colour);
    QImage map(360, 180, QImage::Format_RGB32);
    for (int y = 0; y < 180; ++y) {
        for (int x = 0; x < 360; ++x)
            map.setPixel(x, y, y < 90 ? (x < 180 ? qRgb(255, 0, 0) : qRgb(0, 255, 0)) : (x < 180 ? qRgb(0, 0, 255) : qRgb(255, 255, 0)));
    }
    const QString mapPath = dir.filePath(QStringLiteral("quarters.png"));
    QVERIFY(map.save(mapPath));
    const QString output = dir.filePath(QStringLiteral("quarters.bmp"));
    const RenderRun run = runRender(QStringList{QStringLiteral("--world-map"), mapPath, QStringLiteral("--phong"),
                                                QStringLiteral("0")} + view + QStringList{output});
    QCOMPARE(run.exitCode, 0);
    const QImage image(output);
    QCOMPARE(image.pixel(pixel), colour);
}

void TestWorldMap::uniformMapsGiveUniformTextures_data()
{
    // Bilinear weights add up to one, so a map of one colour gives exactly
    // that colour everywhere, at any view and size; a transparent map leaves
    // the texture box's background
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<int>("viewLongitude");
    QTest::addColumn<int>("viewLatitude");
    QTest::addColumn<QRgb>("texel");
    const QRgb background = Pictures::rgbFromColorLong(Pixels::TextureBackground);
    QTest::newRow("1 x 1") << QSize(1, 1) << qRgb(10, 200, 30) << 0 << 0 << qRgb(10, 200, 30);
    QTest::newRow("3 x 2, turned") << QSize(3, 2) << qRgb(255, 255, 255) << 77 << -33 << qRgb(255, 255, 255);
    QTest::newRow("odd size, over the pole") << QSize(101, 37) << qRgb(1, 2, 3) << -180 << 90 << qRgb(1, 2, 3);
    QTest::newRow("transparent") << QSize(16, 8) << qRgba(255, 0, 0, 0) << 45 << 45 << background;
    QTest::newRow("opaque black") << QSize(16, 8) << qRgba(0, 0, 0, 255) << 180 << -90 << qRgb(0, 0, 0);
}

void TestWorldMap::uniformMapsGiveUniformTextures()
{
    QFETCH(QSize, size);
    QFETCH(QRgb, colour);
    QFETCH(int, viewLongitude);
    QFETCH(int, viewLatitude);
    QFETCH(QRgb, texel);
    QImage map(size, QImage::Format_ARGB32);
    map.fill(colour);
    const Pixels::Raster texture =
        Cli::WorldMap(map).texture(Render::GlobeView{viewLongitude * 100, viewLatitude * 100}, Pixels::TextureBackground);
    QVERIFY(texture == Pixels::Raster(Pictures::colorLongFromRgb(texel)));
}

void TestWorldMap::sizedBoxes_data()
{
    QTest::addColumn<int>("longitude");
    QTest::addColumn<int>("latitude");
    QTest::newRow("front") << 0 << 0;
    QTest::newRow("tilted, turned") << 140 << -35;
}

// The box of any size is resampled as the window's: at 256 it is that box,
// and a large box's rows give the same texels on one thread and on four.
void TestWorldMap::sizedBoxes()
{
    QFETCH(int, longitude);
    QFETCH(int, latitude);
    const Cli::WorldMap map(patternedMap(720, 360, 0));
    const Render::GlobeView view{longitude, latitude};
    const Pixels::Raster window = map.texture(view, Pixels::TextureBackground);
    const Pixels::Picture same = map.texture(view, Pixels::TextureBackground, 256, 1);
    QVERIFY(std::equal(window.data(), window.data() + 256 * 256, same.data()));

    const Pixels::Picture one = map.texture(view, Pixels::TextureBackground, 601, 1);
    const Pixels::Picture four = map.texture(view, Pixels::TextureBackground, 601, 4);
    QCOMPARE(one.width(), 601);
    QVERIFY(one == four);
}

void TestWorldMap::dayAndNightAsEachAlone_data()
{
    QTest::addColumn<int>("nightWidth");
    QTest::addColumn<int>("nightHeight");
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("threads");
    QTest::newRow("maps of one size, 256") << 720 << 360 << 256 << 1;
    QTest::newRow("maps of one size, 601 on two threads") << 720 << 360 << 601 << 2;
    QTest::newRow("a smaller night map") << 500 << 250 << 300 << 1;
    QTest::newRow("a night map of another shape, two threads") << 720 << 300 << 601 << 2;
}

// Resampled together, the world map and the night map give the boxes each
// gives alone: the world map over the texture box's teal, the night map over
// black, whether their pixels around a texel are found once or twice.
void TestWorldMap::dayAndNightAsEachAlone()
{
    QFETCH(int, nightWidth);
    QFETCH(int, nightHeight);
    QFETCH(int, side);
    QFETCH(int, threads);
    const Cli::WorldMap day(patternedMap(720, 360, 0));
    const Cli::WorldMap night(patternedMap(nightWidth, nightHeight, 5));
    const Render::GlobeView view{-4250, 1733};
    const Cli::DayAndNight boxes = Cli::dayAndNight(day, &night, view, side, threads);
    QVERIFY(boxes.day == day.texture(view, Pixels::TextureBackground, side, 1));
    QVERIFY(boxes.night == night.texture(view, 0, side, 1));
    QVERIFY(!(boxes.day == boxes.night));
    const Cli::DayAndNight alone = Cli::dayAndNight(day, nullptr, view, side, threads);
    QVERIFY(alone.day == boxes.day);
    QCOMPARE(alone.night.width(), 0);
}

void TestWorldMap::longitudeWrapsAround()
{
    // The map's first column (red) and last (blue) meet at longitude 180:
    // facing it, the middle of the texture mixes the two and takes nothing
    // of the green between them
    QImage map(8, 4, QImage::Format_RGB32);
    map.fill(qRgb(0, 255, 0));
    for (int y = 0; y < 4; ++y) {
        map.setPixel(0, y, qRgb(255, 0, 0));
        map.setPixel(7, y, qRgb(0, 0, 255));
    }
    const Pixels::Raster texture = Cli::WorldMap(map).texture(Render::GlobeView{18000, 0}, Pixels::TextureBackground);
    for (const int column : {127, 128}) {
        const QRgb middle = Pictures::rgbFromColorLong(texture.pixel(column, 128));
        QVERIFY2(qRed(middle) > 100 && qBlue(middle) > 100 && qRed(middle) + qBlue(middle) >= 254,
                 qPrintable(QString::number(middle, 16)));
        QCOMPARE(qGreen(middle), 0);
    }
}

void TestWorldMap::bilinearBetweenPixels()
{
    // A map 4 pixels wide has its column centres at longitudes -135, -45, 45
    // and 135: the view's centre, longitude 0, lies halfway between the
    // middle two, and a quarter of the way at 22.5 degrees
    QImage map(4, 2, QImage::Format_RGB32);
    const QRgb columns[4] = {qRgb(0, 0, 0), qRgb(200, 0, 0), qRgb(0, 100, 0), qRgb(0, 0, 0)};
    for (int x = 0; x < 4; ++x) {
        map.setPixel(x, 0, columns[x]);
        map.setPixel(x, 1, columns[x]);
    }
    const Cli::WorldMap worldMap(map);

    // Texels (127, 127) and (128, 128) straddle the centre; row 127.5 is the
    // equator, so each is a hair off it, and columns 127/128 a hair off 0
    const Render::GlobeRotation rotation(Render::GlobeView{0, 0});
    for (const int column : {127, 128}) {
        const double longitude = rotation.texelPlace(column, 128).longitude;
        const double across = (longitude + 45.0) / 90.0;
        const QRgb texel = Pictures::rgbFromColorLong(worldMap.texture(Render::GlobeView{0, 0}, 0).pixel(column, 128));
        QCOMPARE(qRed(texel), int(std::floor(200.0 * (1.0 - across) + 0.5)));
        QCOMPARE(qGreen(texel), int(std::floor(100.0 * across + 0.5)));
        QCOMPARE(qBlue(texel), 0);
    }
}

void TestWorldMap::mapConvertedInPlaceGivesTheSameTexture_data()
{
    // A map of every alpha with colours of every size, in each format a
    // picture can load in
    QTest::addColumn<QImage>("map");
    QImage map(256, 128, QImage::Format_ARGB32);
    for (int y = 0; y < map.height(); ++y) {
        for (int x = 0; x < map.width(); ++x)
            map.setPixel(x, y, qRgba((x * 7 + y) % 256, (x * 13 + y * 3) % 256, (y * 2 + x) % 256, x));
    }
    QTest::newRow("ARGB32") << map;
    QTest::newRow("RGB32") << map.convertToFormat(QImage::Format_RGB32);
    QTest::newRow("ARGB32 premultiplied") << map.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QTest::newRow("indexed") << map.convertToFormat(QImage::Format_Indexed8);
}

void TestWorldMap::mapConvertedInPlaceGivesTheSameTexture()
{
    // A map no one else holds is converted in place; one that is shared
    // is copied: the texture is the same
    QFETCH(QImage, map);
    const Render::GlobeView view{-4000, 2500};
    const Pixels::Raster shared = Cli::WorldMap(map).texture(view, Pixels::TextureBackground);
    QImage alone = map.copy();
    const Pixels::Raster inPlace = Cli::WorldMap(std::move(alone)).texture(view, Pixels::TextureBackground);
    QVERIFY(inPlace == shared);
}

void TestWorldMap::savedTextureRendersTheSameImage_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("bitmap") << "texture.bmp";
    QTest::newRow("PNG") << "texture.png";
    QTest::newRow("no extension") << "texture";
}

void TestWorldMap::savedTextureRendersTheSameImage()
{
    // The texture a map gives, loaded as a texture, renders the same image
    QFETCH(QString, name);
    QImage map(90, 45, QImage::Format_RGB32);
    for (int y = 0; y < map.height(); ++y) {
        for (int x = 0; x < map.width(); ++x)
            map.setPixel(x, y, qRgb(x * 255 / 89, y * 255 / 44, (x * 7 + y * 13) % 256));
    }
    const QString mapPath = dir.filePath(QStringLiteral("gradient.png"));
    QVERIFY(map.save(mapPath));
    const QString texture = dir.filePath(name);
    const QString fromMap = dir.filePath(QStringLiteral("from map.bmp"));
    const QString fromTexture = dir.filePath(QStringLiteral("from texture.bmp"));
    const QStringList light{QStringLiteral("--latitude"), QStringLiteral("135"), QStringLiteral("--longitude"),
                            QStringLiteral("45"), QStringLiteral("--phong"), QStringLiteral("0")};

    RenderRun run = runRender(QStringList{QStringLiteral("--world-map"), mapPath, QStringLiteral("--view-longitude"),
                                          QStringLiteral("-100"), QStringLiteral("--view-latitude"), QStringLiteral("35"),
                                          QStringLiteral("--save-texture"), texture, fromMap}
                              + light);
    QCOMPARE(run.exitCode, 0);
    run = runRender(QStringList{QStringLiteral("--texture"), texture, fromTexture} + light);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(readAll(fromTexture), readAll(fromMap));

    // The whole box is the map's: 256 x 256 with no background left
    const Pictures::PictureLoad load = Pictures::loadPicture(texture);
    QVERIFY2(load.ok(), qPrintable(load.error));
    QCOMPARE(load.picture.size(), QSize(256, 256));
    QCOMPARE(readAll(texture).startsWith("BM"), !name.endsWith(QLatin1String(".png")));

    // A PNG texture names the options that make it: the map and the view
    if (name.endsWith(QLatin1String(".png"))) {
        QImageReader reader(texture);
        QCOMPARE(reader.text(QStringLiteral("Software")), QStringLiteral("glomeron-render " GLOMERON_VERSION));
        QCOMPARE(reader.text(QStringLiteral("Glomeron-Options")),
                 QStringLiteral("--world-map %1 --view-longitude -100 --view-latitude 35").arg(mapPath));
    }
}

QTEST_GUILESS_MAIN(TestWorldMap)
#include "tst_worldmap.moc"
