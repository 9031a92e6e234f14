// Removing a named temporary file when a signal ends the program, and
// holding the ending signals for the steps that must not be cut.
#include "endingsignals.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>

#include <pthread.h>
#include <unistd.h>

namespace SafeFile {

namespace {

// Ctrl-C, kill, a closed terminal and Ctrl-\ (which also dumps core)
constexpr std::array<int, 4> EndingSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The name lives in static storage, as a handler may read nothing else.
char temporaryName[PATH_MAX + 1];
std::atomic<bool> temporaryNamed{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read from a signal handler");
std::array<struct sigaction, EndingSignals.size()> previousActions;
std::array<volatile sig_atomic_t, EndingSignals.size()> deferredSignals{};

std::size_t slotOf(int signal)
{
    return std::size_t(std::find(EndingSignals.begin(), EndingSignals.end(), signal) - EndingSignals.begin());
}

bool endsTheProgram(const struct sigaction &action)
{
    return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_DFL;
}

// A signal that would end the program removes the temporary file and then
// ends it as it would have; one that the program handles itself waits for
// the write to finish.
void onEndingSignal(int signal)
{
    const std::size_t slot = slotOf(signal);
    if (slot >= EndingSignals.size())
        return;
    if (endsTheProgram(previousActions[slot])) {
        if (temporaryNamed.load())
            ::unlink(temporaryName);
        ::sigaction(signal, &previousActions[slot], nullptr);
        // Held until this handler returns, then delivered with its default action
        ::raise(signal);
        return;
    }
    deferredSignals[slot] = 1;
}

} // namespace

CleanupOnSignal::CleanupOnSignal()
{
    static_assert(std::tuple_size_v<decltype(installed)> == EndingSignals.size());
    for (std::size_t slot = 0; slot < EndingSignals.size(); ++slot) {
        ::sigaction(EndingSignals[slot], nullptr, &previousActions[slot]);
        installed[slot] = (previousActions[slot].sa_flags & SA_SIGINFO) != 0
            || previousActions[slot].sa_handler != SIG_IGN;
        if (!installed[slot])
            continue;
        struct sigaction action {};
        action.sa_handler = onEndingSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        for (const int signal : EndingSignals)
            sigaddset(&action.sa_mask, signal);
        ::sigaction(EndingSignals[slot], &action, nullptr);
    }
}

CleanupOnSignal::~CleanupOnSignal()
{
    for (std::size_t slot = 0; slot < EndingSignals.size(); ++slot) {
        if (installed[slot])
            ::sigaction(EndingSignals[slot], &previousActions[slot], nullptr);
    }
    for (std::size_t slot = 0; slot < EndingSignals.size(); ++slot) {
        if (deferredSignals[slot]) {
            deferredSignals[slot] = 0;
            ::raise(EndingSignals[slot]);
        }
    }
}

HeldSignals::HeldSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : EndingSignals)
        sigaddset(&set, signal);
    ::pthread_sigmask(SIG_BLOCK, &set, &previous);
}

HeldSignals::~HeldSignals()
{
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void nameTemporary(const QByteArray &name)
{
    std::memcpy(temporaryName, name.constData(), std::size_t(name.size()) + 1);
    temporaryNamed.store(true);
}

void removeTemporary(const QByteArray &name)
{
    ::unlink(name.constData());
    temporaryNamed.store(false);
}

void forgetTemporary()
{
    temporaryNamed.store(false);
}

} // namespace SafeFile
