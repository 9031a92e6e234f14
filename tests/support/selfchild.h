// Running this test program again as a child process, for a case that ends
// with a signal: the child does one thing (chosen by its first argument)
// and the test looks at how it ended and at what it left.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace SelfChild {

struct End {
    bool signalled = false;
    int code = -1; // the exit status, or the signal that ended it
};

// For the child: a signal that dumps core (SIGQUIT) leaves no core file in
// the test's folder when it ends the child.
inline void noCoreFile()
{
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
}

// Runs this program with `mode` and `arguments` and waits for it to end.
inline End run(const char *mode, const QStringList &arguments)
{
    QList<QByteArray> encoded{QByteArrayLiteral("child"), QByteArray(mode)};
    for (const QString &argument : arguments)
        encoded.append(QFile::encodeName(argument));
    std::vector<char *> argv;
    for (QByteArray &argument : encoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0)
        return {};
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status))
        return {true, WTERMSIG(status)};
    return {false, WEXITSTATUS(status)};
}

} // namespace SelfChild
