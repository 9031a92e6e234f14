#include "files/filecommands.h"

#include "controls/filedialog.h"
#include "controls/messagebox.h"
#include "controls/picturebox.h"
#include "pictures/reading.h"
#include "pictures/writing.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <exception>

namespace Files {

namespace {

const QString LoadFilter = QStringLiteral("bitmaps|*.bmp");
const QString SaveFilter = QStringLiteral("bitmaps|*.bmp;*.gif;*.jpg");

// Keeps a report on one line whatever the path or the reason holds.
QString oneLine(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// Writes "glomeron: cannot <action> "<path>": <reason>" to standard error.
void reportFailure(const char *action, const QString &path, const QString &reason)
{
    const QString line = QStringLiteral("glomeron: cannot %1 \"%2\": %3\n")
                             .arg(QLatin1String(action), oneLine(QDir::toNativeSeparators(path)),
                                  oneLine(reason.isEmpty() ? QStringLiteral("unknown error") : reason));
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

// Any path that is there counts as existing: hidden files, directories and
// a symbolic link whose target is missing too, so nothing is replaced
// without the question.
bool pathExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

bool loadTexture(const QString &path, Controls::PictureBox &picture2)
{
    try {
        const Pictures::PictureLoad load = Pictures::loadPicture(path);
        if (!load.ok()) {
            reportFailure("load the texture from", path, load.error);
            return false;
        }
        picture2.setPicture(load.picture);
        return true;
    } catch (const std::exception &fault) {
        reportFailure("load the texture from", path, QString::fromLocal8Bit(fault.what()));
        return false;
    }
}

bool saveImage(const Controls::PictureBox &picture1, const QString &path)
{
    try {
        QString error;
        if (!Pictures::saveImage(picture1.image(), path, Pictures::ImageFormat::Bitmap, &error)) {
            reportFailure("save the image to", path, error);
            return false;
        }
        return true;
    } catch (const std::exception &fault) {
        reportFailure("save the image to", path, QString::fromLocal8Bit(fault.what()));
        return false;
    }
}

void openTexture(Controls::FileDialog &cdlg, Controls::PictureBox &picture2)
{
    cdlg.Filter = LoadFilter;
    cdlg.CancelError = true;
    try {
        cdlg.ShowOpen();
        loadTexture(cdlg.FileName, picture2);
    } catch (const Controls::DialogCancelled &) {
        return;
    } catch (const std::exception &fault) {
        reportFailure("load the texture from", cdlg.FileName, QString::fromLocal8Bit(fault.what()));
    }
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
                saveImage(picture1, cdlg.FileName);
                return;
            }
            const int answer = Controls::MsgBox(parent, QStringLiteral("File exists, Overwrite?"),
                                                Controls::MsgBoxFlags::YesNoCancel
                                                    + Controls::MsgBoxFlags::Information
                                                    + Controls::MsgBoxFlags::DefaultButton2,
                                                QStringLiteral("Glomero"));
            if (answer == Controls::MsgBoxAnswer::Yes) {
                saveImage(picture1, cdlg.FileName);
                return;
            }
            if (answer != Controls::MsgBoxAnswer::No)
                return;
        }
    } catch (const Controls::DialogCancelled &) {
        return;
    } catch (const std::exception &fault) {
        reportFailure("save the image to", cdlg.FileName, QString::fromLocal8Bit(fault.what()));
    }
}

} // namespace Files
