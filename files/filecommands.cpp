#include "files/filecommands.h"

#include "controls/filedialog.h"
#include "controls/messagebox.h"
#include "controls/picturebox.h"
#include "pictures/reading.h"
#include "pictures/writing.h"
#include "safefile/reasons.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include <cstdio>
#include <exception>

namespace Files {

namespace {

const QString LoadFilter = QStringLiteral("bitmaps|*.bmp");
const QString SaveFilter = QStringLiteral("bitmaps|*.bmp;*.gif;*.jpg");
const QString ErrorTitle = QStringLiteral("Glomeron");

enum class Action { Load, Save };

// A file name as messages show it: native separators, and control
// characters escaped so that a name cannot start a line of its own.
QString shownName(const QString &path)
{
    return SafeFile::escapeControlCharacters(QDir::toNativeSeparators(path));
}

QString shownReason(const QString &reason)
{
    return SafeFile::escapeControlCharacters(reason.isEmpty() ? QStringLiteral("unknown error") : reason);
}

// Writes "glomeron: cannot <action> "<path>": <reason>" to standard error.
void reportLine(Action action, const QString &path, const QString &reason)
{
    const QString line = QStringLiteral("glomeron: cannot %1 \"%2\": %3\n")
                             .arg(action == Action::Load ? QLatin1String("load the texture from")
                                                         : QLatin1String("save the image to"),
                                  shownName(path), shownReason(reason));
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

// The line on standard error, then a message box that a user who started
// the program from the desktop sees: "Could not save “path”: reason."
void reportFailure(QWidget *parent, Action action, const QString &path, const QString &reason)
{
    reportLine(action, path, reason);
    QString sentence = shownReason(reason);
    if (!sentence.endsWith(QLatin1Char('.')))
        sentence.append(QLatin1Char('.'));
    const QString prompt = QStringLiteral("Could not %1 \u201C%2\u201D: %3")
                               .arg(action == Action::Load ? QLatin1String("load") : QLatin1String("save"),
                                    shownName(path), sentence);
    Controls::MsgBox(parent, prompt, Controls::MsgBoxFlags::OkOnly + Controls::MsgBoxFlags::Exclamation,
                     ErrorTitle);
}

// Any path that is there counts as existing: hidden files, directories and
// a symbolic link whose target is missing too, so nothing is replaced
// without the question.
bool pathExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// The load and the save; each returns the reason it failed, or a null
// string.
QString tryLoad(const QString &path, Controls::PictureBox &picture2)
{
    try {
        const Pictures::PictureLoad load = Pictures::loadPicture(path);
        if (!load.ok())
            return load.error.isEmpty() ? QStringLiteral("unknown error") : load.error;
        picture2.setPicture(load.picture);
        return QString();
    } catch (const std::exception &fault) {
        return QString::fromLocal8Bit(fault.what());
    }
}

QString trySave(const Controls::PictureBox &picture1, const QString &path)
{
    try {
        // A pipe nobody reads would block the window: refuse it instead
        QString error;
        if (!Pictures::saveImage(picture1.image(), path, Pictures::ImageFormat::Bitmap, &error,
                                 SafeFile::PipeReader::Refuse))
            return error.isEmpty() ? QStringLiteral("unknown error") : error;
        return QString();
    } catch (const std::exception &fault) {
        return QString::fromLocal8Bit(fault.what());
    }
}

void saveOrReport(const Controls::PictureBox &picture1, const QString &path, QWidget *parent)
{
    const QString failure = trySave(picture1, path);
    if (!failure.isNull())
        reportFailure(parent, Action::Save, path, failure);
}

} // namespace

bool loadTexture(const QString &path, Controls::PictureBox &picture2)
{
    const QString failure = tryLoad(path, picture2);
    if (failure.isNull())
        return true;
    reportLine(Action::Load, path, failure);
    return false;
}

void openTexture(Controls::FileDialog &cdlg, Controls::PictureBox &picture2)
{
    QWidget *parent = picture2.widget()->window();
    cdlg.Filter = LoadFilter;
    cdlg.CancelError = true;
    try {
        cdlg.ShowOpen();
    } catch (const Controls::DialogCancelled &) {
        return;
    } catch (const std::exception &fault) {
        reportFailure(parent, Action::Load, cdlg.FileName, QString::fromLocal8Bit(fault.what()));
        return;
    }
    const QString failure = tryLoad(cdlg.FileName, picture2);
    if (!failure.isNull())
        reportFailure(parent, Action::Load, cdlg.FileName, failure);
}

void saveImageAs(Controls::FileDialog &cdlg, const Controls::PictureBox &picture1, QWidget *parent)
{
    cdlg.Filter = SaveFilter;
    cdlg.CancelError = true;
    try {
        // Ask again after every No, starting from the name just chosen.
        for (;;) {
            cdlg.ShowSave();
            if (!pathExists(cdlg.FileName)) {
                saveOrReport(picture1, cdlg.FileName, parent);
                return;
            }
            const int answer = Controls::MsgBox(parent, QStringLiteral("File exists, Overwrite?"),
                                                Controls::MsgBoxFlags::YesNoCancel
                                                    + Controls::MsgBoxFlags::Information
                                                    + Controls::MsgBoxFlags::DefaultButton2,
                                                QStringLiteral("Glomero"));
            if (answer == Controls::MsgBoxAnswer::Yes) {
                saveOrReport(picture1, cdlg.FileName, parent);
                return;
            }
            if (answer != Controls::MsgBoxAnswer::No)
                return;
        }
    } catch (const Controls::DialogCancelled &) {
        return;
    } catch (const std::exception &fault) {
        reportFailure(parent, Action::Save, cdlg.FileName, QString::fromLocal8Bit(fault.what()));
    }
}

} // namespace Files
