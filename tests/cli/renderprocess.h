// Running glomeron-render as a process from a test, and reading what it
// wrote.
#pragma once

#include "support/filestate.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

struct RenderRun {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// Runs the program with these arguments; `prepare` may set the process up
// before it starts (a working folder, a file for standard output, a limit
// for the child). exitCode stays -1 when it did not finish normally within
// a minute.
inline RenderRun runRender(const QStringList &arguments, const std::function<void(QProcess &)> &prepare = {})
{
    QProcess process;
    if (prepare)
        prepare(process);
    process.start(QStringLiteral(GLOMERON_RENDER), arguments);
    RenderRun run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The same, run in `workingDirectory`.
inline RenderRun runRender(const QStringList &arguments, const QString &workingDirectory)
{
    return runRender(arguments, [&workingDirectory](QProcess &process) {
        process.setWorkingDirectory(workingDirectory);
    });
}

using FileState::readAll;
