// Writing a sequence of files (the frames of an animation) as safely as one
// and several times faster than one after another: writing and flushing a
// file mostly waits for the disk, so several are written at once.
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace SafeFile {

// Each file is written as writeFileAtomically writes one: complete and
// flushed to the disk before it takes its name, its old contents kept and
// nothing left behind when it fails, devices and pipes written in place.
// Up to eight files are written and flushed at once on threads of their
// own; each takes its name on the calling thread in the order the files
// were added, and only once every file before it has. A file that fails
// beside others (on a disk that is nearly full the others may have taken
// its room) is written again alone, and so is every file after it. After a
// failure no later file takes its name: the files before it are all in
// place, the one that failed left nothing, and the ones after it are
// dropped; the failure is the one writing the files one by one would meet.
class OutputSequence
{
public:
    struct Failure {
        int index = -1; // the failed file's number, counting from 0 in the order added
        QString error;  // why, in plain words
    };

    OutputSequence();
    // Drops the files that have not taken their names.
    ~OutputSequence();
    OutputSequence(const OutputSequence &) = delete;
    OutputSequence &operator=(const OutputSequence &) = delete;

    // Adds the next file. False once a file has failed, this one or one
    // before it (failure() says which): nothing more is written then.
    bool add(const QString &path, const QByteArray &bytes);

    // Waits until every file added has its name, then flushes their folders
    // to the disk, which puts the names there. False if a file failed.
    bool finish();

    // The first file that failed; index -1 while none has.
    const Failure &failure() const;

private:
    class Writer;
    std::unique_ptr<Writer> writer;
};

} // namespace SafeFile
