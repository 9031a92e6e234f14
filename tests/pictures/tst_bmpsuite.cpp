// A public corpus of good, questionable and bad bitmaps: the good ones all
// load, the bad ones are refused or load, and none crashes, hangs or shows
// memory the decoder never wrote.
#include "pictures/reading.h"
#include "pictures/texture.h"

#include <QDir>
#include <QFile>
#include <QtTest>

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
    // The corpus is part of the tree: without it this test fails rather than
    // passing on nothing
    const QDir suite(QStringLiteral(BMPSUITE_DIR));
    QVERIFY2(suite.exists(QStringLiteral("README.md")),
             qPrintable(QStringLiteral("the bitmap corpus is missing from %1").arg(suite.path())));
    int files = 0;
    for (const QString &folder : {QStringLiteral("g"), QStringLiteral("q"), QStringLiteral("b")}) {
        const QDir dir(suite.filePath(folder));
        for (const QString &name : dir.entryList({QStringLiteral("*.bmp")}, QDir::Files, QDir::Name)) {
            QTest::newRow(qPrintable(folder + QLatin1Char('/') + name)) << dir.filePath(name) << (folder == QLatin1String("g"));
            ++files;
        }
    }
    QVERIFY2(files > 60, qPrintable(QStringLiteral("only %1 bitmaps in %2").arg(files).arg(suite.path())));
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
