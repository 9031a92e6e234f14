#include "controls/messagebox.h"

#include <QMessageBox>

#include <array>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Controls {

namespace {

using Button = std::pair<QMessageBox::StandardButton, int>;

// Each button set in its Windows order, with the answer of each button.
std::vector<Button> buttonSet(int set)
{
    switch (set) {
    case MsgBoxFlags::OkOnly:
        return {{QMessageBox::Ok, MsgBoxAnswer::Ok}};
    case MsgBoxFlags::OkCancel:
        return {{QMessageBox::Ok, MsgBoxAnswer::Ok}, {QMessageBox::Cancel, MsgBoxAnswer::Cancel}};
    case MsgBoxFlags::AbortRetryIgnore:
        return {{QMessageBox::Abort, MsgBoxAnswer::Abort},
                {QMessageBox::Retry, MsgBoxAnswer::Retry},
                {QMessageBox::Ignore, MsgBoxAnswer::Ignore}};
    case MsgBoxFlags::YesNoCancel:
        return {{QMessageBox::Yes, MsgBoxAnswer::Yes},
                {QMessageBox::No, MsgBoxAnswer::No},
                {QMessageBox::Cancel, MsgBoxAnswer::Cancel}};
    case MsgBoxFlags::YesNo:
        return {{QMessageBox::Yes, MsgBoxAnswer::Yes}, {QMessageBox::No, MsgBoxAnswer::No}};
    case MsgBoxFlags::RetryCancel:
        return {{QMessageBox::Retry, MsgBoxAnswer::Retry}, {QMessageBox::Cancel, MsgBoxAnswer::Cancel}};
    default:
        throw std::invalid_argument("unknown message box buttons");
    }
}

QMessageBox::Icon icon(int flag)
{
    constexpr std::array<QMessageBox::Icon, 5> icons = {QMessageBox::NoIcon, QMessageBox::Critical,
                                                        QMessageBox::Question, QMessageBox::Warning,
                                                        QMessageBox::Information};
    const int index = flag / 16;
    if (index >= int(icons.size()))
        throw std::invalid_argument("unknown message box icon");
    return icons[std::size_t(index)];
}

} // namespace

int MsgBox(QWidget *parent, const QString &prompt, int flags, const QString &title)
{
    // Split the flags into their three fields.
    if (flags < 0 || flags >= 1024)
        throw std::invalid_argument("unknown message box flags");
    const std::vector<Button> buttons = buttonSet(flags & 0x0F);
    const QMessageBox::Icon boxIcon = icon(flags & 0xF0);
    const std::size_t defaultIndex = std::size_t(flags >> 8);
    if (defaultIndex >= buttons.size())
        throw std::invalid_argument("default button outside the button set");

    // Build the box with the buttons in their set's order.
    QMessageBox box(boxIcon, title, prompt, QMessageBox::NoButton, parent);
    // A prompt that names a file must show the name as it is, never as markup
    box.setTextFormat(Qt::PlainText);
    for (const Button &button : buttons)
        box.addButton(button.first);
    box.setDefaultButton(buttons[defaultIndex].first);

    // Map the button pressed back to its answer; a box closed without a
    // button answers Cancel.
    box.exec();
    const QMessageBox::StandardButton pressed = box.standardButton(box.clickedButton());
    for (const Button &button : buttons) {
        if (button.first == pressed)
            return button.second;
    }
    return MsgBoxAnswer::Cancel;
}

} // namespace Controls
