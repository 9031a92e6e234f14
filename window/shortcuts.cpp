// The window's keyboard shortcuts, which work wherever the focus is in the
// window and change nothing it shows:
//
//   Ctrl+O            load texture
//   Ctrl+S            save sphere
//   F5, Ctrl+R        start rendering, while it is enabled
//   Ctrl+Q, Ctrl+W    close the window, as its close button does (a running
//                     pass stops at its next column)
//
// and whatever other keys the desktop binds to opening, saving, refreshing,
// quitting and closing. A held key acts once.
#include "window/form1.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

#include <functional>
#include <initializer_list>

namespace {

// The desktop's keys for `standard`, and ours after them.
QList<QKeySequence> keysFor(std::initializer_list<QKeySequence::StandardKey> standards,
                            std::initializer_list<QKeyCombination> own)
{
    QList<QKeySequence> keys;
    for (const QKeySequence::StandardKey standard : standards)
        keys.append(QKeySequence::keyBindings(standard));
    for (const QKeyCombination key : own)
        keys.append(QKeySequence(key));
    QList<QKeySequence> distinct;
    for (const QKeySequence &key : std::as_const(keys))
        if (!key.isEmpty() && !distinct.contains(key))
            distinct.append(key);
    return distinct;
}

} // namespace

void Form1::bindShortcuts()
{
    const auto bind = [this](const QList<QKeySequence> &keys, const std::function<void()> &action) {
        auto *shortcut = new QShortcut(form.widget());
        shortcut->setKeys(keys);
        shortcut->setAutoRepeat(false);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    bind(keysFor({QKeySequence::Open}, {Qt::CTRL | Qt::Key_O}), [this] { Command1.press(); });
    bind(keysFor({QKeySequence::Save}, {Qt::CTRL | Qt::Key_S}), [this] { Command2.press(); });
    bind(keysFor({QKeySequence::Refresh}, {QKeyCombination(Qt::Key_F5), Qt::CTRL | Qt::Key_R}),
         [this] { Command3.press(); });
    bind(keysFor({QKeySequence::Quit, QKeySequence::Close}, {Qt::CTRL | Qt::Key_Q, Qt::CTRL | Qt::Key_W}),
         [this] { form.close(); });
}
