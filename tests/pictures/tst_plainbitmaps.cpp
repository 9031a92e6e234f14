// Uncompressed bitmaps with a Windows information header are read without
// Qt's image reader; what they give must be what Qt's reader gives for the
// same bytes: the same format, size, colour table, resolution and every
// pixel, or a refusal where Qt refuses. Over the BMP Suite, a table of the
// header's corners, and seeded random bitmaps.
#include "bmpsuite.h"
#include "pictures/reading.h"
#include "support/qtbitmaps.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cstring>
#include <random>

namespace {

using QtBitmaps::qtPicture;
using QtBitmaps::uncompressedWindowsBitmap;

// How two pictures differ, or an empty string: the alpha byte of an RGB32
// pixel and indices beyond a colour table count too, which QImage's own
// comparison leaves out.
QString difference(const QImage &got, const QImage &want)
{
    // The checks run from cheapest to dearest, and format comes first: the pixel loop below reads
    // depth, width and height from got alone, which holds for want only once format and size have
    // matched.
    if (got.format() != want.format())
        return QStringLiteral("format %1, Qt's %2").arg(got.format()).arg(want.format());
    if (got.size() != want.size())
        return QStringLiteral("size %1 x %2").arg(got.width()).arg(got.height());
    if (got.colorTable() != want.colorTable())
        return QStringLiteral("colour table of %1 entries, Qt's %2").arg(got.colorCount()).arg(want.colorCount());
    if (got.dotsPerMeterX() != want.dotsPerMeterX() || got.dotsPerMeterY() != want.dotsPerMeterY())
        return QStringLiteral("resolution %1 x %2").arg(got.dotsPerMeterX()).arg(got.dotsPerMeterY());
    for (int y = 0; y < got.height(); ++y) {
        // One bit a pixel: the whole bytes at once, then pixel by pixel
        int x = 0;
        if (got.depth() == 1) {
            // For width 33, x becomes 32: memcmp covers the four whole bytes (pixels 0 to 31),
            // then pixel 32 is checked on its own, so padding bits past the width in the last byte
            // never count.
            x = got.width() / 8 * 8;
            if (std::memcmp(got.constScanLine(y), want.constScanLine(y), std::size_t(x / 8)) != 0)
                return QStringLiteral("a pixel of row %1").arg(y);
        }
        for (; x < got.width(); ++x) {
            // At 32 bits the whole QRgb word is compared, alpha byte included; at other depths the
            // colour-table index is compared, so an index past the table's end still counts.
            const bool same = got.depth() == 32
                ? reinterpret_cast<const QRgb *>(got.constScanLine(y))[x]
                    == reinterpret_cast<const QRgb *>(want.constScanLine(y))[x]
                : got.pixelIndex(x, y) == want.pixelIndex(x, y);
            if (!same)
                return QStringLiteral("pixel (%1, %2)").arg(x).arg(y);
        }
    }
    return QString();
}

// Loads the bytes as the program does and compares with Qt's reader; an
// empty string when they agree.
QString checkAgainstQt(const QByteArray &bytes)
{
    // Both readers get the same bytes. A difference is reported only after both have run.
    const Pictures::PictureLoad load = Pictures::loadPicture(bytes);
    const QImage expected = qtPicture(bytes);
    // When Qt's reader refuses, agreement means the program refuses too; the refusal's wording is
    // not compared.
    if (expected.isNull())
        return load.ok() ? QStringLiteral("loaded where Qt's reader refuses") : QString();
    // The program refuses a bitmap cut short, which Qt's reader loads
    if (!load.ok() && !load.error.contains(QLatin1String("cut short")))
        return QStringLiteral("refused (%1) where Qt's reader loads").arg(load.error);
    // A cut-short refusal that got past the check above counts as agreement, with no picture to
    // compare.
    if (!load.ok())
        return QString();
    return difference(load.picture, expected);
}

// A bitmap built field by field, with pseudo-random pixel data.
struct Synthetic {
    int headerSize = 40;     // 40, 108 or 124
    int bitCount = 24;
    int width = 5;
    int height = 3;          // negative: top-down
    quint32 coloursUsed = 0; // the header's field
    int gap = 0;             // bytes between the colour table and the pixels
    qint32 dotsX = 2835;
    qint32 dotsY = 2835;
    quint32 masks[3] = {0, 0, 0};
    quint32 alphaMask = 0;
    int planes = 1;
    unsigned seed = 1;
    QList<QRgb> colours = {}; // the colour table; random when empty
};

void putLittle(QByteArray &bytes, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

QByteArray synthesized(const Synthetic &s)
{
    std::mt19937 random(s.seed);
    // Each row is padded to a multiple of four bytes: 24 bits at width 5 is 15 bytes, and (120 +
    // 31) / 32 * 4 gives 16.
    const qint64 stride = (qint64(s.width) * s.bitCount + 31) / 32 * 4;
    // A negative height only flips the row order, so the count of rows is its absolute value.
    const qint64 rows = std::abs(qint64(s.height));
    // At 8 bits or fewer with coloursUsed 0, the table is full (4 bits gives 16 entries).
    // Otherwise it holds coloursUsed entries, capped at 300, so 24 bits with 0 gives no table.
    const int tableEntries = s.bitCount <= 8 && s.coloursUsed == 0 ? 1 << s.bitCount : int(std::min<quint32>(s.coloursUsed, 300));

    QByteArray info;
    putLittle(info, quint32(s.headerSize), 4);
    putLittle(info, quint32(s.width), 4);
    putLittle(info, quint32(s.height), 4);
    putLittle(info, quint32(s.planes), 2);
    putLittle(info, quint32(s.bitCount), 2);
    // Compression 0 marks the bitmap uncompressed.
    putLittle(info, 0, 4);
    putLittle(info, quint32(stride * rows), 4);
    putLittle(info, quint32(s.dotsX), 4);
    putLittle(info, quint32(s.dotsY), 4);
    putLittle(info, s.coloursUsed, 4);
    putLittle(info, 0, 4);
    // Only the 108- and 124-byte headers carry the three colour masks and the alpha mask; the zero
    // fill below pads any header to its size.
    if (s.headerSize >= 108) {
        for (const quint32 mask : s.masks)
            putLittle(info, mask, 4);
        putLittle(info, s.alphaMask, 4);
    }
    info.append(QByteArray(s.headerSize - info.size(), '\0'));

    QByteArray table;
    for (int i = 0; i < tableEntries; ++i) {
        // Given colours come first, and the rest are drawn from the generator before any pixel
        // byte, so one seed always rebuilds the same bitmap.
        const QRgb colour = i < s.colours.size() ? s.colours[i] : QRgb(random());
        // Each entry is blue, green, red and a zero byte, four bytes in all.
        table.append(char(qBlue(colour))).append(char(qGreen(colour))).append(char(qRed(colour))).append('\0');
    }
    QByteArray pixels(stride * rows, Qt::Uninitialized);
    for (char &byte : pixels)
        byte = char(random() >> 24);

    // The file header is 14 bytes, so the defaults (40-byte header, 24 bits, no table, no gap) put
    // the pixels at offset 54.
    const quint32 offset = quint32(14 + info.size() + table.size() + s.gap);
    QByteArray bytes("BM");
    putLittle(bytes, offset + quint32(pixels.size()), 4);
    putLittle(bytes, 0, 4);
    putLittle(bytes, offset, 4);
    // The gap is filled with 0x5A, not zeros, so a reader that takes pixels from the wrong offset
    // gets visibly wrong values.
    return bytes + info + table + QByteArray(s.gap, '\x5A') + pixels;
}

} // namespace

// Registering the type lets Synthetic be a QTest data column.
Q_DECLARE_METATYPE(Synthetic)

class TestPlainBitmaps : public QObject
{
    Q_OBJECT

private slots:
    void suiteMatchesQt_data();
    void suiteMatchesQt();
    void cornersMatchQt_data();
    void cornersMatchQt();
    void randomBitmapsMatchQt();
};

void TestPlainBitmaps::suiteMatchesQt_data()
{
    QTest::addColumn<QString>("path");
    const QList<BmpSuite::Bitmap> suite = BmpSuite::bitmaps();
    // BmpSuite::bitmaps can fail the test itself; no rows are added then.
    if (QTest::currentTestFailed())
        return;
    int files = 0;
    for (const BmpSuite::Bitmap &bitmap : suite) {
        QFile file(bitmap.path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Only files that pass the uncompressed-Windows-bitmap check become rows.
        if (!uncompressedWindowsBitmap(file.readAll()))
            continue;
        QTest::newRow(qPrintable(bitmap.row)) << bitmap.path;
        ++files;
    }
    // Fewer than 31 matching files fails the data function, so the suite cannot pass silently with
    // almost no rows.
    QVERIFY2(files > 30, qPrintable(QStringLiteral("only %1 uncompressed bitmaps in the suite").arg(files)));
}

void TestPlainBitmaps::suiteMatchesQt()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString problem = checkAgainstQt(file.readAll());
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestPlainBitmaps::cornersMatchQt_data()
{
    QTest::addColumn<Synthetic>("bitmap");
    // These loops give 5 × 3 × 2 = 30 rows. Width 7 leaves the 1- and 4-bit rows short of a whole
    // byte.
    for (const int bits : {1, 4, 8, 24, 32}) {
        for (const int header : {40, 108, 124}) {
            for (const int height : {3, -3}) {
                Synthetic s;
                s.bitCount = bits;
                s.headerSize = header;
                s.height = height;
                s.width = 7;
                QTest::addRow("%d bits, %d-byte header, %s", bits, header, height < 0 ? "top-down" : "bottom-up") << s;
            }
        }
    }
    // Designated initialisers leave every field not named at its default.
    const auto row = [](const char *name, Synthetic s) { QTest::newRow(name) << s; };
    row("1 bit, 33 wide", {.bitCount = 1, .width = 33});
    row("1 bit, one colour", {.bitCount = 1, .coloursUsed = 1});
    row("1 bit, three colours", {.bitCount = 1, .coloursUsed = 3});
    row("1 bit, black then white", {.bitCount = 1, .colours = {qRgb(0, 0, 0), qRgb(255, 255, 255)}});
    row("1 bit, white then black", {.bitCount = 1, .colours = {qRgb(255, 255, 255), qRgb(0, 0, 0)}});
    row("1 bit, the same grey twice", {.bitCount = 1, .colours = {qRgb(9, 9, 9), qRgb(9, 9, 9)}});
    row("4 bits, one wide", {.bitCount = 4, .width = 1});
    row("4 bits, twenty colours", {.bitCount = 4, .coloursUsed = 20});
    row("8 bits, 256 colours", {.bitCount = 8, .coloursUsed = 256});
    // 257 colours is one more than 8 bits can index.
    row("8 bits, 257 colours", {.bitCount = 8, .coloursUsed = 257});
    row("8 bits, two colours, indices beyond", {.bitCount = 8, .coloursUsed = 2});
    row("8 bits, gap before the pixels", {.bitCount = 8, .gap = 9});
    row("24 bits, a colour table", {.bitCount = 24, .coloursUsed = 16});
    row("24 bits, a colour table of 300", {.bitCount = 24, .coloursUsed = 300});
    row("24 bits, gap before the pixels", {.bitCount = 24, .gap = 3});
    row("24 bits, one pixel", {.bitCount = 24, .width = 1, .height = 1});
    row("32 bits, masks swapped", {.headerSize = 124, .bitCount = 32, .masks = {0xFF, 0xFF00, 0xFF0000}});
    row("32 bits, an alpha mask", {.headerSize = 124, .bitCount = 32, .alphaMask = 0xFF000000});
    row("32 bits, an alpha mask, version 4", {.headerSize = 108, .bitCount = 32, .alphaMask = 0xFF000000});
    row("24 bits, an alpha mask", {.headerSize = 124, .bitCount = 24, .alphaMask = 0xFF000000});
    row("8 bits, an alpha mask", {.headerSize = 124, .bitCount = 8, .alphaMask = 0xFF000000});
    row("resolution negative and zero", {.dotsX = -5, .dotsY = 0});
    row("resolution large", {.dotsX = 30000000, .dotsY = 7});
    row("two planes", {.planes = 2});
    row("no planes", {.planes = 0});
    // At 8 bits a row here takes 20000 bytes.
    row("wider than 16384", {.bitCount = 8, .width = 20000, .height = 2});
    // Qt's reader takes at most 16384 x 16384 pixels, in any shape
    row("at the reader's size limit", {.bitCount = 1, .width = 16384, .height = 16384});
    row("one row past the reader's size limit", {.bitCount = 1, .width = 16384, .height = 16385});
}

void TestPlainBitmaps::cornersMatchQt()
{
    QFETCH(Synthetic, bitmap);
    const QString problem = checkAgainstQt(synthesized(bitmap));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestPlainBitmaps::randomBitmapsMatchQt()
{
    // The seed differs on each run and is printed in any failure message, so a failing run can be
    // replayed.
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    const auto pick = [&random](std::initializer_list<int> values) {
        return *(values.begin() + random() % values.size());
    };
    for (int i = 0; i < 2000; ++i) {
        Synthetic s;
        s.headerSize = pick({40, 108, 124});
        s.bitCount = pick({1, 4, 8, 24, 32});
        s.width = 1 + int(random() % 40);
        // The height is 1 to 12, and the sign picks bottom-up or top-down.
        s.height = (1 + int(random() % 12)) * pick({1, -1});
        // (More than two colours for one bit is a corner of its own above:
        // Qt warns of every colour past the second)
        s.coloursUsed = quint32(pick({0, 0, 0, 1, 2, 3, 15, 16, 17, 200, 256, 257}));
        // Capped at two, so a 1-bit bitmap here never has more colours than its two indices.
        if (s.bitCount == 1)
            s.coloursUsed = std::min(s.coloursUsed, 2u);
        s.gap = pick({0, 0, 1, 4, 17});
        // Resolutions fall in -100 to 7899, so negative and zero values also occur.
        s.dotsX = qint32(random() % 8000) - 100;
        s.dotsY = qint32(random() % 8000) - 100;
        s.masks[0] = pick({0, 0xFF0000, 0xFF});
        s.alphaMask = quint32(pick({0, 0, 0, int(0xFF000000)}));
        // Each bitmap's pixel seed comes from the outer generator, so the one printed seed fixes
        // all 2000 bitmaps.
        s.seed = unsigned(random());
        const QString problem = checkAgainstQt(synthesized(s));
        QVERIFY2(problem.isEmpty(),
                 qPrintable(QStringLiteral("seed %1, bitmap %2 (%3 bits, %4 x %5, header %6, %7 colours): %8")
                                .arg(seed).arg(i).arg(s.bitCount).arg(s.width).arg(s.height)
                                .arg(s.headerSize).arg(s.coloursUsed).arg(problem)));
    }
}

QTEST_APPLESS_MAIN(TestPlainBitmaps)
#include "tst_plainbitmaps.moc"
