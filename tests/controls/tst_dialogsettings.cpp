// The file dialog keeps nothing between runs: it neither starts from what
// Qt's QtProject.conf holds nor writes anything into the user's home.
#include "controls/filedialog.h"
#include "support/modaldriver.h"

#include <QDirIterator>
#include <QFileDialog>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>

namespace {

// A home of the test's own, made before the application reads any path.
QTemporaryDir *home = nullptr;

QString configFile()
{
    return home->filePath(QStringLiteral(".config/QtProject.conf"));
}

// Every file under the home with its contents.
std::map<QString, QByteArray> homeContents()
{
    std::map<QString, QByteArray> contents;
    QDirIterator files(home->path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        contents[path] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    }
    return contents;
}

} // namespace

class TestDialogSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void nothingFromAnEarlierRun_data();
    void nothingFromAnEarlierRun();
    void nothingWritten_data();
    void nothingWritten();

private:
    QTemporaryDir earlier;
    QTemporaryDir pictures;
};

void TestDialogSettings::initTestCase()
{
    QVERIFY(earlier.isValid());
    QVERIFY(pictures.isValid());
    Controls::FileDialog::setForceQtDialog(true);
}

void TestDialogSettings::init()
{
    // What an earlier run of a Qt program left, and nothing else: a folder,
    // a history and the list view (Qt's own start is the detail view)
    QVERIFY(QDir(home->path()).removeRecursively());
    QVERIFY(QDir().mkpath(QFileInfo(configFile()).absolutePath()));
    QFile config(configFile());
    QVERIFY(config.open(QIODevice::WriteOnly));
    const QByteArray url = QUrl::fromLocalFile(earlier.path()).toEncoded();
    config.write("[FileDialog]\nhistory=" + url + "\nlastVisited=" + url + "\nviewMode=List\nqtVersion=6.4.2\n");
}

void TestDialogSettings::nothingFromAnEarlierRun_data()
{
    QTest::addColumn<bool>("save");

    QTest::newRow("open") << false;
    QTest::newRow("save") << true;
}

void TestDialogSettings::nothingFromAnEarlierRun()
{
    QFETCH(bool, save);

    QStringList history;
    QString directory;
    QFileDialog::ViewMode viewMode = QFileDialog::List;
    ModalDriver driver;
    driver.onFileDialog([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        history = dialog->history();
        directory = dialog->directory().absolutePath();
        viewMode = dialog->viewMode();
        ModalDriver::cancel(modal);
    });
    Controls::FileDialog cdlg(nullptr);
    driver.start();
    QVERIFY(!(save ? cdlg.ShowSave() : cdlg.ShowOpen()));
    QVERIFY2(driver.finished(), qPrintable(driver.failure()));
    QVERIFY2(!history.contains(earlier.path()), qPrintable(history.join(QLatin1Char(' '))));
    QVERIFY(directory != QDir(earlier.path()).absolutePath());
    QCOMPARE(viewMode, QFileDialog::Detail);
}

void TestDialogSettings::nothingWritten_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("detailView");

    QTest::newRow("open") << false << false;
    QTest::newRow("save") << true << false;
    QTest::newRow("save, in the detail view") << true << true;
}

void TestDialogSettings::nothingWritten()
{
    QFETCH(bool, save);
    QFETCH(bool, detailView);

    const std::map<QString, QByteArray> before = homeContents();
    const QString chosen = QDir(pictures.path()).filePath(QStringLiteral("texture.bmp"));
    ModalDriver driver;
    driver.onFileDialog([&](QWidget *modal) {
        if (detailView)
            qobject_cast<QFileDialog *>(modal)->setViewMode(QFileDialog::Detail);
        ModalDriver::typeFileName(modal, chosen);
    });
    {
        Controls::FileDialog cdlg(nullptr);
        driver.start();
        QVERIFY(save ? cdlg.ShowSave() : cdlg.ShowOpen());
        QVERIFY2(driver.finished(), qPrintable(driver.failure()));
        QCOMPARE(cdlg.FileName, chosen);
    }
    QCoreApplication::processEvents();
    QVERIFY(homeContents() == before);
}

int main(int argc, char *argv[])
{
    // Qt settles the paths of its settings once, on first use: the test's
    // home is in place before the application starts
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    home = &folder;
    qputenv("HOME", QFile::encodeName(folder.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.filePath(QStringLiteral(".config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder.filePath(QStringLiteral(".local/share"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(folder.filePath(QStringLiteral(".cache"))));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    TestDialogSettings test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dialogsettings.moc"
