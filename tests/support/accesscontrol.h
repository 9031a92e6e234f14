// ACLs of the files a test writes, set and read with the system's own
// tools, setfacl and getfacl (Debian package acl), so that a test never
// reads them the way the code under test does.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace AccessControl {

// Why ACLs cannot be tested on `folder`, or empty: a tool is missing, or
// the file system keeps no ACLs.
inline QString unavailableIn(const QString &folder)
{
    if (QStandardPaths::findExecutable(QStringLiteral("setfacl")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("getfacl")).isEmpty())
        return QStringLiteral("needs setfacl and getfacl (Debian package acl)");
    QProcess probe;
    probe.start(QStringLiteral("setfacl"), {QStringLiteral("-m"), QStringLiteral("u:65534:r"), folder});
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
        return QStringLiteral("the file system of %1 keeps no ACLs").arg(folder);
    probe.start(QStringLiteral("setfacl"), {QStringLiteral("-b"), folder});
    probe.waitForFinished(10000);
    return QString();
}

// Runs setfacl with `arguments` on `path`; its complaint, or empty.
inline QString set(const QString &path, const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("setfacl"), arguments + QStringList{path});
    if (!tool.waitForFinished(10000))
        return QStringLiteral("setfacl did not finish");
    return tool.exitCode() == 0 ? QString() : QString::fromLocal8Bit(tool.readAllStandardError());
}

// The ACL of `path` as getfacl shows it, without the comment lines and with
// users and groups by number: "user::rw-\nuser:65534:rw-\ngroup::---\n…".
// A file without an ACL shows its mode in the same form.
inline QString of(const QString &path)
{
    QProcess tool;
    tool.start(QStringLiteral("getfacl"), {QStringLiteral("-c"), QStringLiteral("-n"), QStringLiteral("-p"), path});
    if (!tool.waitForFinished(10000) || tool.exitCode() != 0)
        return QStringLiteral("getfacl failed: %1").arg(QString::fromLocal8Bit(tool.readAllStandardError()));
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

// Writes `bytes` to a private file (mode 0600) that the user nobody (65534)
// may also use with `rights` ("r", "rw") through its ACL. An error, or
// empty.
inline QString makeSharedPrivateFile(const QString &path, const QByteArray &bytes, const QString &rights)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QStringLiteral("cannot write %1").arg(path);
    file.close();
    if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner))
        return QStringLiteral("cannot make %1 private").arg(path);
    return set(path, {QStringLiteral("-m"), QStringLiteral("u:65534:") + rights});
}

} // namespace AccessControl
