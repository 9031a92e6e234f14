// The files glomeron-render writes are never the picture it reads, nor one
// another, by whatever names they are given: a symbolic link, a hard link,
// a linked folder, a frame's name, standard output. Such a command line is
// a usage error that writes nothing; names of different files are written.
#include "renderprocess.h"
#include "support/filestate.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <map>

#include <unistd.h>

namespace {

using FileState::entries;

// Every entry of a folder, with the bytes of each regular file.
std::map<QString, QByteArray> snapshot(const QString &folder)
{
    std::map<QString, QByteArray> files;
    for (const QString &name : entries(folder)) {
        const QFileInfo info(QDir(folder).filePath(name));
        // QFileInfo::isFile follows symbolic links, so the link test comes first: a link is
        // recorded by its target text, not by the bytes it leads to. A retargeted link therefore
        // changes the snapshot, while a link's target file is compared under its own name.
        files[name] = info.isSymLink() ? "-> " + QFile::encodeName(info.symLinkTarget())
            : info.isFile()            ? readAll(info.filePath())
                                       : QByteArray("folder");
    }
    // Keyed by name, so comparing two snapshots catches an entry added, removed or changed. A
    // folder only records that it is there.
    return files;
}

} // namespace

// Each row runs glomeron-render inside a fresh temporary folder that holds the two pictures made
// in init(). The row first makes extra names with make(), then checks the exit code, the messages
// and which files changed.
class TestDistinctFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void sameFileIsRefused_data();
    void sameFileIsRefused();
    void differentFilesAreWritten_data();
    void differentFilesAreWritten();

private:
    // Makes the names of `made`: "a -> b" a symbolic link to b, "a => b" a
    // hard link of b, "a := b" a copy of b.
    bool make(const QStringList &made);
    // Joins a bare name to the current row's folder; names given with "./" or a subfolder are
    // joined the same way.
    QString path(const QString &name) const { return QDir(folder->path()).filePath(name); }
    // Replaced in each init(), so the previous QTemporaryDir is destroyed and its folder removed
    // before the next row starts.
    std::unique_ptr<QTemporaryDir> folder;
};

void TestDistinctFiles::initTestCase()
{
    // GLOMERON_RENDER is the path of the program under test; every row would fail without it, so
    // the whole case stops here.
    QVERIFY(QFileInfo(QStringLiteral(GLOMERON_RENDER)).isExecutable());
}

void TestDistinctFiles::init()
{
    // A world map and a texture to read
    folder = std::make_unique<QTemporaryDir>();
    // Without a valid folder, path() would point into an unknown place, so the row stops before
    // anything is saved.
    QVERIFY(folder->isValid());
    // The channels stay within 0..255: x * 4 reaches 252 and y * 8 reaches 248.
    QImage map(64, 32, QImage::Format_RGB32);
    for (int y = 0; y < map.height(); ++y) {
        for (int x = 0; x < map.width(); ++x)
            map.setPixel(x, y, qRgb(x * 4, y * 8, 90));
    }
    QVERIFY(map.save(path(QStringLiteral("map.png"))));
    // The same picture in another format gives two inputs that are different files with different
    // bytes.
    QVERIFY(map.save(path(QStringLiteral("texture.bmp"))));
}

bool TestDistinctFiles::make(const QStringList &made)
{
    // A spec splits on single blanks into exactly three parts, so names with blanks cannot be
    // made. The loop stops at the first bad spec or failed call, and names made before it stay in
    // place.
    for (const QString &spec : made) {
        const QStringList parts = spec.split(QLatin1Char(' '));
        if (parts.size() != 3)
            return false;
        const QByteArray name = QFile::encodeName(path(parts[0]));
        bool done = false;
        // The symbolic link's target is kept as written, not joined to the folder, so it resolves
        // from the link's own folder. For example, "maps -> ." makes maps/map.png reach map.png.
        // Hard links and copies take full paths because they are resolved from the test's working
        // directory.
        if (parts[1] == "->")
            done = ::symlink(QFile::encodeName(parts[2]).constData(), name.constData()) == 0;
        else if (parts[1] == "=>")
            done = ::link(QFile::encodeName(path(parts[2])).constData(), name.constData()) == 0;
        else if (parts[1] == ":=")
            done = QFile::copy(path(parts[2]), path(parts[0]));
        if (!done)
            return false;
    }
    return true;
}

void TestDistinctFiles::sameFileIsRefused_data()
{
    // The names made first, the arguments (run in the folder), and the
    // usage error. Standard output goes to `redirected` when one is given
    QTest::addColumn<QStringList>("made");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("redirected");
    QTest::addColumn<QString>("message");

    // Shared tails of the expected message: the program names the input that the refused name
    // would overwrite.
    const QString mapItself = QStringLiteral("names the world map 'map.png' itself, which it would replace; ");
    const QString textureItself = QStringLiteral("names the texture 'texture.bmp' itself, which it would replace; ");
    QTest::newRow("--save-texture, a symbolic link to the map")
        << QStringList{"l.png -> map.png"} << QStringList{"--world-map", "map.png", "--save-texture", "l.png", "o.bmp"}
        << "" << "--save-texture 'l.png' " + mapItself + "give the texture a name of its own";
    QTest::newRow("--save-texture, a hard link of the map")
        << QStringList{"h.png => map.png"} << QStringList{"--world-map", "map.png", "--save-texture", "h.png", "o.bmp"}
        << "" << "--save-texture 'h.png' " + mapItself + "give the texture a name of its own";
    // The link points at the folder itself, so maps/map.png is the map through an extra folder
    // step.
    QTest::newRow("--save-texture, the map through a linked folder")
        << QStringList{"maps -> ."} << QStringList{"--world-map", "map.png", "--save-texture", "maps/map.png", "o.bmp"}
        << "" << "--save-texture 'maps/map.png' " + mapItself + "give the texture a name of its own";
    QTest::newRow("OUTPUT, a symbolic link to the texture")
        << QStringList{"o.bmp -> texture.bmp"} << QStringList{"--texture", "texture.bmp", "o.bmp"}
        << "" << "OUTPUT 'o.bmp' " + textureItself + "give the image a name of its own";
    QTest::newRow("OUTPUT, a hard link of the map")
        << QStringList{"o.png => map.png"} << QStringList{"--world-map", "map.png", "o.png"}
        << "" << "OUTPUT 'o.png' " + mapItself + "give the image a name of its own";
    // No link at all: "./texture.bmp" differs from "texture.bmp" only as text.
    QTest::newRow("OUTPUT, the texture by another path")
        << QStringList{} << QStringList{"--texture", "texture.bmp", "./texture.bmp"}
        << "" << "OUTPUT './texture.bmp' " + textureItself + "give the image a name of its own";
    // With --frames 4 and f%d.bmp, frame 2 is named f2.bmp, which is already a link to the
    // texture.
    QTest::newRow("a frame, a symbolic link to the texture")
        << QStringList{"f2.bmp -> texture.bmp"} << QStringList{"--texture", "texture.bmp", "--frames", "4", "f%d.bmp"}
        << "" << "frame 2, 'f2.bmp', " + textureItself + "give each frame a name of its own";
    // With 9 frames and f%02d.png, frame 7 is named f07.png. The message gives the frame as 7, not
    // 07.
    QTest::newRow("a frame, a hard link of the map")
        << QStringList{"f07.png => map.png"}
        << QStringList{"--world-map", "map.png", "--frames", "9", "--vary", "view-longitude=0:80", "f%02d.png"}
        << "" << "frame 7, 'f07.png', " + mapItself + "give each frame a name of its own";
    // o.bmp is a dangling link to new.bmp, so both outputs would create the same file even though
    // neither exists yet.
    QTest::newRow("--save-texture and OUTPUT, a link to a name not there yet")
        << QStringList{"o.bmp -> new.bmp"} << QStringList{"--world-map", "map.png", "--save-texture", "new.bmp", "o.bmp"}
        << "" << "--save-texture 'new.bmp' names OUTPUT 'o.bmp' itself; give the texture a name of its own";
    // Standard output is redirected into t.bmp by the test, so OUTPUT '-' and --save-texture are
    // one file.
    QTest::newRow("--save-texture, the file standard output goes to")
        << QStringList{} << QStringList{"--world-map", "map.png", "--save-texture", "t.bmp", "-"}
        << "t.bmp" << "--save-texture 't.bmp' names OUTPUT '-' itself; give the texture a name of its own";
}

void TestDistinctFiles::sameFileIsRefused()
{
    QFETCH(QStringList, made);
    QFETCH(QStringList, arguments);
    QFETCH(QString, redirected);
    QFETCH(QString, message);
    QVERIFY(make(made));
    // The redirect target is made, empty, before the snapshot, so its presence is part of the
    // state that must not change.
    if (!redirected.isEmpty())
        QVERIFY(FileState::writeAll(path(redirected), QByteArray()));
    // Taken after make() and the redirect file, so only the run itself can make a difference.
    const std::map<QString, QByteArray> before = snapshot(folder->path());

    const RenderRun run = runRender(arguments, [&](QProcess &process) {
        process.setWorkingDirectory(folder->path());
        if (!redirected.isEmpty())
            process.setStandardOutputFile(path(redirected), QIODevice::Append);
    });
    // Exit code 2 is the usage error.
    QCOMPARE(run.exitCode, 2);
    // Only the first line is fixed; more text may follow it. The full error output is printed on
    // failure.
    QVERIFY2(run.err.startsWith(QStringLiteral("glomeron-render: %1\n").arg(message)), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    // Nothing was written, created, removed or relinked anywhere in the folder.
    QVERIFY(snapshot(folder->path()) == before);
}

void TestDistinctFiles::differentFilesAreWritten_data()
{
    QTest::addColumn<QStringList>("made");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("written"); // files that hold a 256 x 256 picture afterwards
    // The copy holds the map's bytes but is a separate file, so writing the texture over it is
    // allowed.
    QTest::newRow("a copy of the map is a file of its own")
        << QStringList{"c.png := map.png"} << QStringList{"--world-map", "map.png", "--save-texture", "c.png", "o.bmp"}
        << QStringList{"c.png", "o.bmp"};
    // Writing through the dangling link l.bmp creates its target, so the check is on other.bmp.
    QTest::newRow("a link to a name not there yet makes that file")
        << QStringList{"l.bmp -> other.bmp"} << QStringList{"--texture", "texture.bmp", "l.bmp"}
        << QStringList{"other.bmp"};
}

void TestDistinctFiles::differentFilesAreWritten()
{
    QFETCH(QStringList, made);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, written);
    QVERIFY(make(made));
    const QByteArray map = readAll(path(QStringLiteral("map.png")));
    // Read before the run so the originals can be checked byte for byte afterwards.
    const QByteArray texture = readAll(path(QStringLiteral("texture.bmp")));

    const RenderRun run = runRender(arguments, folder->path());
    // Compared first so that a failure shows the program's own message rather than only an exit
    // code.
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    for (const QString &name : written)
        QCOMPARE(QImage(path(name)).size(), QSize(256, 256));
    // The inputs are unchanged even when another name led to the same bytes, as with the copy.
    QCOMPARE(readAll(path(QStringLiteral("map.png"))), map);
    QCOMPARE(readAll(path(QStringLiteral("texture.bmp"))), texture);
}

// Runs without a GUI application object, since only QImage and QProcess are used.
QTEST_GUILESS_MAIN(TestDistinctFiles)
#include "tst_distinctfiles.moc"
