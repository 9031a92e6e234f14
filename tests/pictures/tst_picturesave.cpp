// The texture box's image, the exact conversion between images and colour
// longs, and writing the image box as a bitmap or PNG without ever leaving a
// partial file or harming an existing one.
#include "pictures/reading.h"
#include "pictures/texture.h"
#include "pictures/writing.h"
#include "support/filestate.h"
#include "support/privatemounts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <optional>
#include <random>

namespace {

using FileState::entries;
using FileState::readAll;

// Colour long for the texture background; by the byte order checked in colorLongsAndRgb, this is
// red 0x00, green 0x40, blue 0x40.
constexpr std::int32_t Background = 0x00404000;

// Builds a full ImageSize by ImageSize raster from a seeded Mersenne Twister, so each seed gives
// the same raster on every run. The top byte is masked off because rgbFromColorLong ignores it,
// and a raster with a nonzero top byte could not compare equal after a round trip.
Pixels::Raster randomRaster(unsigned seed)
{
    std::mt19937 random(seed);
    Pixels::Raster raster;
    for (int y = 0; y < Pixels::ImageSize; ++y) {
        for (int x = 0; x < Pixels::ImageSize; ++x)
            raster.setPixel(x, y, std::int32_t(random() & 0x00FFFFFF));
    }
    return raster;
}

// Reads a little-endian 32-bit field at a byte offset, as bitmap headers store them; the caller
// must make sure offset + 4 is within the array.
std::uint32_t u32At(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<std::uint32_t>(bytes.constData() + offset);
}

std::uint16_t u16At(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<std::uint16_t>(bytes.constData() + offset);
}

} // namespace

// QtTest runs each private slot as a test, and feeds it once per row added by the matching _data
// slot.
class TestPictureSave : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void colorLongsAndRgb_data();
    void colorLongsAndRgb();
    void rasterImageRoundTrip();
    void composeWithoutPicture();
    void composeBlendsOverBackground_data();
    void composeBlendsOverBackground();
    void composeCutsAndPads_data();
    void composeCutsAndPads();
    void composeReadsEveryFormatAlike_data();
    void composeReadsEveryFormatAlike();
    void bitmapIs24BitUncompressed_data();
    void bitmapIs24BitUncompressed();
    void pngRoundTrip();
    void failedSaveLeavesNoFile_data();
    void failedSaveLeavesNoFile();
    void failedSaveLeavesExistingFile();
    void saveReplacesExistingFile();

private:
    // Shared by pngRoundTrip, failedSaveLeavesNoFile and saveReplacesExistingFile; tests that
    // inspect a whole folder use their own QTemporaryDir instead.
    QTemporaryDir dir;
};

void TestPictureSave::initTestCase()
{
    QVERIFY(dir.isValid());
}

// In a colour long, red is the low byte, green the second and blue the third; for example,
// 0x00102030 gives red 0x30, green 0x20, blue 0x10.
void TestPictureSave::colorLongsAndRgb_data()
{
    QTest::addColumn<int>("colorLong");
    QTest::addColumn<QRgb>("rgb");
    QTest::newRow("red is the low byte") << 0x000000FF << qRgb(255, 0, 0);
    QTest::newRow("blue is the third") << 0x00FF0000 << qRgb(0, 0, 255);
    QTest::newRow("texture background, dark teal") << 0x00404000 << qRgb(0x00, 0x40, 0x40);
    QTest::newRow("image background, dark blue") << 0x00400000 << qRgb(0x00, 0x00, 0x40);
    QTest::newRow("mixed") << 0x00102030 << qRgb(0x30, 0x20, 0x10);
}

void TestPictureSave::colorLongsAndRgb()
{
    QFETCH(int, colorLong);
    QFETCH(QRgb, rgb);
    QCOMPARE(Pictures::rgbFromColorLong(colorLong), rgb);
    // Both directions are checked with the same row, so the two conversions are exact inverses on
    // 24-bit colours.
    QCOMPARE(Pictures::colorLongFromRgb(rgb), colorLong);
    // The alpha of a QRgb and the top byte of a colour long play no part
    QCOMPARE(Pictures::rgbFromColorLong(colorLong | std::int32_t(0xAB000000)), rgb);
    // Masking clears the alpha to zero, and the colour long must still come out the same as from
    // the opaque QRgb.
    QCOMPARE(Pictures::colorLongFromRgb(rgb & 0x00FFFFFF), colorLong);
}

void TestPictureSave::rasterImageRoundTrip()
{
    const Pixels::Raster raster = randomRaster(7);
    const QImage image = Pictures::imageFromRaster(raster);
    // The image has the raster's fixed 256 x 256 size in an opaque 32-bit format.
    QCOMPARE(image.size(), QSize(256, 256));
    QCOMPARE(image.format(), QImage::Format_RGB32);
    // A single pixel is checked through the per-pixel conversion, and then the whole raster is
    // checked by converting back.
    QCOMPARE(image.pixel(3, 200), Pictures::rgbFromColorLong(raster.pixel(3, 200)));
    QVERIFY(Pictures::rasterFromImage(image) == raster);
}

void TestPictureSave::composeWithoutPicture()
{
    // A null QImage stands for no picture; every texel must then be the background.
    QVERIFY(Pictures::composeTexture(QImage(), Background) == Pixels::Raster(Background));
}

void TestPictureSave::composeBlendsOverBackground_data()
{
    // Each channel (picture * alpha + background * (255 - alpha)) / 255,
    // rounded to nearest; the background is (0x00, 0x40, 0x40)
    QTest::addColumn<QRgb>("pixel");
    QTest::addColumn<QRgb>("expected");
    QTest::newRow("opaque") << qRgba(200, 100, 50, 255) << qRgb(200, 100, 50);
    // At alpha 0 the picture's colour is ignored entirely and the background comes through.
    QTest::newRow("transparent") << qRgba(200, 100, 50, 0) << qRgb(0x00, 0x40, 0x40);
    // red 255 * 128 / 255 = 128; green (0 + 64 * 127) / 255 = 31.87 -> 32
    QTest::newRow("half") << qRgba(255, 0, 0, 128) << qRgb(128, 32, 32);
    // red 100 * 1 / 255 = 0.39 -> 0; green (64 * 254 + 0) / 255 = 63.75 -> 64
    QTest::newRow("nearly transparent") << qRgba(100, 0, 255, 1) << qRgb(0, 64, 65);
    // red 10 * 254 / 255 = 9.96 -> 10; green (0 * 254 + 64) / 255 = 0.25 -> 0
    QTest::newRow("nearly opaque") << qRgba(10, 0, 0, 254) << qRgb(10, 0, 0);
}

void TestPictureSave::composeBlendsOverBackground()
{
    QFETCH(QRgb, pixel);
    QFETCH(QRgb, expected);
    QImage picture(1, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, pixel);
    const Pixels::Raster texture = Pictures::composeTexture(picture, Background);
    QCOMPARE(texture.pixel(0, 0), Pictures::colorLongFromRgb(expected));
    // The picture is 1 x 1, so the texel to its right must be pure background.
    QCOMPARE(texture.pixel(1, 0), Background);
}

void TestPictureSave::composeCutsAndPads_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("smaller: background beside and below") << QSize(100, 40);
    QTest::newRow("larger: cut at 256 x 256, not scaled") << QSize(300, 280);
    QTest::newRow("wide and flat") << QSize(1000, 3);
    QTest::newRow("exactly 256") << QSize(256, 256);
}

void TestPictureSave::composeCutsAndPads()
{
    QFETCH(QSize, size);
    // Each pixel encodes its own x and y, so a shifted or scaled copy would show up as a wrong
    // value; inside 256 x 256 the modulo leaves x and y unchanged.
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, 77));
    }
    const Pixels::Raster texture = Pictures::composeTexture(picture, Background);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            // Only the top-left overlap with the picture is covered. For 100 x 40, (50, 39) is
            // covered while (50, 40) and (150, 10) are background.
            const bool covered = x < size.width() && y < size.height();
            const std::int32_t expected = covered ? Pictures::colorLongFromRgb(qRgb(x, y, 77)) : Background;
            // The test stops at the first mismatch and names the pixel, instead of comparing 65536
            // times.
            if (texture.pixel(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2)").arg(x).arg(y)));
        }
    }
}

void TestPictureSave::composeReadsEveryFormatAlike_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::newRow("RGB32, stray alpha bytes") << QImage::Format_RGB32;
    QTest::newRow("ARGB32") << QImage::Format_ARGB32;
    QTest::newRow("ARGB32 premultiplied") << QImage::Format_ARGB32_Premultiplied;
    QTest::newRow("RGB888") << QImage::Format_RGB888;
    QTest::newRow("RGBA8888") << QImage::Format_RGBA8888;
    QTest::newRow("indexed") << QImage::Format_Indexed8;
    QTest::newRow("one bit") << QImage::Format_Mono;
}

void TestPictureSave::composeReadsEveryFormatAlike()
{
    // Whatever the format, the texture is the picture as ARGB32 blended over
    // the background; RGB32 is opaque, whatever its unused byte holds
    QFETCH(QImage::Format, format);
    std::mt19937 random(11);
    // The picture is larger than 256 in both directions, so each format is also cut, and random
    // alpha covers every level.
    QImage source(300, 270, QImage::Format_ARGB32);
    for (int y = 0; y < source.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(source.scanLine(y));
        for (int x = 0; x < source.width(); ++x)
            line[x] = QRgb(random());
    }
    // Converting may drop colours or alpha (Indexed8, Mono), so the expected texture is computed
    // from the converted picture, not from the source.
    QImage picture = source.convertToFormat(format);
    // Random top bytes are written into RGB32 after conversion, to check that the compose step
    // ignores them.
    if (format == QImage::Format_RGB32) {
        for (int y = 0; y < picture.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                line[x] = (line[x] & 0x00FFFFFFu) | (QRgb(random()) & 0xFF000000u);
        }
    }

    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb under = Pictures::rgbFromColorLong(Background);
    // Adding 127 before dividing rounds to nearest. For example, for green at alpha 128 over 0x40,
    // (0 + 64 * 127 + 127) / 255 = 8255 / 255 = 32.
    const auto blend = [](int over, int below, int alpha) { return (over * alpha + below * (255 - alpha) + 127) / 255; };
    const Pixels::Raster texture = Pictures::composeTexture(picture, Background);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const QRgb p = argb.pixel(x, y);
            const std::int32_t expected = Pictures::colorLongFromRgb(
                qRgb(blend(qRed(p), qRed(under), qAlpha(p)), blend(qGreen(p), qGreen(under), qAlpha(p)),
                     blend(qBlue(p), qBlue(under), qAlpha(p))));
            if (texture.pixel(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2)").arg(x).arg(y)));
        }
    }

    // The form that fills a raster the caller holds gives the same
    Pixels::Raster held(0x00ABCDEF);
    // held starts out filled with a colour other than the background, so any texel this form left
    // unwritten would make the comparison fail.
    Pictures::composeTexture(picture, Background, held);
    QVERIFY(held == texture);
}

void TestPictureSave::bitmapIs24BitUncompressed_data()
{
    QTest::addColumn<QString>("name");
    // The extension plays no part: ImageFormat::Bitmap alone selects the format.
    QTest::newRow(".bmp") << "sphere.bmp";
    QTest::newRow(".jpg is still a bitmap") << "sphere.jpg";
    QTest::newRow(".gif is still a bitmap") << "sphere.gif";
    QTest::newRow("no extension") << "sphere";
}

void TestPictureSave::bitmapIs24BitUncompressed()
{
    QFETCH(QString, name);
    const Pixels::Raster raster = randomRaster(11);
    // The test uses its own folder so that the final entries check sees only this save.
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QString error;
    QVERIFY2(Pictures::saveImage(raster, path, Pictures::ImageFormat::Bitmap, &error), qPrintable(error));

    // A 40-byte header, 24 bits, no compression, bottom-up, 256 x 256
    const QByteArray bytes = readAll(path);
    // 54 header bytes plus 256 * 256 * 3 = 196608 pixel bytes; each row is 768 bytes, already a
    // multiple of 4, so there is no row padding.
    QCOMPARE(bytes.size(), 196662);
    QVERIFY(bytes.startsWith("BM"));
    // In order: the file size, the pixel data offset (14 + 40), the info header size, the width, a
    // positive height meaning bottom-up, 24 bits per pixel, and compression 0.
    QCOMPARE(u32At(bytes, 2), 196662u);
    QCOMPARE(u32At(bytes, 10), 54u);
    QCOMPARE(u32At(bytes, 14), 40u);
    QCOMPARE(u32At(bytes, 18), 256u);
    QCOMPARE(u32At(bytes, 22), 256u);
    QCOMPARE(u16At(bytes, 28), std::uint16_t(24));
    QCOMPARE(u32At(bytes, 30), 0u);

    // The bottom row comes first, blue, green, red
    const std::int32_t corner = raster.pixel(0, 255);
    // The bytes run blue, green, red, so blue, the colour long's third byte, comes first.
    QCOMPARE(quint8(bytes[54]), quint8(corner >> 16));
    QCOMPARE(quint8(bytes[55]), quint8(corner >> 8));
    QCOMPARE(quint8(bytes[56]), quint8(corner));

    // And it reads back exactly
    const Pictures::PictureLoad load = Pictures::loadPicture(path);
    QVERIFY2(load.ok(), qPrintable(load.error));
    QVERIFY(Pictures::rasterFromImage(load.picture) == raster);

    // Nothing else is left beside it
    QCOMPARE(entries(folder.path()), QStringList{name});
}

void TestPictureSave::pngRoundTrip()
{
    const Pixels::Raster raster = randomRaster(13);
    // The shared temporary directory is enough here, because no folder listing is checked.
    const QString path = dir.filePath(QStringLiteral("sphere.png"));
    QString error;
    QVERIFY2(Pictures::saveImage(raster, path, Pictures::ImageFormat::Png, &error), qPrintable(error));
    // A PNG file starts with the signature byte 0x89 followed by "PNG", which shows the Png format
    // was honoured.
    QVERIFY(readAll(path).startsWith("\x89PNG"));
    const Pictures::PictureLoad load = Pictures::loadPicture(path);
    QVERIFY2(load.ok(), qPrintable(load.error));
    QVERIFY(Pictures::rasterFromImage(load.picture) == raster);
}

void TestPictureSave::failedSaveLeavesNoFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("png");
    QTest::newRow("missing folder, bitmap") << "no such folder/sphere.bmp" << false;
    QTest::newRow("missing folder, PNG") << "no such folder/sphere.png" << true;
    // The target path names an existing folder, which a file cannot replace.
    QTest::newRow("target is a folder") << "a folder" << false;
}

void TestPictureSave::failedSaveLeavesNoFile()
{
    QFETCH(QString, name);
    QFETCH(bool, png);
    // The folder exists for every row; on later rows mkdir fails because it is already there, and
    // the result is ignored.
    QDir(dir.path()).mkdir(QStringLiteral("a folder"));
    const QStringList before = entries(dir.path());

    QString error;
    const QString path = dir.filePath(name);
    const bool saved = Pictures::saveImage(randomRaster(17), path,
                                           png ? Pictures::ImageFormat::Png : Pictures::ImageFormat::Bitmap, &error);
    QVERIFY(!saved);
    QVERIFY(!error.isEmpty());
    // The listing is compared with the snapshot taken before saving, so neither a partial file nor
    // a temporary file may be left behind.
    QCOMPARE(entries(dir.path()), before);
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("a folder"))).isDir());
}

void TestPictureSave::failedSaveLeavesExistingFile()
{
    // A read-only file; as root, who may write any file, in a folder mounted
    // read-only (in this test's own mount namespace)
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("read-only.bmp"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("the old contents");
    file.close();
    // The owner may only read the file, so opening it for writing fails when not running as root.
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner));
    std::optional<PrivateMounts::ReadOnlyFolder> locked;
    // When private mounts are available, the folder is also mounted read-only, which stops root
    // too; the expected error message differs between the two cases.
    if (PrivateMounts::available) {
        locked.emplace(folder.path());
        QVERIFY2(locked->error.isEmpty(), qPrintable(locked->error));
    }

    QString error;
    QVERIFY(!Pictures::saveImage(randomRaster(19), path, Pictures::ImageFormat::Bitmap, &error));
    QCOMPARE(error, PrivateMounts::available ? QStringLiteral("the file system is read-only")
                                             : QStringLiteral("the file is read-only"));
    // The old file keeps its contents and stays the only entry in the folder.
    QCOMPARE(readAll(path), QByteArray("the old contents"));
    QCOMPARE(entries(folder.path()), QStringList{"read-only.bmp"});
}

void TestPictureSave::saveReplacesExistingFile()
{
    const QString path = dir.filePath(QStringLiteral("replaced.bmp"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The old file is larger than the 196662-byte bitmap, so a save that wrote over it in place
    // without truncating would leave a bigger file.
    file.write(QByteArray(300000, 'x'));
    file.close();

    QString error;
    QVERIFY2(Pictures::saveImage(randomRaster(23), path, Pictures::ImageFormat::Bitmap, &error), qPrintable(error));
    QCOMPARE(QFileInfo(path).size(), 196662);
}

// Generates main(), which runs every slot of TestPictureSave; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestPictureSave)
#include "tst_picturesave.moc"
