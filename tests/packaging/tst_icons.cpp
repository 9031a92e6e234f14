// The icon files installed into the hicolor theme and the one compiled into
// the program: a textured sphere on a transparent background, at the size
// its folder names.

#include <QTest>

#include <QColor>
#include <QImage>

namespace {

QString iconPath(int size)
{
    return QStringLiteral(GLOMERON_ICONS_DIR "/%1x%1/glomeron.png").arg(size);
}

} // namespace

class TestIcons : public QObject
{
    Q_OBJECT

private slots:
    void sphereOnTransparentBackground_data();
    void sphereOnTransparentBackground();
    void resourceIsTheLargeIcon();
};

void TestIcons::sphereOnTransparentBackground_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("size");
    QTest::newRow("resource") << QStringLiteral(":/icons/glomeron.png") << 256;
    for (int size : {16, 22, 32, 48, 128, 256})
        QTest::newRow(qPrintable(QStringLiteral("%1 px").arg(size))) << iconPath(size) << size;
}

void TestIcons::sphereOnTransparentBackground()
{
    QFETCH(QString, file);
    QFETCH(int, size);
    const QImage icon(file);
    QVERIFY2(!icon.isNull(), qPrintable(file));
    QCOMPARE(icon.size(), QSize(size, size));
    QVERIFY(icon.hasAlphaChannel());

    // Outside the disc every pixel is fully transparent.
    const int last = size - 1;
    for (const QPoint corner : {QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last),
                                QPoint(size / 16, size / 16)}) {
        QCOMPARE(icon.pixelColor(corner).alpha(), 0);
    }

    // Inside it is opaque, lit and in colour, not a grey or black disc.
    int opaque = 0;
    int coloured = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QColor c = icon.pixelColor(x, y);
            if (c.alpha() != 255)
                continue;
            ++opaque;
            if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 40)
                ++coloured;
        }
    }
    // Only the rim, at most a pixel and a half wide at every size, is partly
    // transparent
    const double radius = size / 2.0;
    const int discArea = int(3.14159 * radius * radius);
    const int innerArea = int(3.14159 * (radius - 1.5) * (radius - 1.5));
    QVERIFY2(opaque > innerArea && opaque <= discArea,
             qPrintable(QStringLiteral("%1 opaque pixels, disc area %2").arg(opaque).arg(discArea)));
    QVERIFY2(coloured > opaque / 3, qPrintable(QStringLiteral("%1 coloured of %2").arg(coloured).arg(opaque)));
    QCOMPARE(icon.pixelColor(size / 2, size / 2).alpha(), 255);
}

// The window shows the same picture as the 256 px theme icon.
void TestIcons::resourceIsTheLargeIcon()
{
    const QImage compiledIn(QStringLiteral(":/icons/glomeron.png"));
    const QImage installed(iconPath(256));
    QVERIFY(!compiledIn.isNull());
    QCOMPARE(compiledIn.convertToFormat(QImage::Format_ARGB32),
             installed.convertToFormat(QImage::Format_ARGB32));
}

QTEST_GUILESS_MAIN(TestIcons)
#include "tst_icons.moc"
