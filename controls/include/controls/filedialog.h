// The window's file dialog: a filter, a cancel that can be raised as an
// exception, an open and a save showing, and the file name kept between
// showings. Both showings are modal and start from the name chosen last.
//
// The dialog opens no file of the folders it lists: icons and types come
// from the names alone, so no folder, /proc included, can hold it up. It
// keeps nothing between runs: Qt's own dialog would keep its history, last
// folder and view in the user's QtProject.conf.
#pragma once

#include <QString>
#include <QStringList>

#include <exception>

class QFileDialog;
class QWidget;

namespace Controls {

// Thrown by ShowOpen and ShowSave when the user cancels and `CancelError` is
// set. A handler that catches it ends silently: a cancel is not a failure.
class DialogCancelled : public std::exception
{
public:
    const char *what() const noexcept override { return "the dialog was cancelled"; }
};

class FileDialog
{
public:
    // `parent` centres and owns each showing; it must outlive the dialog.
    explicit FileDialog(QWidget *parent);

    // One or more entries "description|pattern;pattern", joined by '|':
    // "bitmaps|*.bmp;*.gif;*.jpg". An empty filter lists every file.
    QString Filter;

    // When true, a cancel throws DialogCancelled; when false, the showing
    // returns false and `FileName` keeps its value.
    bool CancelError = false;

    // The full path chosen last, and the directory and name the next
    // showing starts with. Neither showing clears it.
    QString FileName;

    // Show a modal open or save dialog. On OK, `FileName` holds the chosen
    // path and the call returns true. Any name may be typed, whether the file
    // exists or not, and the save dialog asks no overwrite question.
    bool ShowOpen();
    bool ShowSave();

    // Translates `Filter` into Qt's name filters: "bitmaps (*.bmp *.gif *.jpg)".
    static QStringList nameFilters(const QString &filter);

    // Forces Qt's own dialog instead of the desktop's native one, whose
    // widgets a test cannot reach. Off by default.
    static void setForceQtDialog(bool force);

private:
    bool show(bool save);

    QWidget *parent;
};

} // namespace Controls
