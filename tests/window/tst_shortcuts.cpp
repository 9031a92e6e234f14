// The window's shortcuts, typed to the window as the window system delivers
// keys: Ctrl+O and Ctrl+S open the two file commands, F5 and Ctrl+R start
// rendering while it is enabled, Ctrl+Q and Ctrl+W close the window as its
// close button does, wherever the focus is, and the form shows nothing new
// for them.
#include "support/modaldriver.h"
#include "windowpass.h"

#include <QFileDialog>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// A key pressed and released on the window, as the window system sends it.
void typeToWindow(Form1 &window, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(window.form.widget()->windowHandle(), key, modifiers);
}

} // namespace

class TestShortcuts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void fileCommands_data();
    void fileCommands();
    void startRendering_data();
    void startRendering();
    void noSecondPassWhileOneRuns();
    void closeKeys_data();
    void closeKeys();
    void closeKeysStopAPassAtItsColumn_data();
    void closeKeysStopAPassAtItsColumn();
    void theFormShowsNothingNew();

private:
    std::unique_ptr<Form1> window;
};

void TestShortcuts::initTestCase()
{
    Controls::FileDialog::setForceQtDialog(true);
}

void TestShortcuts::init()
{
    window = std::make_unique<Form1>();
    showAndSettle(*window);
    QVERIFY(QTest::qWaitForWindowActive(window->form.widget()));
}

void TestShortcuts::cleanup()
{
    window.reset();
}

void TestShortcuts::fileCommands_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("save");

    QTest::newRow("Ctrl+O, load texture") << int(Qt::Key_O) << false;
    QTest::newRow("Ctrl+S, save sphere") << int(Qt::Key_S) << true;
}

void TestShortcuts::fileCommands()
{
    QFETCH(int, key);
    QFETCH(bool, save);

    Controls::CommandButton &button = save ? window->Command2 : window->Command1;
    QSignalSpy clicks(&button, &Controls::CommandButton::Click);
    QFileDialog::AcceptMode mode = save ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave;
    ModalDriver driver;
    driver.onFileDialog([&](QWidget *modal) {
        mode = static_cast<QFileDialog *>(modal)->acceptMode();
        ModalDriver::cancel(modal);
    });
    driver.start();
    // With the focus on a slider, which takes no such key itself
    window->scrGamma.widget()->setFocus();
    typeToWindow(*window, Qt::Key(key), Qt::ControlModifier);
    QVERIFY2(driver.finished(), qPrintable(driver.failure()));
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(mode, save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    QCOMPARE(int(window->scrGamma.Value()), 100);
}

void TestShortcuts::startRendering_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");

    QTest::newRow("F5") << int(Qt::Key_F5) << int(Qt::NoModifier);
    QTest::newRow("Ctrl+R") << int(Qt::Key_R) << int(Qt::ControlModifier);
}

void TestShortcuts::startRendering()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);

    QSignalSpy passes(&window->Command3, &Controls::CommandButton::Click);
    window->scrLatitude.widget()->setFocus();
    typeToWindow(*window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(passes.count(), 1);
    QCOMPARE(columnsDrawn(*window), Pixels::ImageSize);
    QCOMPARE(int(window->scrLatitude.Value()), 0);
}

void TestShortcuts::noSecondPassWhileOneRuns()
{
    QSignalSpy passes(&window->Command3, &Controls::CommandButton::Click);
    AtColumn again(*window, 60, [&] {
        typeToWindow(*window, Qt::Key_F5, Qt::NoModifier);
        typeToWindow(*window, Qt::Key_R, Qt::ControlModifier);
    });
    typeToWindow(*window, Qt::Key_F5, Qt::NoModifier);
    QVERIFY(again.drawnAtAction >= 60);
    QCOMPARE(columnsDrawn(*window), Pixels::ImageSize);
    QCOMPARE(passes.count(), 1);
    // Enabled again, F5 starts the next
    typeToWindow(*window, Qt::Key_F5, Qt::NoModifier);
    QCOMPARE(passes.count(), 2);
}

void TestShortcuts::closeKeys_data()
{
    QTest::addColumn<int>("key");

    QTest::newRow("Ctrl+Q") << int(Qt::Key_Q);
    QTest::newRow("Ctrl+W") << int(Qt::Key_W);
}

void TestShortcuts::closeKeys()
{
    QFETCH(int, key);

    typeToWindow(*window, Qt::Key(key), Qt::ControlModifier);
    QVERIFY(window->form.closing());
    QVERIFY(!window->form.widget()->isVisible());
}

void TestShortcuts::closeKeysStopAPassAtItsColumn_data()
{
    closeKeys_data();
}

void TestShortcuts::closeKeysStopAPassAtItsColumn()
{
    QFETCH(int, key);

    AtColumn closer(*window, 40, [&] { typeToWindow(*window, Qt::Key(key), Qt::ControlModifier); });
    clickStartRendering(*window);
    QVERIFY(closer.drawnAtAction >= 40);
    QCOMPARE(columnsDrawn(*window), closer.drawnAtAction);
    QVERIFY(window->form.closing());
}

void TestShortcuts::theFormShowsNothingNew()
{
    // The 23 controls of the layout and nothing more: no menu, no bar
    const QList<QWidget *> shown = window->form.widget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    QCOMPARE(shown.size(), 23);
    QVERIFY(!window->form.widget()->findChild<QMenuBar *>());
}

QTEST_MAIN(TestShortcuts)
#include "tst_shortcuts.moc"
