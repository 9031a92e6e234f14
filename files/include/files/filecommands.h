// The two picture-file commands behind the window's "load texture" and
// "save sphere" buttons. A cancel ends them silently. A failure is shown in
// a message box that names the file and the reason (warning icon, one OK
// button), and written as one line to standard error; the window goes on.
#pragma once

class QString;
class QWidget;

namespace Controls {
class FileDialog;
class PictureBox;
} // namespace Controls

namespace Files {

// Shows the open dialog and makes the chosen picture the texture box's
// picture; a failed load leaves the box as it was.
void openTexture(Controls::FileDialog &cdlg, Controls::PictureBox &picture2);

// Shows the save dialog and writes the image box's persistent image as a
// bitmap, asking "File exists, Overwrite?" before replacing any file.
// `parent` owns the message boxes.
void saveImageAs(Controls::FileDialog &cdlg, const Controls::PictureBox &picture1, QWidget *parent);

// The load after the dialog, without a message box. Returns false after
// writing the line to standard error and setting `reason` (when given) to
// why, and changes nothing then.
bool loadTexture(const QString &path, Controls::PictureBox &picture2, QString *reason = nullptr);

// The message box of a failed load, for a load made without a dialog.
void showLoadFailure(QWidget *parent, const QString &path, const QString &reason);

} // namespace Files
