// The signals a user or the desktop sends to end a program (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT), kept from leaving a temporary file behind: a handler
// removes the temporary file that has a name, and the steps that name or
// rename one run with the signals held.
#pragma once

#include <QByteArray>

#include <array>
#include <csignal>

namespace SafeFile {

// Installs a handler for the length of a write, for each ending signal the
// program does not ignore, and restores the program's own handling
// afterwards. A signal that would end the program removes the named
// temporary file (nameTemporary) and then ends it as it would have; one the
// program handles itself is passed on when this is destroyed, once the
// write is done.
class CleanupOnSignal
{
public:
    CleanupOnSignal();
    ~CleanupOnSignal();
    CleanupOnSignal(const CleanupOnSignal &) = delete;
    CleanupOnSignal &operator=(const CleanupOnSignal &) = delete;

private:
    std::array<bool, 4> installed{}; // for each ending signal, in the order above
};

// Holds the ending signals back on this thread for a step that must not be
// cut in two: creating and naming a temporary file, and renaming it.
class HeldSignals
{
public:
    HeldSignals();
    ~HeldSignals();
    HeldSignals(const HeldSignals &) = delete;
    HeldSignals &operator=(const HeldSignals &) = delete;

private:
    sigset_t previous;
};

// The temporary file the handler removes, if any. All three are called
// with the ending signals held.
void nameTemporary(const QByteArray &name);
// Removes the file `name` and forgets it.
void removeTemporary(const QByteArray &name);
// Forgets it: it has taken its final name.
void forgetTemporary();

} // namespace SafeFile
