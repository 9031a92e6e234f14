// A public corpus of good, questionable and bad bitmaps: the good ones all
// load, the bad ones are refused or load, and none crashes, hangs or shows
// memory the decoder never wrote.
#include "bmpsuite.h"
#include "pictures/reading.h"
#include "pictures/texture.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TestBmpSuite : public QObject
{
    Q_OBJECT

private slots:
    void corpus_data();
    void corpus();
};

void TestBmpSuite::corpus_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("mustLoad");
    const QList<BmpSuite::Bitmap> suite = BmpSuite::bitmaps();
    if (QTest::currentTestFailed())
        return;
    for (const BmpSuite::Bitmap &bitmap : suite)
        QTest::newRow(qPrintable(bitmap.row)) << bitmap.path << (bitmap.folder == QLatin1String("g"));
    QVERIFY2(suite.size() > 60, qPrintable(QStringLiteral("only %1 bitmaps in the suite").arg(suite.size())));
}

void TestBmpSuite::corpus()
{
    QFETCH(QString, path);
    QFETCH(bool, mustLoad);
    const Pictures::PictureLoad load = Pictures::loadPicture(path);
    if (mustLoad)
        QVERIFY2(load.ok(), qPrintable(load.error));
    if (!load.ok()) {
        QVERIFY(!load.error.isEmpty());
        return;
    }

    // What loads is the same each time: no pixel comes from stale memory
    const Pixels::Raster texture = Pictures::composeTexture(load.picture, 0x00404000);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QImage before(256, 256, QImage::Format_ARGB32);
        const Pictures::PictureLoad again = Pictures::loadPicture(path);
        QVERIFY(again.ok());
        QVERIFY(Pictures::composeTexture(again.picture, 0x00404000) == texture);
    }
}

QTEST_MAIN(TestBmpSuite)
#include "tst_bmpsuite.moc"
