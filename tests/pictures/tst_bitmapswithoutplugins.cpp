// Reading the plain bitmaps and writing the bitmap never go near Qt's image
// plugins: Qt's reader and writer scan the plugin folder and load every
// plugin in it (JPEG, GIF, ICO, ...) the first time they look for a format,
// whatever the format. Qt's plugin loader says what it does in its debug
// messages; a PNG, which Qt writes, shows that they are heard. Without an
// application object, as glomeron-render runs.
#include "bitmapfiles.h"

#include "pictures/encoding.h"
#include "pictures/reading.h"

#include <QLoggingCategory>
#include <QTest>

using namespace BitmapFiles;

namespace {

QStringList pluginMessages;

void collect(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (QByteArray(context.category).startsWith("qt.core.plugin"))
        pluginMessages << message;
}

QString imageFormatMessages()
{
    return pluginMessages.filter(QStringLiteral("imageformats")).join(QLatin1Char('\n'));
}

} // namespace

class TestBitmapsWithoutPlugins : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void bitmapsNeedNoImagePlugin();
};

void TestBitmapsWithoutPlugins::initTestCase()
{
    qInstallMessageHandler(collect);
    QLoggingCategory::setFilterRules(QStringLiteral("qt.core.plugin.*.debug=true"));
}

void TestBitmapsWithoutPlugins::bitmapsNeedNoImagePlugin()
{
    // Every depth of an uncompressed bitmap, both ways up
    const QList<QByteArray> bitmaps = {
        bitmapFile({}, uncompressedRows(24, false)),
        bitmapFile({.height = -Height}, uncompressedRows(24, true)),
        bitmapFile({.bitCount = 32}, uncompressedRows(32, false)),
        bitmapFile({.bitCount = 8, .paletteSize = 8}, uncompressedRows(8, false)),
        bitmapFile({.bitCount = 4, .paletteSize = 16}, uncompressedRows(4, false)),
        bitmapFile({.bitCount = 1, .paletteSize = 2}, uncompressedRows(1, false)),
    };
    for (const QByteArray &bytes : bitmaps) {
        const Pictures::PictureLoad load = Pictures::loadPicture(bytes);
        QVERIFY2(load.ok(), qPrintable(load.error));
    }
    QVERIFY(!Pictures::encodeImage(Pixels::Raster(0x00123456), Pictures::ImageFormat::Bitmap).isEmpty());
    QVERIFY2(imageFormatMessages().isEmpty(), qPrintable(imageFormatMessages()));

    // Qt's writer looks for the plugins, and the messages say so
    QVERIFY(!Pictures::encodeImage(Pixels::Raster(0x00123456), Pictures::ImageFormat::Png).isEmpty());
    QVERIFY(!imageFormatMessages().isEmpty());
}

QTEST_APPLESS_MAIN(TestBitmapsWithoutPlugins)
#include "tst_bitmapswithoutplugins.moc"
