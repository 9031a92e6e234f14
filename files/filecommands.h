// The two picture-file commands of the window: "load texture" and
// "save sphere". Both end silently in the window on cancel or failure, and
// write one line to standard error naming the file and the reason on failure.
#pragma once

class QString;
class QWidget;

namespace Platform {
class FileDialog;
class PictureBox;
} // namespace Platform

namespace Files {

// Shows the open dialog and makes the chosen picture the texture box's
// picture; a failed load leaves the box as it was.
void Command1_Click(Platform::FileDialog &cdlg, Platform::PictureBox &picture2);

// Shows the save dialog and writes the image box's persistent image as a
// bitmap, asking "File exists, Overwrite?" before replacing any file.
// `parent` owns the message box.
void Command2_Click(Platform::FileDialog &cdlg, const Platform::PictureBox &picture1, QWidget *parent);

// The two steps after the dialog. Each returns false after writing the line
// to standard error, and changes nothing then.
bool loadTexture(const QString &path, Platform::PictureBox &picture2);
bool saveImage(const Platform::PictureBox &picture1, const QString &path);

} // namespace Files
