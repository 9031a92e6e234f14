// The two picture-file commands behind the window's "load texture" and
// "save sphere" buttons. Both end silently in the window on cancel or failure, and
// write one line to standard error naming the file and the reason on failure.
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
// `parent` owns the message box.
void saveImageAs(Controls::FileDialog &cdlg, const Controls::PictureBox &picture1, QWidget *parent);

// The two steps after the dialog. Each returns false after writing the line
// to standard error, and changes nothing then.
bool loadTexture(const QString &path, Controls::PictureBox &picture2);
bool saveImage(const Controls::PictureBox &picture1, const QString &path);

} // namespace Files
