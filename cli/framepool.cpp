// Frames made side by side, taken in order.
#include "cli/framepool.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace Cli {

namespace {

// What the threads share, under one mutex.
class Frames
{
public:
    // `next` is the index to hand out and `taken` the index to take next. `made` has one slot per
    // window place, indexed by index % window, so the window must be at least 1.
    Frames(int first, int last, int window) : next(first), last(last), taken(first), window(window), made(window) {}

    // The next index to make, or -1 when there is none to start.
    int start()
    {
        std::unique_lock lock(mutex);
        // A worker waits while `next` is a full window ahead of `taken`, so no slot is reused
        // before it is taken. For example, with window 4 and taken 10, indices 10 to 13 may start
        // and 14 waits.
        changed.wait(lock, [this] { return stopped || next > last || next < taken + window; });
        if (stopped || next > last)
            return -1;
        return next++;
    }

    void finished(int index)
    {
        {
            const std::lock_guard lock(mutex);
            made[std::size_t(index % window)] = true;
        }
        // Wakes both the taker and the waiting workers, since all of them wait on one condition.
        changed.notify_all();
    }

    // Waits until frame `index`, the next to take, is made.
    void waitFor(int index)
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this, index] { return bool(made[std::size_t(index % window)]); });
        // The slot is cleared so that index + window can reuse it.
        made[std::size_t(index % window)] = false;
    }

    void takenUpTo(int index)
    {
        {
            const std::lock_guard lock(mutex);
            // Moving `taken` past this index lets one more index start.
            taken = index + 1;
        }
        changed.notify_all();
    }

    void stop()
    {
        {
            const std::lock_guard lock(mutex);
            // Waiting workers wake up and get -1. Frames already being made still finish.
            stopped = true;
        }
        changed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    int next;
    const int last;
    int taken;
    const int window;
    std::vector<char> made;
    bool stopped = false;
};

} // namespace

int frameThreads(int count, int threads)
{
    // Bounds the frame count to between 1 and the thread count. For example, 3 frames on 8 threads
    // gives 3, 20 frames gives 8, and 0 frames gives 1.
    return std::clamp(count, 1, std::max(1, threads));
}

bool runFrames(int first, int last, int workers, int window, const std::function<void(int worker, int index)> &make,
               const std::function<bool(int index)> &take)
{
    // A single worker makes and takes each frame in turn on the caller's thread, as worker 0.
    if (workers <= 1) {
        for (int index = first; index <= last; ++index) {
            make(0, index);
            if (!take(index))
                return false;
        }
        return true;
    }

    Frames frames(first, last, window);
    std::vector<std::jthread> threads;
    threads.reserve(std::size_t(workers));
    for (int worker = 0; worker < workers; ++worker) {
        threads.emplace_back([&frames, &make, worker] {
            for (int index = frames.start(); index >= 0; index = frames.start()) {
                make(worker, index);
                frames.finished(index);
            }
        });
    }
    bool all = true;
    // `take` runs on the caller's thread in index order, whatever order the workers finish in.
    for (int index = first; all && index <= last; ++index) {
        frames.waitFor(index);
        all = take(index);
        frames.takenUpTo(index);
    }
    if (!all)
        frames.stop();
    // The jthreads join as the vector is destroyed on return, so every worker has ended before the
    // result is seen.
    return all;
}

} // namespace Cli
