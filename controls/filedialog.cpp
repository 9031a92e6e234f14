#include "controls/filedialog.h"

#include <QFileDialog>
#include <QFileInfo>

namespace Controls {

namespace {

bool forceQtDialog = false;

} // namespace

FileDialog::FileDialog(QWidget *parent)
    : parent(parent)
{
}

bool FileDialog::ShowOpen()
{
    return show(false);
}

bool FileDialog::ShowSave()
{
    return show(true);
}

QStringList FileDialog::nameFilters(const QString &filter)
{
    QStringList filters;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        const QString patternText = i + 1 < parts.size() ? parts[i + 1] : QString();
        QStringList patterns;
        for (const QString &pattern : patternText.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (!pattern.trimmed().isEmpty())
                patterns.append(pattern.trimmed());
        }
        if (description.isEmpty() && patterns.isEmpty())
            continue;
        // A description without patterns lists every file.
        if (patterns.isEmpty())
            patterns.append(QStringLiteral("*"));
        filters.append(QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' '))));
    }
    return filters;
}

void FileDialog::setForceQtDialog(bool force)
{
    forceQtDialog = force;
}

bool FileDialog::show(bool save)
{
    QFileDialog dialog(parent, save ? QStringLiteral("Save As") : QStringLiteral("Open"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Any typed name is passed on, existing or not: the caller reports a
    // file it cannot read, and asks its own overwrite question.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (forceQtDialog)
        dialog.setOption(QFileDialog::DontUseNativeDialog);
    const QStringList filters = nameFilters(Filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);

    // Start from the directory and the name chosen last.
    if (!FileName.isEmpty()) {
        const QFileInfo start(FileName);
        dialog.setDirectory(start.absolutePath());
        dialog.selectFile(start.fileName());
    }

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        if (CancelError)
            throw DialogCancelled();
        return false;
    }
    FileName = dialog.selectedFiles().constFirst();
    return true;
}

} // namespace Controls
