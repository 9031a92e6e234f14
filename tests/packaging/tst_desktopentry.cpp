// The desktop entry lets a file manager open a picture with Glomeron: it
// takes the file's path and offers itself for every picture type the
// texture loader reads, and for nothing it cannot read.
#include <QFile>
#include <QImageReader>
#include <QMimeDatabase>
#include <QMimeType>
#include <QTest>

namespace {

// The value of a key of the [Desktop Entry] group.
QString entryValue(const QString &key)
{
    QFile file(QStringLiteral(GLOMERON_DESKTOP_ENTRY));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("(unreadable)");
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    }
    return {};
}

QStringList mimeTypes()
{
    return entryValue(QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

} // namespace

class TestDesktopEntry : public QObject
{
    Q_OBJECT

private slots:
    void opensTheFileItIsGiven();
    void offersEveryPictureTypeTheLoaderReads_data();
    void offersEveryPictureTypeTheLoaderReads();
    void offersNothingTheLoaderCannotRead();
};

void TestDesktopEntry::opensTheFileItIsGiven()
{
    // One file at a time, as the program takes one picture
    QCOMPARE(entryValue(QStringLiteral("Exec")), QStringLiteral("glomeron %f"));
}

void TestDesktopEntry::offersEveryPictureTypeTheLoaderReads_data()
{
    QTest::addColumn<QString>("suffix");

    // The formats Qt's own libraries read, which the package always has
    for (const char *suffix : {"bmp", "cur", "gif", "ico", "jpg", "jpeg", "pbm", "pgm", "png", "ppm", "xbm", "xpm"})
        QTest::newRow(suffix) << QString::fromLatin1(suffix);
}

void TestDesktopEntry::offersEveryPictureTypeTheLoaderReads()
{
    QFETCH(QString, suffix);
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("picture.") + suffix,
                                                           QMimeDatabase::MatchExtension);
    QVERIFY2(!type.isDefault(), qPrintable(suffix));
    QVERIFY2(mimeTypes().contains(type.name()), qPrintable(type.name()));
}

void TestDesktopEntry::offersNothingTheLoaderCannotRead()
{
    const QStringList types = mimeTypes();
    QVERIFY(!types.isEmpty());
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    for (const QString &name : types) {
        const QMimeType type = QMimeDatabase().mimeTypeForName(name);
        QVERIFY2(type.isValid(), qPrintable(name));
        bool read = false;
        for (const QString &suffix : type.suffixes())
            read = read || readable.contains(suffix.toLatin1());
        QVERIFY2(read, qPrintable(QStringLiteral("%1 (%2)").arg(name, type.suffixes().join(QLatin1Char(' ')))));
    }
}

QTEST_GUILESS_MAIN(TestDesktopEntry)
#include "tst_desktopentry.moc"
