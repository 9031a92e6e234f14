// Seams for the tests of writeFileAtomically and OutputSequence: they reach
// paths that the file system under a test would not take by itself, points
// in the middle of a write where a test sends a signal, and an order of
// writing that threads do not take by themselves. Only the tests include
// this (through the safefile_testing target); the programs never set them.
#pragma once

namespace SafeFile::Testing {

// Where the data goes before the rename. Unnamed uses an O_TMPFILE file
// where the file system has them (ext4, tmpfs) and falls back to Named
// otherwise (vfat, NFS, most FUSE file systems); Named always gives the
// temporary file a name, as those file systems need.
enum class TemporaryKind { Unnamed, Named };
void setTemporaryKind(TemporaryKind kind);

// Whether the new file takes extended attributes (an access ACL, user.*
// attributes). Refused makes setting one fail, as a file system does that
// shows the old file's but keeps none for a new one (some FUSE and network
// file systems): the replacement then keeps what the mode alone can say.
enum class Attributes { Kept, Refused };
void setAttributes(Attributes attributes);

// Points in a write of a regular file at which a hook runs. In a sequence
// the first two come on the thread that writes the file, the last on the
// thread that added it.
enum class WriteStage {
    Writing,   // half of the bytes are written to the temporary file
    Flushed,   // all of them are written and flushed, before the commit
    Committing // signals are held and the rename is next
};
using StageHook = void (*)(WriteStage stage);
void setStageHook(StageHook hook);

// Runs on the thread that writes file `index` of an OutputSequence, before
// the file is written (written false) and after it is written and flushed
// or has failed (written true): a test holds a file back with it.
using SequenceHook = void (*)(int index, bool written);
void setSequenceHook(SequenceHook hook);

} // namespace SafeFile::Testing
