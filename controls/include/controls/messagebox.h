// A modal message box that takes the Windows message box flags (buttons +
// icon + default button, added together) and returns the standard answer
// codes, so a caller reads like its design: MsgBox(this, prompt, 323, title).
#pragma once

class QString;
class QWidget;

namespace Controls {

namespace MsgBoxFlags {
// Buttons.
constexpr int OkOnly = 0;
constexpr int OkCancel = 1;
constexpr int AbortRetryIgnore = 2;
constexpr int YesNoCancel = 3;
constexpr int YesNo = 4;
constexpr int RetryCancel = 5;
// Icon.
constexpr int Critical = 16;
constexpr int Question = 32;
constexpr int Exclamation = 48;
constexpr int Information = 64;
// Which button, in the order listed above, is the default.
constexpr int DefaultButton1 = 0;
constexpr int DefaultButton2 = 256;
constexpr int DefaultButton3 = 512;
} // namespace MsgBoxFlags

namespace MsgBoxAnswer {
constexpr int Ok = 1;
constexpr int Cancel = 2;
constexpr int Abort = 3;
constexpr int Retry = 4;
constexpr int Ignore = 5;
constexpr int Yes = 6;
constexpr int No = 7;
} // namespace MsgBoxAnswer

// Shows the box modally over `parent` and returns the answer of the button
// pressed. Escape or closing the box answers Cancel where there is a Cancel
// button. Throws std::invalid_argument for flags outside the sets above.
int MsgBox(QWidget *parent, const QString &prompt, int flags, const QString &title);

} // namespace Controls
