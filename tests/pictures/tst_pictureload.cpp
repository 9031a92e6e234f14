// Reading a picture file: every kind of bitmap, other formats, and every kind
// of file that must be refused with a reason instead of crashing, hanging,
// eating memory or showing memory the decoder never wrote.
#include "bitmapfiles.h"
#include "support/giffile.h"
#include "support/pngfile.h"

#include "pictures/reading.h"
#include "pictures/texture.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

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

// A picture of varied colours, in checks of eight pixels.
QImage checkedPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(x * 4 % 256, y * 5 % 256, (x / 8 + y / 8) % 2 ? 200 : 40));
    }
    return picture;
}

QByteArray encoded(const QImage &image, const char *format, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// A PNG that is only its header: 16 bits a channel, RGBA, no rows.
QByteArray png16Header(quint32 width, quint32 height)
{
    const QByteArray header = bigEndian32(width) + bigEndian32(height) + QByteArray("\x10\x06\0\0\0", 5);
    const QByteArray noRows("\x78\x9c\x03\x00\x00\x00\x00\x01", 8); // an empty zlib stream
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", noRows)
        + pngChunk("IEND", QByteArray());
}

// A PNG Qt writes for the picture, with `beforePixels` inserted before its
// first pixel data chunk and `afterPixels` before its end.
QByteArray pngWith(const QImage &picture, const QByteArray &beforePixels, const QByteArray &afterPixels)
{
    const QByteArray png = pngBytes(picture);
    const qsizetype pixels = png.indexOf("IDAT") - 4;
    const qsizetype end = png.size() - 12;
    return png.left(pixels) + beforePixels + png.mid(pixels, end - pixels) + afterPixels + png.mid(end);
}

// The number of colours in the palette chunk of a PNG.
int pngPaletteSize(const QByteArray &png)
{
    return int(qFromBigEndian<quint32>(png.constData() + png.indexOf("PLTE") - 4) / 3);
}

// A JPEG segment: its marker and its data with their length.
QByteArray jpegSegment(quint8 marker, const QByteArray &data)
{
    const int length = int(data.size()) + 2;
    return QByteArray(1, char(0xFF)) + char(marker) + char(length >> 8) + char(length & 0xFF) + data;
}

// A JPEG Qt writes for the picture with a comment, and Exif data (turning
// the picture a quarter) and a colour profile inserted after its start.
QByteArray jpegWithMetadata(const QImage &picture, bool progressive)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    writer.setText(QStringLiteral("Description"), QStringLiteral("a comment Qt keeps as text"));
    writer.write(picture);
    // Big-endian TIFF with one entry: orientation (0x0112), a short, 6
    const QByteArray exif = QByteArray("Exif\0\0MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 32);
    const QByteArray profile = QByteArray("ICC_PROFILE\0\x01\x01", 14)
        + QColorSpace(QColorSpace::DisplayP3).iccProfile();
    return jpeg.left(2) + jpegSegment(0xE1, exif) + jpegSegment(0xE2, profile) + jpeg.mid(2);
}

// A picture as a netpbm file written as text: P1 (black where the blue
// channel is below 128), P2 (the green channel) or P3, the values scaled
// to `largest`, with comments and white space of every kind between them.
QByteArray plainNetpbm(const QImage &picture, char kind, int largest)
{
    QByteArray bytes = QByteArray("P") + kind + "\n# written by hand\n" + QByteArray::number(picture.width()) + " \t"
        + QByteArray::number(picture.height()) + "\r\n";
    if (kind != '1')
        bytes += QByteArray::number(largest) + " # the largest value\n";
    const char *separators[] = {" ", "  ", "\t", "\n", "\r\n", " # a comment\n", "# one right after\n"};
    int next = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb rgb = picture.pixel(x, y);
            QList<int> values;
            if (kind == '1')
                values = {qBlue(rgb) < 128 ? 1 : 0};
            else if (kind == '2')
                values = {qGreen(rgb) * largest / 255};
            else
                values = {qRed(rgb) * largest / 255, qGreen(rgb) * largest / 255, qBlue(rgb) * largest / 255};
            for (const int value : values)
                bytes += QByteArray::number(value) + separators[next++ % 7];
        }
    }
    // The last value ends with a single line break
    bytes.truncate(bytes.lastIndexOf(separators[(next - 1) % 7]));
    return bytes + "\n";
}

// A JPEG that is only its frame header and an empty scan: three components
// at full resolution.
QByteArray jpegHeader(quint16 width, quint16 height, bool progressive)
{
    QByteArray bytes("\xFF\xD8", 2);
    bytes.append(progressive ? "\xFF\xC2" : "\xFF\xC0", 2).append("\0\x11\x08", 3);
    bytes.append(char(height >> 8)).append(char(height & 0xFF)).append(char(width >> 8)).append(char(width & 0xFF));
    bytes.append("\x03\x01\x11\0\x02\x11\0\x03\x11\0", 10);
    bytes.append("\xFF\xDA\0\x0C\x03\x01\0\x02\0\x03\0\0\x3F\0", 14);
    return bytes.append("\xFF\xD9", 2);
}

// An icon whose one image is the given PNG.
QByteArray iconHolding(const QByteArray &png)
{
    QByteArray bytes("\0\0\x01\0\x01\0", 6);
    bytes.append("\0\0\0\0\x01\0\x20\0", 8);
    putU32(bytes, std::uint32_t(png.size()));
    putU32(bytes, 22);
    return bytes + png;
}

long maxResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Starts the peak resident memory again from what is resident now.
bool resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace

Q_DECLARE_METATYPE(Pattern)
Q_DECLARE_METATYPE(Pictures::PictureUse)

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
    void compressedTextsTakeNoMemory();
    void largeRunLengthBitmapLoads();
    void cutShortInEveryFormat_data();
    void cutShortInEveryFormat();
    void plainNetpbmAsQtReadsIt_data();
    void plainNetpbmAsQtReadsIt();
    void metadataIsNotKept_data();
    void metadataIsNotKept();
    void callersConversionIsCounted_data();
    void callersConversionIsCounted();
    void largeJpegsDecodeSmaller_data();
    void largeJpegsDecodeSmaller();
    void progressiveCoefficientsCountAtFullSize();
    void nonAsciiPathWithSpaces();
    void transparencyIsKept();
    void severalAtOnceAsEachAlone();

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
    // A run-length bitmap is decoded twice, at one byte a pixel each:
    // 8192 x 8193 x 2 is just over 128 MB
    QTest::newRow("tiny run-length bitmap just over the limit")
        << bitmapFile({.bitCount = 4, .compression = 2, .width = 8192, .height = 8193, .paletteSize = 16},
                      QByteArray("\0\1", 2))
        << "too large";
    // With 256 colours it is copied at four bytes a pixel too: 5000 x 5000 x 6
    QTest::newRow("run-length bitmap of 256 colours")
        << bitmapFile({.bitCount = 8, .compression = 1, .width = 5000, .height = 5000, .paletteSize = 256},
                      QByteArray("\0\1", 2))
        << "too large";
    // Eight bytes a pixel: 268 MB, though four bytes a pixel would be 134 MB
    QTest::newRow("16-bit PNG of 5790 x 5790") << png16Header(5790, 5790) << "too large";
    QTest::newRow("icon holding a 16-bit PNG of 4200 x 4200") << iconHolding(png16Header(4200, 4200))
                                                              << "too large";
    // 64 MB of picture and 96 MB of coefficients
    QTest::newRow("progressive JPEG of 4000 x 4000") << jpegHeader(4000, 4000, true) << "too large";
    QTest::newRow("XPM declaring two million colours")
        << QByteArray("/* XPM */\nstatic char *x[] = {\n\"1 1 2000000 4\",\n") << "too large";
    // Netpbm written as text: a value short, or a last value that runs into
    // the end of the file and may have lost digits ("238" read as "2")
    QTest::newRow("plain PPM missing its last three bytes")
        << QByteArray("P3\n2 1\n255\n10 20 30 40 50 238\n").chopped(3) << "PPM is cut short";
    QTest::newRow("plain PGM whose last value runs into the end")
        << QByteArray("P2\n3 2\n255\n10 20 30\n40 50 38") << "PGM is cut short";
    QTest::newRow("plain PGM a value short") << QByteArray("P2\n3 2\n255\n10 20 30\n40 50\n") << "PGM is cut short";
    QTest::newRow("plain PPM a pixel short") << QByteArray("P3\n2 1\n65535\n1000 2000 3000\n") << "PPM is cut short";
    QTest::newRow("plain PBM a digit short") << QByteArray("P1\n4 2\n0 1 0 1\n1 1 0\n") << "PBM is cut short";
    QTest::newRow("plain PBM of unseparated digits, one short") << QByteArray("P1\n4 2\n0101110") << "PBM is cut short";
    QTest::newRow("plain PGM holding a letter") << QByteArray("P2\n3 2\n255\n10 20 x 30 40 50\n") << "PGM is damaged";
    // Texts between chunks the decoder reads, thousands of times over
    QTest::newRow("PNG of 5000 texts each after a gamma chunk")
        << uniformPng(1, 1, 8, 2, QByteArray("\0\x10\x20\x30", 4),
                      (pngChunk("gAMA", bigEndian32(45455)) + pngChunk("tEXt", QByteArray("a\0b", 3))).repeated(5000))
        << "metadata is split into more than 4096 runs";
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
    QTest::newRow("PNG cut in half") << png.left(png.size() / 2) << "cut short";
    // Qt would leave the rows the array lacks as they were
    QTest::newRow("XBM whose array ends before its rows do")
        << QByteArray("#define a_width 16\n#define a_height 3\nstatic char a_bits[] = {\n0xff, 0x00, 0x81, 0x42 };\n")
        << "cut short";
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
    QTest::newRow("a loop of links") << "loop.bmp" << "too many levels of symbolic links";
}

void TestPictureLoad::refusedPaths()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QDir(dir.path()).mkdir(QStringLiteral("folder.bmp"));
    mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.bmp"))).constData(), 0600);
    QFile(dir.filePath(QStringLiteral("empty.bmp"))).open(QIODevice::WriteOnly);
    QFile::link(QStringLiteral("loop2.bmp"), dir.filePath(QStringLiteral("loop.bmp")));
    QFile::link(QStringLiteral("loop.bmp"), dir.filePath(QStringLiteral("loop2.bmp")));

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
    // Under Qt's count of four bytes a pixel, over the real eight
    QTest::newRow("16-bit PNG of 5790 x 5790") << png16Header(5790, 5790);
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

void TestPictureLoad::compressedTextsTakeNoMemory()
{
    // Twenty texts of 7.9 MB in a file of 154 kB: Qt would have kept them
    // several times over, 800 MB in all
    const QByteArray text = pngChunk("zTXt", QByteArray("Comment\0\0", 9) + zlibStream(QByteArray(7900000, 'a'), 9));
    const QByteArray bytes = uniformPng(1, 1, 8, 2, QByteArray("\0\x10\x20\x30", 4), text.repeated(20));
    if (!resetPeakMemory())
        QSKIP("the peak memory cannot be reset (/proc/self/clear_refs)");
    const long before = maxResidentKilobytes();
    const Pictures::PictureLoad load = Pictures::loadPicture(bytes);
    QVERIFY2(load.ok(), qPrintable(load.error));
    QCOMPARE(load.picture.pixel(0, 0), qRgb(0x10, 0x20, 0x30));
    QVERIFY2(maxResidentKilobytes() - before < 16 * 1024,
             qPrintable(QStringLiteral("grew by %1 kB").arg(maxResidentKilobytes() - before)));
}

void TestPictureLoad::largeRunLengthBitmapLoads()
{
    // 36 million pixels of 16 colours take 72 MB in the two decodes, within
    // the limit (four bytes a pixel would have been 144 MB)
    const Pictures::PictureLoad load = Pictures::loadPicture(
        bitmapFile({.bitCount = 4, .compression = 2, .width = 6000, .height = 6000, .paletteSize = 16},
                   QByteArray("\0\1", 2)));
    QVERIFY2(load.ok(), qPrintable(load.error));
    QCOMPARE(load.picture.size(), QSize(6000, 6000));
    QCOMPARE(qAlpha(load.picture.pixel(5999, 0)), 0);
}

void TestPictureLoad::cutShortInEveryFormat_data()
{
    // Every format the loader reads, whole and cut short. A cut file is
    // refused, never shown with black, grey or stale rows in place of the
    // missing ones. `reason` is what the refusal says where the structure is
    // checked before decoding; empty where Qt's decoder refuses it itself.
    QTest::addColumn<QByteArray>("whole");
    QTest::addColumn<QString>("reason");

    const QImage picture = checkedPicture(64, 48);
    const QImage mono = picture.convertToFormat(QImage::Format_Mono);
    const QImage icon = picture.copy(0, 0, 32, 32);
    const struct {
        const char *name;
        QByteArray bytes;
        const char *reason;
    } formats[] = {
        {"BMP", encoded(picture, "bmp"), "cut short"},
        {"PNG", encoded(picture, "png"), "cut short"},
        {"JPEG", encoded(picture, "jpeg"), "cut short"},
        {"progressive JPEG", encoded(picture, "jpeg", true), "cut short"},
        {"GIF", gifBytes(picture), "cut short"},
        {"PPM", encoded(picture, "ppm"), ""},
        {"PGM", encoded(picture, "pgm"), ""},
        {"PBM", encoded(mono, "pbm"), ""},
        {"plain PPM", plainNetpbm(picture, '3', 255), "cut short"},
        {"plain PGM of 16-bit values", plainNetpbm(picture, '2', 65535), "cut short"},
        {"plain PBM", plainNetpbm(picture, '1', 1), "cut short"},
        {"XBM", encoded(mono, "xbm"), "cut short"},
        {"XPM", encoded(picture, "xpm"), ""},
        {"ICO", encoded(icon, "ico"), ""},
        {"CUR", encoded(icon, "cur"), ""},
    };
    for (const auto &format : formats)
        QTest::addRow("%s", format.name) << format.bytes << QString::fromLatin1(format.reason);
}

void TestPictureLoad::cutShortInEveryFormat()
{
    QFETCH(QByteArray, whole);
    QFETCH(QString, reason);

    const Pictures::PictureLoad complete = Pictures::loadPicture(whole);
    QVERIFY2(complete.ok(), qPrintable(complete.error));

    // Cut at a quarter, at half, and just before the last byte that still
    // belongs to the picture: the last row's closing quote in an XPM, the
    // last byte's value in an XBM, the end of the image data in a GIF (its
    // end marker follows), the last digit of a plain PBM, the white space
    // that ends the last value of a plain PGM or PPM, the last byte in the
    // binary formats
    const qsizetype lastNeeded = whole.startsWith("/* XPM") ? whole.lastIndexOf('"')
        : whole.startsWith("#define")                       ? whole.lastIndexOf("0x")
        : whole.startsWith("GIF")                           ? whole.size() - 2
        : whole.startsWith("P1")                            ? std::max(whole.lastIndexOf('0'), whole.lastIndexOf('1'))
                                                            : whole.size() - 1;
    for (const qsizetype length : {whole.size() / 4, whole.size() / 2, lastNeeded}) {
        const Pictures::PictureLoad cut = Pictures::loadPicture(whole.left(length));
        QVERIFY2(!cut.ok(), qPrintable(QStringLiteral("%1 of %2 bytes loaded").arg(length).arg(whole.size())));
        QVERIFY2(!cut.error.isEmpty(), qPrintable(QString::number(length)));
        if (!reason.isEmpty())
            QVERIFY2(cut.error.contains(reason), qPrintable(cut.error));
    }
}

void TestPictureLoad::plainNetpbmAsQtReadsIt_data()
{
    // Complete files written as text load with the pixels Qt's reader gives
    QTest::addColumn<QByteArray>("bytes");
    const QImage picture = checkedPicture(23, 9);
    QTest::newRow("PPM, 255") << plainNetpbm(picture, '3', 255);
    QTest::newRow("PPM, 100") << plainNetpbm(picture, '3', 100);
    QTest::newRow("PPM, 65535") << plainNetpbm(picture, '3', 65535);
    QTest::newRow("PGM, 255") << plainNetpbm(picture, '2', 255);
    QTest::newRow("PGM, 7") << plainNetpbm(picture, '2', 7);
    QTest::newRow("PBM") << plainNetpbm(picture, '1', 1);
    QTest::newRow("PBM ending at its last digit") << QByteArray("P1\n4 2\n0 1 0 1\n1 1 0 0");
    QTest::newRow("PGM whose last value ends in a comment") << QByteArray("P2\n3 2\n255\n10 20 30\n40 50 38#end");
    QTest::newRow("PGM with its header on one line") << QByteArray("P2 3 2 255 10 20 30 40 50 38 ");
    QTest::newRow("PPM with more values than it needs") << QByteArray("P3\n1 1\n255\n1 2 3 4 5 6");
}

void TestPictureLoad::plainNetpbmAsQtReadsIt()
{
    QFETCH(QByteArray, bytes);
    const QImage qt = QImage::fromData(bytes);
    QVERIFY(!qt.isNull());
    const Pictures::PictureLoad load = Pictures::loadPicture(bytes);
    QVERIFY2(load.ok(), qPrintable(load.error));
    QCOMPARE(load.picture.format(), qt.format());
    QCOMPARE(load.picture, qt);
}

void TestPictureLoad::metadataIsNotKept_data()
{
    // Files carrying texts, colour profiles, Exif data and other metadata
    // that Qt would keep beside the pixels: they load with the pixels Qt
    // decodes from the whole file, and with none of the metadata
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("qtKeepsText");

    const QImage picture = checkedPicture(37, 21);
    QImage translucent = picture.convertToFormat(QImage::Format_ARGB32);
    for (int x = 0; x < translucent.width(); ++x)
        translucent.setPixel(x, 3, qRgba(x * 7, 40, 90, x * 6));
    const QImage indexed = picture.convertToFormat(QImage::Format_Indexed8);
    const QImage mono = picture.convertToFormat(QImage::Format_Mono);

    const QByteArray tEXt = pngChunk("tEXt", QByteArray("Comment\0some words", 18));
    const QByteArray zTXt = pngChunk("zTXt", QByteArray("Title\0\0", 7) + zlibStream(QByteArray(5000, 't')));
    const QByteArray iTXt = pngChunk("iTXt", QByteArray("Author\0\0\0en\0Autor\0", 18) + "Zoë");
    const QByteArray iTXtCompressed =
        pngChunk("iTXt", QByteArray("Source\0\x01\0\0\0", 11) + zlibStream(QByteArray(3000, 's')));
    const QByteArray iCCP = pngChunk("iCCP", QByteArray("P3\0\0", 4)
                                                 + zlibStream(QColorSpace(QColorSpace::DisplayP3).iccProfile()));
    const QByteArray eXIf = pngChunk("eXIf", QByteArray("MM\0*\0\0\0\x08\0\0\0\0\0\0", 14));
    const QByteArray tIME = pngChunk("tIME", QByteArray("\x07\xe8\x01\x02\x03\x04\x05", 7));
    const QByteArray sBIT = pngChunk("sBIT", QByteArray("\x08\x08\x08\x08", 4));
    const QByteArray sCAL = pngChunk("sCAL", QByteArray("\x01" "1.5\0" "2.5", 8));
    const QByteArray privateChunk = pngChunk("prVt", QByteArray(4000, 'p'));
    const QByteArray sPLT = pngChunk("sPLT", QByteArray("suggested\0\x08\x10\x20\x30\xff\0\x01", 17));
    const QByteArray indexedPng = pngBytes(indexed);
    const QByteArray hIST = pngChunk("hIST", QByteArray(2 * pngPaletteSize(indexedPng), '\x01'));
    const QByteArray bKGD = pngChunk("bKGD", QByteArray(1, '\0'));

    QTest::newRow("PNG, texts before and after the pixels")
        << pngWith(picture, tEXt + zTXt + iTXt, tEXt + iTXtCompressed) << true;
    QTest::newRow("PNG with alpha, a colour profile, Exif, a time, significant bits and a private chunk")
        << pngWith(translucent, iCCP + eXIf + tIME + sBIT + privateChunk, QByteArray()) << false;
    QTest::newRow("PNG with a palette, a suggested palette, a histogram, a background and text")
        << pngWith(indexed, sPLT + hIST + bKGD + tEXt, zTXt) << true;
    QTest::newRow("one-bit PNG with texts") << pngWith(mono, zTXt, tEXt) << true;
    QTest::newRow("16-bit PNG with a scale and text")
        << pngWith(picture.convertToFormat(QImage::Format_RGBX64), sCAL + iTXt, QByteArray()) << true;
    QTest::newRow("icon holding a PNG with texts")
        << iconHolding(pngWith(picture.copy(0, 0, 16, 16), tEXt + zTXt, iTXt)) << false;
    QTest::newRow("JPEG with a comment, Exif and a colour profile") << jpegWithMetadata(picture, false) << true;
    QTest::newRow("progressive JPEG with the same") << jpegWithMetadata(picture, true) << true;
}

void TestPictureLoad::metadataIsNotKept()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, qtKeepsText);
    const QImage qt = QImage::fromData(bytes);
    QVERIFY(!qt.isNull());
    if (qtKeepsText)
        QVERIFY(!qt.textKeys().isEmpty());

    const Pictures::PictureLoad load = Pictures::loadPicture(bytes);
    QVERIFY2(load.ok(), qPrintable(load.error));
    // The same pixels; the colour space Qt takes from a profile is gone
    QCOMPARE(load.picture.format(), qt.format());
    QImage expected = qt;
    expected.setColorSpace(QColorSpace());
    QCOMPARE(load.picture, expected);
    QCOMPARE(load.picture.textKeys(), QStringList());
    QVERIFY(!load.picture.colorSpace().isValid());
}

void TestPictureLoad::callersConversionIsCounted_data()
{
    // What the caller does with the picture is part of the load: a picture
    // resampled whole is converted to four bytes a pixel, in place when it
    // has four already; a texture reads only its top-left corner
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Pictures::PictureUse>("use");
    QTest::addColumn<int>("limitMB");
    QTest::addColumn<QString>("refusal"); // empty: it loads

    // 2,000,000 bytes at one bit a pixel, and 64,000,000 more converted
    const QByteArray oneBit = uniformPng(4000, 4000, 1, 0, QByteArray(1 + 500, '\0'));
    // 17,640,000 bytes at four bytes a pixel: twice that is over 32 MB
    const QByteArray rgb = uniformPng(2100, 2100, 8, 2, QByteArray(1, '\0') + QByteArray("\x20\x60\xa0").repeated(2100));
    const auto texture = Pictures::PictureUse::TextureCorner;
    const auto whole = Pictures::PictureUse::WholePremultiplied;
    QTest::newRow("1-bit 4000 x 4000 as a texture") << oneBit << texture << 32 << QString();
    QTest::newRow("1-bit 4000 x 4000 converted whole")
        << oneBit << whole << 32 << "loading it would take 63 MB, more than the 32 MB this program allows";
    QTest::newRow("1-bit 4000 x 4000 converted whole under 64 MB") << oneBit << whole << 64 << QString();
    QTest::newRow("RGB 2100 x 2100 converted whole, in place") << rgb << whole << 32 << QString();
    QTest::newRow("RGB 2100 x 2100 under 16 MB") << rgb << texture << 16 << "more than the 16 MB";
    // Refused before anything is decoded: 112,560,000 bytes at one bit a
    // pixel and 3,600,000,000 converted
    QTest::newRow("1-bit 30000 x 30000 header converted whole")
        << uniformPng(30000, 30000, 1, 0, QByteArray()) << whole << 128
        << "loading it would take 3541 MB, more than the 128 MB";
}

void TestPictureLoad::callersConversionIsCounted()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Pictures::PictureUse, use);
    QFETCH(int, limitMB);
    QFETCH(QString, refusal);
    const Pictures::PictureLoad load = Pictures::loadPicture(bytes, {qint64(limitMB) * 1024 * 1024, use});
    if (refusal.isEmpty()) {
        QVERIFY2(load.ok(), qPrintable(load.error));
        return;
    }
    QVERIFY(!load.ok());
    QVERIFY2(load.error.contains(refusal), qPrintable(load.error));
}

void TestPictureLoad::largeJpegsDecodeSmaller_data()
{
    // A JPEG whose load at full size would take more than `shrinkAbove` is
    // decoded at M/8 of its size, the smallest M that libjpeg gives exactly
    // and that keeps it at least `smallest`; anything else is decoded whole
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("shrinkAboveMB");
    QTest::addColumn<QSize>("smallest");
    QTest::addColumn<QSize>("decoded");

    // 8 MB decoded at full size
    const QByteArray jpeg = encoded(checkedPicture(2048, 1024), "JPEG");
    QTest::newRow("2/8 is enough") << jpeg << 1 << QSize(500, 250) << QSize(512, 256);
    QTest::newRow("the height asks for 7/8") << jpeg << 1 << QSize(1021, 802) << QSize(1792, 896);
    QTest::newRow("the width asks for 4/8") << jpeg << 1 << QSize(1000, 100) << QSize(1024, 512);
    QTest::newRow("only the whole map is enough") << jpeg << 1 << QSize(2000, 1000) << QSize(2048, 1024);
    QTest::newRow("within the limit: never scaled") << jpeg << 16 << QSize(500, 250) << QSize(2048, 1024);
    // 2044 x M and 1022 x M are multiples of 8 only for M = 4
    QTest::newRow("2044 x 1022 at 4/8 only") << encoded(checkedPicture(2044, 1022), "JPEG") << 1 << QSize(500, 250)
                                          << QSize(1022, 511);
    QTest::newRow("2049 x 1025 has no exact scale") << encoded(checkedPicture(2049, 1025), "JPEG") << 1
                                                    << QSize(500, 250) << QSize(2049, 1025);
    QTest::newRow("a PNG is decoded whole") << pngBytes(checkedPicture(2048, 1024)) << 1 << QSize(500, 250)
                                            << QSize(2048, 1024);
}

void TestPictureLoad::largeJpegsDecodeSmaller()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, shrinkAboveMB);
    QFETCH(QSize, smallest);
    QFETCH(QSize, decoded);
    Pictures::PictureLimit limit;
    limit.use = Pictures::PictureUse::WholePremultiplied;
    limit.shrinkAbove = qint64(shrinkAboveMB) * 1024 * 1024;
    limit.smallestSize = smallest;
    const Pictures::PictureLoad load = Pictures::loadPicture(bytes, limit);
    QVERIFY2(load.ok(), qPrintable(load.error));
    QCOMPARE(load.picture.size(), decoded);

    // The pixels are the decoder's own at that scale, and a picture decoded
    // whole is exactly the one any load gives
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize full = reader.size();
    reader.setScaledSize(decoded);
    QImage expected = reader.read();
    expected.setColorSpace(QColorSpace());
    QCOMPARE(load.picture, expected);
    if (decoded == full)
        QCOMPARE(load.picture, Pictures::loadPicture(bytes, {limit.bytes, limit.use}).picture);
}

// A progressive JPEG keeps every coefficient of the whole picture while it
// is decoded at any scale: the limit counts them, and the refusal gives the
// figure.
void TestPictureLoad::progressiveCoefficientsCountAtFullSize()
{
    // 2048 x 1024 at 4:2:0: 4 MB of luminance and 2 MB of colour
    // coefficients, beside 0.5 MB decoded at 2/8
    const QImage picture = checkedPicture(2048, 1024);
    Pictures::PictureLimit limit;
    limit.bytes = 4 * 1024 * 1024;
    limit.use = Pictures::PictureUse::WholePremultiplied;
    limit.shrinkAbove = 1024 * 1024;
    limit.smallestSize = QSize(500, 250);

    const Pictures::PictureLoad baseline = Pictures::loadPicture(encoded(picture, "JPEG"), limit);
    QVERIFY2(baseline.ok(), qPrintable(baseline.error));
    QCOMPARE(baseline.picture.size(), QSize(512, 256));

    const Pictures::PictureLoad progressive = Pictures::loadPicture(encoded(picture, "JPEG", true), limit);
    QVERIFY(!progressive.ok());
    const QRegularExpressionMatch figure =
        QRegularExpression(QStringLiteral("loading it would take (\\d+) MB, more than the 4 MB")).match(progressive.error);
    QVERIFY2(figure.hasMatch(), qPrintable(progressive.error));
    QVERIFY2(figure.captured(1).toInt() >= 7, qPrintable(progressive.error));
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

// Pictures read together on several threads are the pictures, and the
// refusals, that each load gives alone, in the order of their paths; the
// limit holds for each, and a JPEG too large for it is decoded smaller.
void TestPictureLoad::severalAtOnceAsEachAlone()
{
    QImage seeThrough(40, 30, QImage::Format_ARGB32);
    for (int y = 0; y < seeThrough.height(); ++y) {
        for (int x = 0; x < seeThrough.width(); ++x)
            seeThrough.setPixel(x, y, qRgba(x * 6, y * 8, 77, (x + y) % 4 * 80));
    }
    const QList<std::pair<QString, QByteArray>> files = {
        {QStringLiteral("map.jpg"), encoded(checkedPicture(2048, 1024), "JPEG")},
        {QStringLiteral("lights.png"), pngBytes(seeThrough)},
        {QStringLiteral("cut.png"), pngBytes(seeThrough).left(60)},
        {QStringLiteral("small.jpg"), encoded(checkedPicture(300, 200), "JPEG")},
    };
    QStringList paths;
    for (const auto &[name, bytes] : files) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        paths << file.fileName();
    }
    paths.insert(2, dir.filePath(QStringLiteral("nothing here.png")));
    Pictures::PictureLimit limit;
    limit.bytes = 4 * 1024 * 1024;
    limit.use = Pictures::PictureUse::WholePremultiplied;
    limit.shrinkAbove = 1024 * 1024;
    limit.smallestSize = QSize(500, 250);

    const std::vector<Pictures::PictureLoad> loads = Pictures::loadPictures(paths, limit);
    QCOMPARE(loads.size(), std::size_t(paths.size()));
    QCOMPARE(loads[0].picture.size(), QSize(512, 256));
    QVERIFY2(loads[2].error.contains(QLatin1String("no such file")), qPrintable(loads[2].error));
    for (qsizetype index = 0; index < paths.size(); ++index) {
        const Pictures::PictureLoad alone = Pictures::loadPicture(paths[index], limit);
        QCOMPARE(loads[std::size_t(index)].ok(), alone.ok());
        QCOMPARE(loads[std::size_t(index)].error, alone.error);
        QVERIFY(loads[std::size_t(index)].picture == alone.picture);
    }
    QVERIFY(loads[1].ok() && loads[4].ok() && !loads[3].ok());
}

QTEST_MAIN(TestPictureLoad)
#include "tst_pictureload.moc"
