// Writing a sequence of files with several of them under way at once.
#include "safefile/outputsequence.h"

#include "destination.h"
#include "hooks.h"
#include "replace.h"

#include <QList>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <pthread.h>

namespace SafeFile {

namespace {

// Files written and flushed at once. Measured on a shared virtual disk,
// 360 files of 192 KB: a tenth of the time they take one by one while the
// disk was busy, two thirds while it was idle; sixteen gained nothing more.
constexpr std::size_t FilesUnderWay = 8;

} // namespace

class OutputSequence::Writer
{
public:
    ~Writer()
    {
        {
            const std::lock_guard lock(mutex);
            stopping = true;
            waiting.clear();
        }
        workAdded.notify_all();
        for (std::thread &thread : threads)
            thread.join();
        for (const std::shared_ptr<File> &file : inOrder)
            discard(file->prepared.file);
    }

    bool add(const QString &path, const QByteArray &bytes)
    {
        const int index = added++;
        if (failed())
            return false;
        auto file = std::make_shared<File>();
        file->index = index;
        file->path = path;
        file->bytes = bytes;

        // A device, a pipe or a refusal is dealt with as a single file is,
        // in its turn; so is every file once the sequence writes alone,
        // which looks its name up itself
        startThreads();
        if (!alone)
            file->destination = destinationOf(path);
        if (alone || file->destination.way != Destination::Way::Replace) {
            while (!inOrder.empty())
                nameFirst();
            if (!failed())
                writeAlone(*file);
            return !failed();
        }

        // Hand it to a thread; name the files that are ready, and wait for
        // the first while too many are under way
        {
            const std::lock_guard lock(mutex);
            waiting.push_back(file);
            inOrder.push_back(file);
        }
        workAdded.notify_one();
        while (!inOrder.empty() && (inOrder.size() > FilesUnderWay || isReady(*inOrder.front())))
            nameFirst();
        return !failed();
    }

    bool finish()
    {
        while (!inOrder.empty())
            nameFirst();
        flushFolders(named);
        named.clear();
        return !failed();
    }

    const Failure &firstFailure() const { return failure; }

private:
    struct File {
        int index = 0;
        QString path;
        Destination destination;
        QByteArray bytes;
        PreparedFile prepared;
        bool ready = false; // prepared, or failed to be
    };

    bool failed() const { return failure.index >= 0; }

    void fail(int index, const QString &error)
    {
        if (!failed())
            failure = Failure{index, error};
    }

    bool isReady(const File &file)
    {
        const std::lock_guard lock(mutex);
        return file.ready;
    }

    // Waits for the first file under way and gives it its name, or drops it
    // after a failure.
    void nameFirst()
    {
        const std::shared_ptr<File> file = inOrder.front();
        {
            std::unique_lock lock(mutex);
            fileReady.wait(lock, [&file] { return file->ready; });
        }
        inOrder.pop_front();
        if (failed()) {
            discard(file->prepared.file);
            return;
        }

        // A file that failed beside others may have failed only because of
        // them (a disk that was nearly full), and a file system without
        // unnamed files needs a named temporary file: from here on the
        // sequence writes each file alone, as a single file is written, this
        // one first
        if (alone || !file->prepared.error.isEmpty() || file->prepared.unnamedUnsupported) {
            dropFilesUnderWay();
            discard(file->prepared.file);
            writeAlone(*file);
            return;
        }
        QString error;
        if (!commit(file->prepared.file, file->destination.target, file->destination.exists, &error))
            fail(file->index, error);
        else
            named.append(file->destination.target);
    }

    // Writes a file as writeFileAtomically does, looking again at what its
    // name is now.
    void writeAlone(const File &file)
    {
        QString error;
        if (!writeFileAtomically(file.path, file.bytes, &error))
            fail(file.index, error);
    }

    // Stops the threads' work on the files after the first: waits for what
    // they are writing and drops all they made, which frees its room on the
    // disk. The files stay in order, to be written alone.
    void dropFilesUnderWay()
    {
        alone = true;
        {
            std::unique_lock lock(mutex);
            for (const std::shared_ptr<File> &file : waiting)
                file->ready = true;
            waiting.clear();
            fileReady.wait(lock, [this] {
                return std::all_of(inOrder.begin(), inOrder.end(), [](const std::shared_ptr<File> &file) {
                    return file->ready;
                });
            });
        }
        for (const std::shared_ptr<File> &file : inOrder)
            discard(file->prepared.file);
    }

    // The threads take no signal: the ending signals reach the calling
    // thread, which holds them while a file takes its name. Without a
    // single thread the sequence writes alone.
    void startThreads()
    {
        if (started)
            return;
        started = true;
        sigset_t all;
        sigset_t previous;
        sigfillset(&all);
        ::pthread_sigmask(SIG_BLOCK, &all, &previous);
        try {
            for (std::size_t i = 0; i < FilesUnderWay; ++i)
                threads.emplace_back([this] { prepareFiles(); });
        } catch (const std::system_error &) {
            alone = threads.empty();
        }
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }

    void prepareFiles()
    {
        for (;;) {
            std::shared_ptr<File> file;
            {
                std::unique_lock lock(mutex);
                workAdded.wait(lock, [this] { return stopping || !waiting.empty(); });
                if (waiting.empty())
                    return;
                file = waiting.front();
                waiting.pop_front();
            }
            const Testing::SequenceHook hook = Hooks::sequenceHook();
            if (hook)
                hook(file->index, false);
            PreparedFile prepared = prepareUnnamed(file->destination.target, file->destination.existing(), file->bytes);
            if (hook)
                hook(file->index, true);
            {
                const std::lock_guard lock(mutex);
                file->prepared = std::move(prepared);
                file->ready = true;
            }
            fileReady.notify_all();
        }
    }

    // Shared with the threads, under the mutex: the files waiting for a
    // thread, each file's `prepared` and `ready`, and `stopping`
    std::mutex mutex;
    std::condition_variable workAdded;
    std::condition_variable fileReady;
    std::deque<std::shared_ptr<File>> waiting;
    bool stopping = false;
    std::vector<std::thread> threads;
    bool started = false;

    // The calling thread's own
    std::deque<std::shared_ptr<File>> inOrder; // added and not yet named, oldest first
    QList<QByteArray> named;                   // named since the folders were flushed
    int added = 0;
    bool alone = false; // every file written as a single file is, one after another
    Failure failure;
};

OutputSequence::OutputSequence() : writer(std::make_unique<Writer>()) {}

OutputSequence::~OutputSequence() = default;

bool OutputSequence::add(const QString &path, const QByteArray &bytes)
{
    return writer->add(path, bytes);
}

bool OutputSequence::finish()
{
    return writer->finish();
}

const OutputSequence::Failure &OutputSequence::failure() const
{
    return writer->firstFailure();
}

} // namespace SafeFile
