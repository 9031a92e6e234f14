// A focused command button is pressed by Space, Enter and Return, once per
// press, and by no other key.
#include "controls/commandbutton.h"
#include "controls/form.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// Each test gets a fresh form holding one command button, shown and active, and starts from the
// button having the focus, so a key typed at the focused widget is a key typed at the button.
class TestCommandKeys : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void keysPressTheButton_data();
    void keysPressTheButton();
    void aHeldKeyPressesOnce_data();
    void aHeldKeyPressesOnce();

private:
    std::unique_ptr<Controls::Form> form;
    std::unique_ptr<Controls::CommandButton> button;
};

void TestCommandKeys::init()
{
    // Same size as the form in the controls tests, where 8025 x 5625 twips comes out 535 x 375
    // pixels.
    form = std::make_unique<Controls::Form>(QStringLiteral("keys"), 8025, 5625);
    // The 4 is the button's tab index; as the form's only control that takes the focus, it is the
    // one focused once the window is active.
    button = std::make_unique<Controls::CommandButton>(*form, Controls::Twips{1440, 4080, 1215, 375}, 4,
                                                       QStringLiteral("start rendering"));
    form->Show();
    // Qt reports a focus widget only for the active window, so the focus check must wait for
    // activation.
    QVERIFY(QTest::qWaitForWindowActive(form->widget()));
    QCOMPARE(QApplication::focusWidget(), button->widget());
}

void TestCommandKeys::cleanup()
{
    // The button was built on a reference to the form, so it goes first, while the form still
    // exists.
    button.reset();
    form.reset();
}

void TestCommandKeys::keysPressTheButton_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("clicks");

    QTest::newRow("Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers() << true << 1;
    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << true << 1;
    QTest::newRow("Enter on the keypad") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << true << 1;
    // Left to shortcuts and to the window
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << true << 0;
    // Keypad Enter carries the keypad modifier too, so Alt alone is what keeps this row from
    // pressing the button.
    QTest::newRow("Alt+Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::AltModifier | Qt::KeypadModifier) << true << 0;
    QTest::newRow("A") << int(Qt::Key_A) << Qt::KeyboardModifiers() << true << 0;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << true << 0;
    QTest::newRow("disabled, Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << false << 0;
    QTest::newRow("disabled, Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers() << false << 0;
}

void TestCommandKeys::keysPressTheButton()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, enabled);
    QFETCH(int, clicks);

    button->setEnabled(enabled);
    QSignalSpy spy(button.get(), &Controls::CommandButton::Click);
    // Disabling the focused button can move the focus elsewhere or leave none, so the key goes
    // wherever the focus now is, falling back to the form, as a real key press would.
    QWidget *focused = QApplication::focusWidget() ? QApplication::focusWidget() : form->widget();
    QTest::keyClick(focused, Qt::Key(key), modifiers);
    QCOMPARE(spy.count(), clicks);
}

void TestCommandKeys::aHeldKeyPressesOnce_data()
{
    QTest::addColumn<int>("key");

    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

void TestCommandKeys::aHeldKeyPressesOnce()
{
    QFETCH(int, key);

    QSignalSpy spy(button.get(), &Controls::CommandButton::Click);
    // A key event carries the text it types: a blank for Space, a carriage return for Return and
    // Enter.
    const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
    // One press, the keyboard's repeats while it is held, one release
    for (bool repeat : {false, true, true, true}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text, repeat);
        QApplication::sendEvent(button->widget(), &press);
    }
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text, false);
    QApplication::sendEvent(button->widget(), &release);
    QCOMPARE(spy.count(), 1);
}

QTEST_MAIN(TestCommandKeys)
#include "tst_commandkeys.moc"
