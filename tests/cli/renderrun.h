// Runs glomeron-render as a process for the tests of what it writes.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

struct RenderRun {
    int exitCode = -1; // -1: it did not end normally
    QByteArray out;
    QString err;
};

// `prepare` may set up the process before it starts (a file for standard
// output, a limit for the child).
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
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}
