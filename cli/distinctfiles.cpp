// Telling by device and inode whether two names lead to one file.
#include "cli/distinctfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <algorithm>
#include <iterator>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace Cli {

namespace {

// The file a name leads to: the one on the disk, or the place a new file
// would take. Without either (a closed standard output) it is no file.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    QString place; // when it does not exist: its absolute path, every link followed
};

bool sameFile(const FileIdentity &a, const FileIdentity &b)
{
    if (a.exists || b.exists)
        return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
    return !a.place.isEmpty() && a.place == b.place;
}

// Where `name` leads. The place of a new file is worked out only when
// `placeNeeded`: it matters only beside another new file.
FileIdentity identityOf(const QString &name, bool placeNeeded = true)
{
    struct stat status {};
    const bool found = name == StandardOutputName ? ::fstat(STDOUT_FILENO, &status) == 0
                                                  : ::stat(QFile::encodeName(name).constData(), &status) == 0;
    if (found)
        return {true, status.st_dev, status.st_ino, QString()};
    if (name == StandardOutputName || !placeNeeded)
        return {};

    // A new file takes the place its links lead to, in its folder as the
    // folder's own links lead to it
    QFileInfo info(name);
    for (int hops = 0; hops < 40 && info.isSymLink(); ++hops)
        info = QFileInfo(info.symLinkTarget());
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return {false, 0, 0,
            QDir::cleanPath((folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName())};
}

// A picture the command line reads.
struct Input {
    QString kind; // "texture", "world map", "night map"
    QString name;
    FileIdentity identity;
};

QString replacesInput(const QString &output, const Input &input, const QString &whose)
{
    return QStringLiteral("%1 names the %2 '%3' itself, which it would replace; give %4 a name of its own")
        .arg(output, input.kind, input.name, whose);
}

// The pictures the command line reads.
QList<Input> inputsOf(const TextureSource &source)
{
    QList<Input> inputs;
    const std::pair<QString, QString> named[] = {{QStringLiteral("texture"), source.texture},
                                                 {QStringLiteral("world map"), source.worldMap},
                                                 {QStringLiteral("night map"), source.nightMap}};
    for (const auto &[kind, name] : named) {
        if (!name.isEmpty())
            inputs << Input{kind, name, identityOf(name)};
    }
    return inputs;
}

// The picture read that `name` would replace, or null. Beside a picture not
// there yet, a name is compared by the place it leads to.
const Input *replacedInput(const QList<Input> &inputs, const QString &name)
{
    for (const Input &input : inputs) {
        if (sameFile(input.identity, identityOf(name, !input.identity.exists)))
            return &input;
    }
    return nullptr;
}

} // namespace

QString sameFileProblem(const CommandLine &commandLine)
{
    const QList<Input> inputs = inputsOf(commandLine.source);

    // Every frame of a sequence (a picture not there is refused as unreadable
    // before any frame is written)
    if (commandLine.frames > 0 && commandLine.frameOutput == FrameOutput::Numbered) {
        QList<Input> there;
        std::copy_if(inputs.begin(), inputs.end(), std::back_inserter(there),
                     [](const Input &input) { return input.identity.exists; });
        for (int index = 0; !there.isEmpty() && index < commandLine.frames; ++index) {
            const QString name = frameName(commandLine.pattern, index);
            if (const Input *input = replacedInput(there, name))
                return replacesInput(QStringLiteral("frame %1, '%2',").arg(index).arg(name), *input,
                                     QStringLiteral("each frame"));
        }
        return QString();
    }

    // The image, and the texture written beside it
    if (const Input *input = replacedInput(inputs, commandLine.output))
        return replacesInput(QStringLiteral("OUTPUT '%1'").arg(commandLine.output), *input,
                             QStringLiteral("the image"));
    if (commandLine.saveTexture.isEmpty())
        return QString();
    if (const Input *input = replacedInput(inputs, commandLine.saveTexture))
        return replacesInput(QStringLiteral("--save-texture '%1'").arg(commandLine.saveTexture), *input,
                             QStringLiteral("the texture"));
    if (sameFile(identityOf(commandLine.saveTexture), identityOf(commandLine.output)))
        return QStringLiteral("--save-texture '%1' names OUTPUT '%2' itself; give the texture a name of its own")
            .arg(commandLine.saveTexture, commandLine.output);
    return QString();
}

} // namespace Cli
