// Encoding the image as a file: the bitmap's exact header, 3780 pixels per
// metre in every format, PNG's alpha channel and text chunks, JPEG's
// quality. Runs without an application object, as glomeron-render does:
// that is where Qt's own resolution would differ from the window's.
#include "pictures/encoding.h"
#include "pictures/reading.h"
#include "pictures/texture.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <random>

Q_DECLARE_METATYPE(Pictures::ImageFormat)
Q_DECLARE_METATYPE(Pixels::Raster)

namespace {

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

// A smooth image, which JPEG keeps close.
Pixels::Raster gradientRaster()
{
    Pixels::Raster raster;
    for (int y = 0; y < Pixels::ImageSize; ++y) {
        for (int x = 0; x < Pixels::ImageSize; ++x)
            raster.setPixel(x, y, x | y << 8 | ((x + y) / 2) << 16);
    }
    return raster;
}

// The data of each PNG chunk of this type, in file order.
QList<QByteArray> pngChunks(const QByteArray &png, const QByteArray &type)
{
    QList<QByteArray> chunks;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const auto length = qsizetype(qFromBigEndian<quint32>(png.constData() + at));
        if (png.mid(at + 4, 4) == type)
            chunks << png.mid(at + 8, length);
        at += length + 12;
    }
    return chunks;
}

QImage decoded(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    return reader.read();
}

} // namespace

class TestEncoding : public QObject
{
    Q_OBJECT

private slots:
    void bitmapBytes();
    void bitmapIsQtWritersBitmap_data();
    void bitmapIsQtWritersBitmap();
    void pixelsPerMetre_data();
    void pixelsPerMetre();
    void alphaChannel();
    void alphaOnlyInPng_data();
    void alphaOnlyInPng();
    void textChunks();
    void jpegQuality();
};

void TestEncoding::bitmapBytes()
{
    // The window's bitmap: a 14-byte file header and a 40-byte information
    // header (24 bits, uncompressed, bottom-up, 3780 pixels per metre), then
    // the rows bottom first, blue, green, red, no padding at 768 bytes a row
    const Pixels::Raster raster = randomRaster(5);
    const QByteArray bytes = Pictures::encodeImage(raster, Pictures::ImageFormat::Bitmap);
    const QByteArray header = QByteArray::fromHex("424d360003000000000036000000280000000001000000010000010018000000"
                                                  "000000000300c40e0000c40e00000000000000000000");
    QCOMPARE(bytes.left(54).toHex(), header.toHex());
    QCOMPARE(bytes.size(), 54 + 256 * 256 * 3);
    for (int y = 0; y < 256; y += 51) {
        for (int x = 0; x < 256; x += 37) {
            const std::int32_t color = raster.pixel(x, 255 - y);
            const qsizetype at = 54 + (y * 256 + x) * 3;
            QCOMPARE(quint8(bytes[at]), quint8(color >> 16));
            QCOMPARE(quint8(bytes[at + 1]), quint8(color >> 8));
            QCOMPARE(quint8(bytes[at + 2]), quint8(color));
        }
    }
}

void TestEncoding::bitmapIsQtWritersBitmap_data()
{
    QTest::addColumn<Pixels::Raster>("raster");
    QTest::newRow("random 1") << randomRaster(1);
    QTest::newRow("random 2") << randomRaster(2);
    QTest::newRow("gradient") << gradientRaster();
    QTest::newRow("black") << Pixels::Raster(0);
    QTest::newRow("white") << Pixels::Raster(0x00FFFFFF);
    QTest::newRow("one channel each") << Pixels::Raster(0x00800140);
}

void TestEncoding::bitmapIsQtWritersBitmap()
{
    // The bitmap is written without Qt's writer, byte for byte as Qt's
    // writer writes the same pixels at the same resolution
    QFETCH(Pixels::Raster, raster);
    QImage picture = Pictures::imageFromRaster(raster);
    picture.setDotsPerMeterX(Pictures::PixelsPerMetre);
    picture.setDotsPerMeterY(Pictures::PixelsPerMetre);
    QByteArray expected;
    QBuffer buffer(&expected);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(QImageWriter(&buffer, "BMP").write(picture));

    const QByteArray bytes = Pictures::encodeImage(raster, Pictures::ImageFormat::Bitmap);
    QCOMPARE(bytes.size(), expected.size());
    QVERIFY2(bytes == expected,
             qPrintable(QStringLiteral("first difference at byte %1")
                            .arg(std::mismatch(bytes.begin(), bytes.end(), expected.begin()).first - bytes.begin())));
}

void TestEncoding::pixelsPerMetre_data()
{
    QTest::addColumn<Pictures::ImageFormat>("format");
    QTest::newRow("bitmap") << Pictures::ImageFormat::Bitmap;
    QTest::newRow("PNG") << Pictures::ImageFormat::Png;
    QTest::newRow("JPEG") << Pictures::ImageFormat::Jpeg;
}

void TestEncoding::pixelsPerMetre()
{
    QFETCH(Pictures::ImageFormat, format);
    const QByteArray bytes = Pictures::encodeImage(gradientRaster(), format);
    switch (format) {
    case Pictures::ImageFormat::Bitmap:
        QCOMPARE(qFromLittleEndian<qint32>(bytes.constData() + 38), 3780);
        QCOMPARE(qFromLittleEndian<qint32>(bytes.constData() + 42), 3780);
        break;
    case Pictures::ImageFormat::Png: {
        // pHYs: pixels per unit across and down, unit 1 = the metre
        const QList<QByteArray> phys = pngChunks(bytes, "pHYs");
        QCOMPARE(phys.size(), 1);
        QCOMPARE(qFromBigEndian<quint32>(phys[0].constData()), 3780u);
        QCOMPARE(qFromBigEndian<quint32>(phys[0].constData() + 4), 3780u);
        QCOMPARE(int(phys[0][8]), 1);
        break;
    }
    case Pictures::ImageFormat::Jpeg:
        // JFIF: density unit 1 = dots per inch, 96 across and down
        QVERIFY(bytes.mid(6, 5) == QByteArray("JFIF\0", 5));
        QCOMPARE(int(bytes[13]), 1);
        QCOMPARE(qFromBigEndian<quint16>(bytes.constData() + 14), quint16(96));
        QCOMPARE(qFromBigEndian<quint16>(bytes.constData() + 16), quint16(96));
        break;
    }
}

void TestEncoding::alphaChannel()
{
    // Every opacity is kept, and every colour with it, in straight alpha
    const Pixels::Raster raster = randomRaster(7);
    Pictures::AlphaPlane alpha;
    std::mt19937 random(8);
    for (std::uint8_t &opacity : alpha)
        opacity = (random() & 1) ? 255 : 0;
    Pictures::Encoding encoding;
    encoding.format = Pictures::ImageFormat::Png;
    encoding.alpha = &alpha;
    const QImage image = decoded(Pictures::encodeImage(raster, encoding));
    QVERIFY(image.hasAlphaChannel());
    const QImage straight = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const QRgb pixel = straight.pixel(x, y);
            QCOMPARE(qAlpha(pixel), int(alpha[std::size_t(y * 256 + x)]));
            if (qAlpha(pixel) == 255)
                QCOMPARE(pixel, Pictures::rgbFromColorLong(raster.pixel(x, y)));
        }
    }
}

void TestEncoding::alphaOnlyInPng_data()
{
    QTest::addColumn<Pictures::ImageFormat>("format");
    QTest::addColumn<bool>("withAlpha");
    QTest::newRow("PNG without a plane") << Pictures::ImageFormat::Png << false;
    QTest::newRow("bitmap with a plane") << Pictures::ImageFormat::Bitmap << true;
}

void TestEncoding::alphaOnlyInPng()
{
    // A plane given to a bitmap is ignored: the same bytes as without it
    QFETCH(Pictures::ImageFormat, format);
    QFETCH(bool, withAlpha);
    const Pixels::Raster raster = randomRaster(9);
    Pictures::AlphaPlane transparent{};
    Pictures::Encoding encoding;
    encoding.format = format;
    encoding.alpha = withAlpha ? &transparent : nullptr;
    const QByteArray bytes = Pictures::encodeImage(raster, encoding);
    QCOMPARE(bytes, Pictures::encodeImage(raster, format));
    const QImage image = decoded(bytes);
    QVERIFY(!image.hasAlphaChannel());
    QVERIFY(Pictures::rasterFromImage(image) == raster);
}

void TestEncoding::textChunks()
{
    // Short Latin-1 texts, long ones (which Qt compresses) and texts beyond
    // Latin-1 (international chunks) all read back; other formats carry none
    const QList<std::pair<QString, QString>> texts{
        {QStringLiteral("Software"), QStringLiteral("glomeron-render 0.1.0")},
        {QStringLiteral("Glomeron-Options"),
         QStringLiteral("--world-map 'maps/Blue Marble.jpg' --view-longitude -120 --power 2.50 --transparent")},
        {QStringLiteral("Comment"), QStringLiteral("Erde \u00e9 \u5730\u7403")},
    };
    Pictures::Encoding encoding;
    encoding.format = Pictures::ImageFormat::Png;
    encoding.texts = texts;
    const QByteArray png = Pictures::encodeImage(gradientRaster(), encoding);
    QBuffer buffer;
    buffer.setData(png);
    QImageReader reader(&buffer);
    for (const auto &[keyword, text] : texts)
        QCOMPARE(reader.text(keyword), text);
    const qsizetype chunks = pngChunks(png, "tEXt").size() + pngChunks(png, "zTXt").size() + pngChunks(png, "iTXt").size();
    QCOMPARE(chunks, texts.size());
    QVERIFY(pngChunks(png, "tEXt").first().startsWith(QByteArray("Software\0glomeron-render 0.1.0", 30)));

    encoding.format = Pictures::ImageFormat::Bitmap;
    QCOMPARE(Pictures::encodeImage(gradientRaster(), encoding),
             Pictures::encodeImage(gradientRaster(), Pictures::ImageFormat::Bitmap));
}

void TestEncoding::jpegQuality()
{
    // libjpeg scales its tables by 200 - 2 * quality percent: at 95 the
    // first luminance step is (16 * 10 + 50) / 100 = 2, against 8 at Qt's
    // default of 75
    const QByteArray jpeg = Pictures::encodeImage(gradientRaster(), Pictures::ImageFormat::Jpeg);
    QVERIFY(jpeg.startsWith("\xff\xd8"));
    const qsizetype table = jpeg.indexOf("\xff\xdb");
    QVERIFY(table > 0);
    QCOMPARE(int(jpeg[table + 4]) & 0x0F, 0);
    QCOMPARE(int(jpeg[table + 5]), 2);

    // And the picture comes back close
    const Pixels::Raster back = Pictures::rasterFromImage(decoded(jpeg));
    const Pixels::Raster original = gradientRaster();
    int worst = 0;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            for (const int shift : {0, 8, 16})
                worst = std::max(worst, std::abs(((back.pixel(x, y) >> shift) & 0xFF) - ((original.pixel(x, y) >> shift) & 0xFF)));
        }
    }
    QVERIFY2(worst <= 8, qPrintable(QString::number(worst)));
}

QTEST_APPLESS_MAIN(TestEncoding)
#include "tst_encoding.moc"
