// A file size limit (ulimit -f) for the tests of writing past one, with
// SIGXFSZ at its default action, which ends a program whose write goes past
// the limit unless the program takes the signal back: so a test never
// passes only because it handles the signal itself.
#pragma once

#include <csignal>

#include <sys/resource.h>

namespace FileSizeLimit {

// Limits this process to files of `bytes`, with SIGXFSZ at its default
// action and no core file should a signal end it: for a child, which keeps
// it.
inline void set(rlim_t bytes)
{
    std::signal(SIGXFSZ, SIG_DFL);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// The same for this process until destroyed, for a test that writes in
// its own process; it then gets its own limit and handling back.
class Scoped
{
public:
    explicit Scoped(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &savedLimit);
        ::getrlimit(RLIMIT_CORE, &savedCore);
        savedAction = std::signal(SIGXFSZ, SIG_DFL);
        set(bytes);
    }
    ~Scoped()
    {
        ::setrlimit(RLIMIT_FSIZE, &savedLimit);
        ::setrlimit(RLIMIT_CORE, &savedCore);
        std::signal(SIGXFSZ, savedAction);
    }
    Scoped(const Scoped &) = delete;
    Scoped &operator=(const Scoped &) = delete;

private:
    rlimit savedLimit{};
    rlimit savedCore{};
    void (*savedAction)(int) = SIG_DFL;
};

} // namespace FileSizeLimit
