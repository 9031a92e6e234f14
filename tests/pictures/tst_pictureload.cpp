// Reading a picture file: every kind of bitmap, other formats, and every kind
// of file that must be refused with a reason instead of crashing, hanging,
// eating memory or showing memory the decoder never wrote.
#include "bitmapfiles.h"

#include "pictures/reading.h"
#include "pictures/texture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace BitmapFiles;

namespace {

// What a loaded picture must show at (x, y).
enum class Pattern { TwoColors, SixteenColors, EightColors, TrueColor, TrueColor16 };

QRgb expectedAt(Pattern pattern, int x, int y)
{
    switch (pattern) {
    case Pattern::TwoColors:
        return paletteColor(indexAt(x, y, 2));
    case Pattern::SixteenColors:
        return paletteColor(indexAt(x, y, 16));
    case Pattern::EightColors:
        return paletteColor(indexAt(x, y, 8));
    case Pattern::TrueColor:
    case Pattern::TrueColor16:
        return rgbAt(x, y);
    }
    return 0;
}

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The true-colour pattern as an image.
QImage truePattern()
{
    QImage image(Width, Height, QImage::Format_RGB32);
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x)
            image.setPixel(x, y, rgbAt(x, y));
    }
    return image;
}

long maxResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

Q_DECLARE_METATYPE(Pattern)

class TestPictureLoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void bitmapKinds_data();
    void bitmapKinds();
    void runLengthSkipsShowTheBackground_data();
    void runLengthSkipsShowTheBackground();
    void refusedBytes_data();
    void refusedBytes();
    void refusedPaths_data();
    void refusedPaths();
    void hugeHeaderTakesNoMemory_data();
    void hugeHeaderTakesNoMemory();
    void nonAsciiPathWithSpaces();
    void transparencyIsKept();

private:
    QTemporaryDir dir;
};

void TestPictureLoad::initTestCase()
{
    QVERIFY(dir.isValid());
}

void TestPictureLoad::bitmapKinds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Pattern>("pattern");
    const int bottomUp = Height;
    const int topDown = -Height;
    QTest::newRow("24-bit") << bitmapFile({}, uncompressedRows(24, false)) << Pattern::TrueColor;
    QTest::newRow("24-bit top-down")
        << bitmapFile({.height = topDown}, uncompressedRows(24, true)) << Pattern::TrueColor;
    QTest::newRow("32-bit") << bitmapFile({.bitCount = 32}, uncompressedRows(32, false)) << Pattern::TrueColor;
    QTest::newRow("32-bit bit fields")
        << bitmapFile({.bitCount = 32, .compression = 3, .masks = {0xFF0000, 0xFF00, 0xFF}},
                      uncompressedRows(32, false))
        << Pattern::TrueColor;
    QTest::newRow("16-bit 5-5-5") << bitmapFile({.bitCount = 16}, uncompressedRows(16, false))
                                  << Pattern::TrueColor16;
    QTest::newRow("16-bit bit fields 5-5-5")
        << bitmapFile({.bitCount = 16, .compression = 3, .masks = {0x7C00, 0x03E0, 0x001F}},
                      uncompressedRows(16, false))
        << Pattern::TrueColor16;
    QTest::newRow("1-bit palette")
        << bitmapFile({.bitCount = 1, .paletteSize = 2}, uncompressedRows(1, false)) << Pattern::TwoColors;
    QTest::newRow("4-bit palette")
        << bitmapFile({.bitCount = 4, .paletteSize = 16}, uncompressedRows(4, false)) << Pattern::SixteenColors;
    QTest::newRow("8-bit palette")
        << bitmapFile({.bitCount = 8, .paletteSize = 8}, uncompressedRows(8, false)) << Pattern::EightColors;
    QTest::newRow("8-bit palette, top-down")
        << bitmapFile({.bitCount = 8, .height = topDown, .paletteSize = 8}, uncompressedRows(8, true))
        << Pattern::EightColors;
    QTest::newRow("8-bit run-length")
        << bitmapFile({.bitCount = 8, .compression = 1, .height = bottomUp, .paletteSize = 8}, rle8Rows())
        << Pattern::EightColors;
    QTest::newRow("4-bit run-length")
        << bitmapFile({.bitCount = 4, .compression = 2, .paletteSize = 8}, rle4Rows()) << Pattern::EightColors;
    QTest::newRow("PNG") << pngBytes(truePattern()) << Pattern::TrueColor;
}

void TestPictureLoad::bitmapKinds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Pattern, pattern);

    // Through a file with the wrong extension: the content decides
    const QString path = dir.filePath(QStringLiteral("picture.jpg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    const Pictures::PictureLoad load = Pictures::loadPicture(path);
    QVERIFY2(load.ok(), qPrintable(load.error));
    QVERIFY(load.error.isEmpty());
    QCOMPARE(load.picture.size(), QSize(Width, Height));
    const int tolerance = pattern == Pattern::TrueColor16 ? 7 : 0;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const QRgb got = load.picture.pixel(x, y);
            const QRgb want = expectedAt(pattern, x, y);
            const bool close = qAbs(qRed(got) - qRed(want)) <= tolerance
                && qAbs(qGreen(got) - qGreen(want)) <= tolerance
                && qAbs(qBlue(got) - qBlue(want)) <= tolerance && qAlpha(got) == 255;
            QVERIFY2(close, qPrintable(QStringLiteral("(%1, %2) is #%3, expected #%4")
                                           .arg(x).arg(y).arg(got, 8, 16, QLatin1Char('0'))
                                           .arg(want, 8, 16, QLatin1Char('0'))));
        }
    }
}

void TestPictureLoad::runLengthSkipsShowTheBackground_data()
{
    QTest::addColumn<int>("paletteSize");
    QTest::newRow("room in the colour table") << 8;
    QTest::newRow("full colour table") << 256;
}

void TestPictureLoad::runLengthSkipsShowTheBackground()
{
    QFETCH(int, paletteSize);
    // Row 0 (the last in the file) ends early; row 1 jumps two pixels ahead
    // with a delta; the bitmap ends before row 3 (the top) is drawn. Skipped
    // pixels are transparent, so the texture box's background shows there.
    QByteArray data;
    data.append("\x06\x02", 2).append("\0\0", 2);                      // row 3 (bottom): six of colour 2
    data.append("\x02\x04", 2).append("\0\x02\x02\0", 4).append("\x02\x05", 2).append("\0\0", 2); // row 2
    data.append("\x03\x03", 2).append("\0\0", 2);                      // row 1: three of colour 3
    data.append("\0\x01", 2);                                          // end: row 0 never drawn
    const Pictures::PictureLoad load =
        Pictures::loadPicture(bitmapFile({.bitCount = 8, .compression = 1, .paletteSize = paletteSize}, data));
    QVERIFY2(load.ok(), qPrintable(load.error));

    const QImage texture = Pictures::imageFromRaster(Pictures::composeTexture(load.picture, 0x00404000));
    const QRgb background = qRgb(0x00, 0x40, 0x40);
    const QRgb expected[Height][Width] = {
        {background, background, background, background, background, background},
        {paletteColor(3), paletteColor(3), paletteColor(3), background, background, background},
        {paletteColor(4), paletteColor(4), background, background, paletteColor(5), paletteColor(5)},
        {paletteColor(2), paletteColor(2), paletteColor(2), paletteColor(2), paletteColor(2), paletteColor(2)}};
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x)
            QCOMPARE(texture.pixel(x, y), expected[y][x]);
    }
}

void TestPictureLoad::refusedBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const QByteArray rows24 = uncompressedRows(24, false);
    QTest::newRow("empty") << QByteArray() << "empty";
    QTest::newRow("text named .bmp") << QByteArray("just some words\n") << "format";
    QTest::newRow("only 'BM'") << QByteArray("BM") << "cut short";
    QTest::newRow("24-bit cut by one byte") << bitmapFile({}, rows24.chopped(1)) << "cut short";
    QTest::newRow("24-bit with half its rows") << bitmapFile({}, rows24.left(rows24.size() / 2)) << "cut short";
    QTest::newRow("8-bit palette cut") << bitmapFile({.bitCount = 8, .paletteSize = 8},
                                                     uncompressedRows(8, false).chopped(4))
                                       << "cut short";
    QTest::newRow("run-length stream cut")
        << bitmapFile({.bitCount = 8, .compression = 1, .paletteSize = 8, .dataSize = std::uint32_t(rle8Rows().size())},
                      rle8Rows().left(10))
        << "cut short";
    QTest::newRow("pixel offset past the end")
        << bitmapFile({.pixelOffset = 100000}, rows24) << "cut short";
    QTest::newRow("pixel offset inside the header")
        << bitmapFile({.pixelOffset = 14}, rows24 + rows24) << "overlap";
    // Qt's own limit counts four bytes a pixel: 4097 x 8192 x 4 is just over 128 MB
    QTest::newRow("tiny run-length bitmap just over the limit")
        << bitmapFile({.bitCount = 4, .compression = 2, .width = 4097, .height = 8192, .paletteSize = 16},
                      QByteArray("\0\1", 2))
        << "too large";
    QTest::newRow("zero width") << bitmapFile({.width = 0}, rows24) << "size";
    // Run-length bitmaps are bottom-up only; Qt decodes a top-down one into
    // an image of its own, whose skipped pixels would be stale memory
    QTest::newRow("run-length marked top-down")
        << bitmapFile({.bitCount = 8, .compression = 1, .height = -Height, .paletteSize = 8}, rle8Rows())
        << "run-length";
    QImage noise(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x)
            noise.setPixel(x, y, qRgb(x * 37 % 256, y * 91 % 256, (x * y) % 256));
    }
    const QByteArray png = pngBytes(noise);
    QTest::newRow("PNG cut in half") << png.left(png.size() / 2) << "decoded";
}

void TestPictureLoad::refusedBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const Pictures::PictureLoad load = Pictures::loadPicture(bytes);
    QVERIFY(!load.ok());
    QVERIFY2(load.error.contains(reason), qPrintable(load.error));
}

void TestPictureLoad::refusedPaths_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "no such picture.bmp" << "no such file";
    QTest::newRow("directory") << "folder.bmp" << "folder";
    QTest::newRow("named pipe, which would block a read") << "pipe.bmp" << "not a regular file";
    QTest::newRow("empty file") << "empty.bmp" << "empty";
}

void TestPictureLoad::refusedPaths()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QDir(dir.path()).mkdir(QStringLiteral("folder.bmp"));
    mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.bmp"))).constData(), 0600);
    QFile(dir.filePath(QStringLiteral("empty.bmp"))).open(QIODevice::WriteOnly);

    const Pictures::PictureLoad load = Pictures::loadPicture(dir.filePath(name));
    QVERIFY(!load.ok());
    QVERIFY2(load.error.contains(reason), qPrintable(load.error));
}

void TestPictureLoad::hugeHeaderTakesNoMemory_data()
{
    // Headers that claim 60,000 x 60,000 pixels (14.4 GB as RGB32)
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("bitmap") << bitmapFile({.width = 60000, .height = 60000}, uncompressedRows(24, false));
    QTest::newRow("PPM") << QByteArray("P6\n60000 60000\n255\n").append(QByteArray(3000, '\x7f'));
    QTest::newRow("run-length bitmap")
        << bitmapFile({.bitCount = 8, .compression = 1, .width = 60000, .height = 60000, .paletteSize = 8},
                      rle8Rows());
}

void TestPictureLoad::hugeHeaderTakesNoMemory()
{
    QFETCH(QByteArray, bytes);
    const long before = maxResidentKilobytes();
    const Pictures::PictureLoad load = Pictures::loadPicture(bytes);
    QVERIFY(!load.ok());
    QVERIFY(!load.error.isEmpty());
    QVERIFY2(maxResidentKilobytes() - before < 64 * 1024,
             qPrintable(QStringLiteral("grew by %1 kB").arg(maxResidentKilobytes() - before)));
}

void TestPictureLoad::nonAsciiPathWithSpaces()
{
    QDir(dir.path()).mkdir(QStringLiteral("Bilder für Ōsaka"));
    const QString path = dir.filePath(QStringLiteral("Bilder für Ōsaka/tëxture №1.bmp"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bitmapFile({}, uncompressedRows(24, false)));
    file.close();

    const Pictures::PictureLoad load = Pictures::loadPicture(path);
    QVERIFY2(load.ok(), qPrintable(load.error));
    QCOMPARE(load.picture.pixel(Width - 1, Height - 1), rgbAt(Width - 1, Height - 1));
}

void TestPictureLoad::transparencyIsKept()
{
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 0, 0, 0));
    image.setPixel(1, 0, qRgba(0, 0, 255, 128));
    const Pictures::PictureLoad load = Pictures::loadPicture(pngBytes(image));
    QVERIFY2(load.ok(), qPrintable(load.error));
    QCOMPARE(qAlpha(load.picture.pixel(0, 0)), 0);
    QCOMPARE(load.picture.pixel(1, 0), qRgba(0, 0, 255, 128));
}

QTEST_MAIN(TestPictureLoad)
#include "tst_pictureload.moc"
