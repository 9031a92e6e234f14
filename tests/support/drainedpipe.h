// A pipe whose read end a thread of its own empties, a few bytes at a time,
// for the tests of writing to a pipe through its write end.
#pragma once

#include <QByteArray>

#include <cstddef>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

class DrainedPipe
{
public:
    // Reads `chunk` bytes at a time; `valid()` is false when no pipe could be made.
    explicit DrainedPipe(std::size_t chunk = 4096)
    {
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return;
        reader = std::thread([this, chunk] {
            QByteArray buffer(qsizetype(chunk), '\0');
            ssize_t got = 0;
            while ((got = ::read(ends[0], buffer.data(), chunk)) > 0)
                received.append(buffer.constData(), got);
        });
    }
    ~DrainedPipe() { finish(); }
    DrainedPipe(const DrainedPipe &) = delete;
    DrainedPipe &operator=(const DrainedPipe &) = delete;

    bool valid() const { return ends[0] >= 0; }
    int writeEnd() const { return ends[1]; }

    // Closes the write end, waits until everything is read, and returns it.
    QByteArray finish()
    {
        if (ends[1] >= 0)
            ::close(ends[1]);
        ends[1] = -1;
        if (reader.joinable())
            reader.join();
        if (ends[0] >= 0)
            ::close(ends[0]);
        ends[0] = -1;
        return received;
    }

private:
    int ends[2] = {-1, -1};
    std::thread reader;
    QByteArray received;
};
