/*
 * Drives the application's file dialog and message box through their modal windows and checks what
 * they show and what they give back. Each test registers one action per expected modal with a
 * ModalDriver, starts it, then makes the blocking ShowOpen, ShowSave or MsgBox call; the driver
 * answers each window as it appears, and finished() afterwards confirms every action ran, with
 * failure() telling why not. Actions built by recordThen copy what the dialog showed into a
 * SeenDialog before answering, so the checks run after the call returns. The Qt-drawn file dialog
 * is forced once in initTestCase, since the actions look up its child widgets.
 */
#include "controls/filedialog.h"
#include "controls/messagebox.h"
#include "support/modaldriver.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using Controls::FileDialog;

namespace {

// The two ways a file dialog is shown; declared as a metatype further down so that data rows can
// carry it.
enum class Showing { Open, Save };

// Calls the matching show method and hands back its accepted result, so one test body covers both
// ways.
bool show(FileDialog &dialog, Showing showing)
{
    return showing == Showing::Open ? dialog.ShowOpen() : dialog.ShowSave();
}

// What a step saw of the file dialog it answered.
struct SeenDialog {
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QStringList nameFilters;
    // Absolute path of the folder the dialog opened in.
    QString directory;
    // Text in the name field as the dialog appeared, before the wrapped action types anything.
    QString typedName;
    // Both flags start true, the opposite of what the tests expect, so a dialog that went
    // unrecorded fails their checks instead of passing them.
    bool confirmsOverwrite = true;
    bool native = true;
};

// Wraps an action so it first copies the dialog's mode, filters, folder, typed name and options
// into seen, then runs the action; the returned action holds only the address, so seen must
// outlive the driver's run.
ModalDriver::Action recordThen(SeenDialog *seen, ModalDriver::Action action)
{
    return [seen, action](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        seen->mode = dialog->acceptMode();
        seen->nameFilters = dialog->nameFilters();
        seen->directory = dialog->directory().absolutePath();
        // Finds the name field by its object name, which the Qt-drawn dialog has.
        seen->typedName = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
        // Options are stored inverted: confirmsOverwrite is true unless DontConfirmOverwrite is
        // set, native is true unless DontUseNativeDialog is set.
        seen->confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        seen->native = !dialog->testOption(QFileDialog::DontUseNativeDialog);
        action(modal);
    };
}

// Writes one byte so the file exists; its checks fail the running test and return from this helper
// only.
void writeFile(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write("x"), 1);
}

} // namespace

Q_DECLARE_METATYPE(Showing)

class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void nameFilters_data();
    void nameFilters();
    void showingPassesTheChosenPath_data();
    void showingPassesTheChosenPath();
    void cancel_data();
    void cancel();
    void nextShowingStartsFromTheNameChosenLast_data();
    void nextShowingStartsFromTheNameChosenLast();
    void msgBoxAnswers_data();
    void msgBoxAnswers();
    void msgBoxRefusesUnknownFlags_data();
    void msgBoxRefusesUnknownFlags();

private:
    // Holds the files the path tests make; relative names typed into the dialog land here because
    // FileName starts in it.
    QTemporaryDir folder;
};

void TestDialogs::initTestCase()
{
    QVERIFY(folder.isValid());
    FileDialog::setForceQtDialog(true);
}

void TestDialogs::nameFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");

    // Each description|patterns pair becomes one Qt name filter, its patterns split on ';' and
    // joined by blanks inside parentheses.
    QTest::newRow("load") << "bitmaps|*.bmp" << QStringList{"bitmaps (*.bmp)"};
    QTest::newRow("save") << "bitmaps|*.bmp;*.gif;*.jpg" << QStringList{"bitmaps (*.bmp *.gif *.jpg)"};
    QTest::newRow("two entries") << "bitmaps|*.bmp|all files|*.*"
                                 << QStringList{"bitmaps (*.bmp)", "all files (*.*)"};
    // Blanks around descriptions and patterns are trimmed and empty patterns dropped, so only
    // *.bmp and *.gif survive here.
    QTest::newRow("blanks and empty patterns") << " bitmaps | *.bmp ;; *.gif ;"
                                               << QStringList{"bitmaps (*.bmp *.gif)"};
    // A description with no patterns matches every file, and an empty filter string gives no
    // filters at all.
    QTest::newRow("description alone") << "anything" << QStringList{"anything (*)"};
    QTest::newRow("empty") << "" << QStringList{};
}

void TestDialogs::nameFilters()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    QCOMPARE(FileDialog::nameFilters(filter), expected);
}

void TestDialogs::showingPassesTheChosenPath_data()
{
    QTest::addColumn<Showing>("showing");
    QTest::addColumn<QString>("typed");     // relative names are inside the folder
    QTest::addColumn<bool>("fileExists");

    QTest::newRow("open an existing file") << Showing::Open << "texture.bmp" << true;
    QTest::newRow("open a missing file") << Showing::Open << "missing.bmp" << false;
    // Opening accepts a name the filter would not list and, per the row above, a file that does
    // not exist.
    QTest::newRow("open, name outside the filter") << Showing::Open << "notes.txt" << true;
    QTest::newRow("save a new file") << Showing::Save << "new.bmp" << false;
    // Saving over an existing file is accepted with no overwrite question, which the
    // confirmsOverwrite check ties to the dialog's options.
    QTest::newRow("save over a file, no question") << Showing::Save << "old.bmp" << true;
    QTest::newRow("save as jpg") << Showing::Save << "sphere.jpg" << false;
    QTest::newRow("save, blanks and umlauts") << Showing::Save << "grüne Kugel.bmp" << false;
}

void TestDialogs::showingPassesTheChosenPath()
{
    QFETCH(Showing, showing);
    QFETCH(QString, typed);
    QFETCH(bool, fileExists);

    const QString path = folder.filePath(typed);
    // Removing first gives every row the same folder state, whatever earlier rows left behind.
    QFile::remove(path);
    if (fileExists)
        writeFile(path);

    FileDialog dialog(nullptr);
    dialog.Filter = showing == Showing::Open ? "bitmaps|*.bmp" : "bitmaps|*.bmp;*.gif;*.jpg";
    // Starting at a name in the folder opens the dialog there, so the relative names the action
    // types resolve inside it.
    dialog.FileName = folder.filePath("start.bmp");
    SeenDialog seen;
    ModalDriver driver;
    driver.onFileDialog(recordThen(&seen, [&](QWidget *modal) { ModalDriver::typeFileName(modal, typed); }));
    driver.start();
    const bool accepted = show(dialog, showing);

    QVERIFY2(driver.finished(), qPrintable(driver.failure()));
    QVERIFY(accepted);
    QCOMPARE(dialog.FileName, path);
    QCOMPARE(seen.mode, showing == Showing::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // The dialog got exactly the filters nameFilters builds from the same Filter string.
    QCOMPARE(seen.nameFilters, FileDialog::nameFilters(dialog.Filter));
    QVERIFY(!seen.confirmsOverwrite);
    QVERIFY(!seen.native);
    // Showing neither creates nor removes the chosen file: saving only passes back the path.
    QCOMPARE(QFile::exists(path), fileExists);
}

void TestDialogs::cancel_data()
{
    QTest::addColumn<Showing>("showing");
    QTest::addColumn<bool>("cancelError");

    QTest::newRow("open, raised") << Showing::Open << true;
    QTest::newRow("open, returned") << Showing::Open << false;
    QTest::newRow("save, raised") << Showing::Save << true;
    QTest::newRow("save, returned") << Showing::Save << false;
}

void TestDialogs::cancel()
{
    QFETCH(Showing, showing);
    QFETCH(bool, cancelError);

    FileDialog dialog(nullptr);
    dialog.Filter = "bitmaps|*.bmp";
    dialog.CancelError = cancelError;
    dialog.FileName = folder.filePath("kept.bmp");
    ModalDriver driver;
    driver.onFileDialog([](QWidget *modal) {
        // A name typed and then cancelled is not taken.
        modal->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText("typed.bmp");
        ModalDriver::cancel(modal);
    });
    driver.start();
    bool raised = false;
    // Begins true: a raised row never assigns it, and a returned row needs show to give false, so
    // it ends equal to cancelError either way.
    bool accepted = true;
    try {
        accepted = show(dialog, showing);
    } catch (const Controls::DialogCancelled &) {
        raised = true;
    }

    QVERIFY2(driver.finished(), qPrintable(driver.failure()));
    QCOMPARE(raised, cancelError);
    QCOMPARE(accepted, cancelError); // left untouched when raised
    // FileName keeps its earlier value in every row, whether the cancel raised or returned.
    QCOMPARE(dialog.FileName, folder.filePath("kept.bmp"));
}

void TestDialogs::nextShowingStartsFromTheNameChosenLast_data()
{
    QTest::addColumn<Showing>("first");
    QTest::addColumn<Showing>("second");

    QTest::newRow("open, then save") << Showing::Open << Showing::Save;
    QTest::newRow("save, then open") << Showing::Save << Showing::Open;
    QTest::newRow("save, then save") << Showing::Save << Showing::Save;
}

void TestDialogs::nextShowingStartsFromTheNameChosenLast()
{
    QFETCH(Showing, first);
    QFETCH(Showing, second);

    QTemporaryDir other;
    QVERIFY(other.isValid());
    // A second folder, so the second dialog's start can be told apart from the folder FileName
    // first pointed into.
    const QString chosen = QDir(other.path()).filePath("chosen.bmp");
    writeFile(chosen);

    FileDialog dialog(nullptr);
    dialog.FileName = folder.filePath("start.bmp");
    SeenDialog seenFirst;
    SeenDialog seenSecond;
    ModalDriver driver;
    // Actions run in the order registered: the first answers the first dialog with the full path,
    // the second records the next dialog and cancels it.
    driver.onFileDialog(recordThen(&seenFirst, [&](QWidget *modal) { ModalDriver::typeFileName(modal, chosen); }))
        .onFileDialog(recordThen(&seenSecond, &ModalDriver::cancel));
    driver.start();
    QVERIFY(show(dialog, first));
    QVERIFY(!show(dialog, second));

    QVERIFY2(driver.finished(), qPrintable(driver.failure()));
    // The first dialog starts from FileName, split into its folder and the name field; the second
    // starts from the path chosen in the first, split the same way.
    QCOMPARE(seenFirst.directory, QDir(folder.path()).absolutePath());
    QCOMPARE(seenFirst.typedName, QStringLiteral("start.bmp"));
    QCOMPARE(seenSecond.directory, QDir(other.path()).absolutePath());
    QCOMPARE(seenSecond.typedName, QStringLiteral("chosen.bmp"));
    // The cancelled second showing leaves the chosen path in place.
    QCOMPARE(dialog.FileName, chosen);
}

void TestDialogs::msgBoxAnswers_data()
{
    using B = QMessageBox;
    QTest::addColumn<int>("flags");
    QTest::addColumn<QList<B::StandardButton>>("buttons");
    QTest::addColumn<B::StandardButton>("defaultButton");
    QTest::addColumn<B::Icon>("icon");
    QTest::addColumn<int>("press"); // a StandardButton, or 0 for the Escape key
    // The integer MsgBox is expected to return for that press.
    QTest::addColumn<int>("answer");

    const QList<B::StandardButton> yesNoCancel{B::Yes, B::No, B::Cancel};
    // In these rows Yes gives 6, No 7, and both Cancel and Escape give 2; further down OK gives 1
    // and Retry 4.
    QTest::newRow("overwrite question, Yes") << 323 << yesNoCancel << B::No << B::Information << int(B::Yes) << 6;
    QTest::newRow("overwrite question, No") << 323 << yesNoCancel << B::No << B::Information << int(B::No) << 7;
    QTest::newRow("overwrite question, Cancel")
        << 323 << yesNoCancel << B::No << B::Information << int(B::Cancel) << 2;
    QTest::newRow("overwrite question, Escape") << 323 << yesNoCancel << B::No << B::Information << 0 << 2;
    QTest::newRow("OK alone") << 0 << QList<B::StandardButton>{B::Ok} << B::Ok << B::NoIcon << int(B::Ok) << 1;
    QTest::newRow("OK, Cancel, critical") << 17 << QList<B::StandardButton>{B::Ok, B::Cancel} << B::Ok
                                          << B::Critical << int(B::Cancel) << 2;
    QTest::newRow("abort, retry, ignore, third default")
        << 2 + 48 + 512 << QList<B::StandardButton>{B::Abort, B::Retry, B::Ignore} << B::Ignore << B::Warning
        << int(B::Retry) << 4;
    QTest::newRow("yes, no, question") << 4 + 32 << QList<B::StandardButton>{B::Yes, B::No} << B::Yes
                                       << B::Question << int(B::No) << 7;
    QTest::newRow("retry, cancel") << 5 << QList<B::StandardButton>{B::Retry, B::Cancel} << B::Retry << B::NoIcon
                                   << int(B::Retry) << 4;
}

void TestDialogs::msgBoxAnswers()
{
    QFETCH(int, flags);
    QFETCH(QList<QMessageBox::StandardButton>, buttons);
    QFETCH(QMessageBox::StandardButton, defaultButton);
    QFETCH(QMessageBox::Icon, icon);
    QFETCH(int, press);
    QFETCH(int, answer);

    // A shown owner, checked afterwards as the box's parent widget.
    QWidget owner;
    owner.show();
    QList<QMessageBox::StandardButton> seenButtons;
    QMessageBox::StandardButton seenDefault = QMessageBox::NoButton;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    QString seenTitle;
    QString seenText;
    QWidget *seenParent = nullptr;
    ModalDriver driver;
    driver.onMessageBox([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        for (QAbstractButton *button : box->buttons())
            seenButtons.append(box->standardButton(button));
        seenDefault = box->standardButton(box->defaultButton());
        seenIcon = box->icon();
        seenTitle = box->windowTitle();
        seenText = box->text();
        seenParent = box->parentWidget();
        // A press of 0 stands for Escape, sent through cancel rather than as a button.
        if (press == 0)
            ModalDriver::cancel(modal);
        else
            ModalDriver::press(modal, QMessageBox::StandardButton(press));
    });
    driver.start();
    const int result = Controls::MsgBox(&owner, "File exists, Overwrite?", flags, "Glomero");

    QVERIFY2(driver.finished(), qPrintable(driver.failure()));
    QCOMPARE(result, answer);
    // Sorted on both sides, so only which buttons appear matters, not their order in the box.
    std::sort(seenButtons.begin(), seenButtons.end());
    std::sort(buttons.begin(), buttons.end());
    QCOMPARE(seenButtons, buttons);
    QCOMPARE(seenDefault, defaultButton);
    QCOMPARE(seenIcon, icon);
    // Title, text and owner reach the box unchanged.
    QCOMPARE(seenTitle, QStringLiteral("Glomero"));
    QCOMPARE(seenText, QStringLiteral("File exists, Overwrite?"));
    QCOMPARE(seenParent, &owner);
}

void TestDialogs::msgBoxRefusesUnknownFlags_data()
{
    QTest::addColumn<int>("flags");

    // Each value must make MsgBox throw std::invalid_argument; the row names say which part of the
    // flags is out of range.
    QTest::newRow("button set 6") << 6;
    QTest::newRow("icon 80") << 3 + 80;
    QTest::newRow("second default of one button") << 256;
    QTest::newRow("fourth default of three") << 3 + 768;
    QTest::newRow("negative") << -1;
    QTest::newRow("system modal bit") << 3 + 4096;
}

void TestDialogs::msgBoxRefusesUnknownFlags()
{
    QFETCH(int, flags);
    // Refused before any box shows: nothing to answer, so nothing can hang.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Controls::MsgBox(nullptr, "prompt", flags, "title"));
    // After the throw no modal widget is left active.
    QVERIFY(!QApplication::activeModalWidget());
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
