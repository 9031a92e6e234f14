// The BMP Suite kept in the tree: its bitmaps folder by folder, g (good),
// q (questionable) and b (bad), each folder's by name. The corpus is part of
// the tree, so a test over it fails rather than passing on nothing when it
// is missing.
#pragma once

#include <QDir>
#include <QList>
#include <QString>
#include <QTest>

namespace BmpSuite {

struct Bitmap {
    QString folder; // g, q or b
    QString path;
    QString row;    // folder/name, to name a test row
};

// Every bitmap of the suite; fails the calling test when the corpus is not
// there.
inline QList<Bitmap> bitmaps()
{
    const QDir suite(QStringLiteral(BMPSUITE_DIR));
    if (!suite.exists(QStringLiteral("README.md"))) {
        QTest::qFail(qPrintable(QStringLiteral("the bitmap corpus is missing from %1").arg(suite.path())), __FILE__,
                     __LINE__);
        return {};
    }
    QList<Bitmap> found;
    for (const QString &folder : {QStringLiteral("g"), QStringLiteral("q"), QStringLiteral("b")}) {
        const QDir dir(suite.filePath(folder));
        for (const QString &name : dir.entryList({QStringLiteral("*.bmp")}, QDir::Files, QDir::Name))
            found.append({folder, dir.filePath(name), folder + QLatin1Char('/') + name});
    }
    return found;
}

} // namespace BmpSuite
