#include "controls/filedialog.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QMimeDatabase>
#include <QSettings>

namespace Controls {

namespace {

bool forceQtDialog = false;

// Icons and type names by a file's name alone. Qt's own provider reads a
// file to guess its type when the name says nothing, and a read of
// /proc/kmsg, say, never returns: the dialog would freeze the window.
class NameOnlyIconProvider : public QFileIconProvider
{
public:
    using QFileIconProvider::icon;

    QIcon icon(const QFileInfo &info) const override
    {
        if (info.isRoot())
            return icon(Drive);
        if (info.isDir())
            return icon(Folder);
        const QMimeType type = typeByName(info);
        if (!type.isDefault()) {
            const QIcon themed = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
            if (!themed.isNull())
                return themed;
        }
        return icon(File);
    }

    QString type(const QFileInfo &info) const override
    {
        if (info.isRoot())
            return QStringLiteral("Drive");
        if (info.isDir())
            return QStringLiteral("Folder");
        const QMimeType type = typeByName(info);
        if (!type.isDefault())
            return type.comment();
        return info.suffix().isEmpty() ? QStringLiteral("File") : QStringLiteral("%1 File").arg(info.suffix());
    }

private:
    QMimeType typeByName(const QFileInfo &info) const
    {
        return mimeTypes.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    }

    QMimeDatabase mimeTypes;
};

NameOnlyIconProvider &iconProvider()
{
    static NameOnlyIconProvider provider;
    return provider;
}

// Qt's file dialog keeps its history, last folder and view in the user's
// QtProject.conf, and starts from them next time. This program keeps
// nothing between runs: the dialog's settings go to a place that can be
// neither read nor created.
void keepNoSettings()
{
    static const bool done = [] {
        const QString nowhere = QStringLiteral("/dev/null");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
        return true;
    }();
    (void)done;
}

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
    keepNoSettings();
    QFileDialog dialog(parent, save ? QStringLiteral("Save As") : QStringLiteral("Open"));
    dialog.setIconProvider(&iconProvider());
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
