// Frames made on several threads and taken in order on the calling one: the
// frames of a sequence are rendered and encoded side by side, and written
// one after another in the order of their numbers.
#pragma once

#include <functional>

namespace Cli {

// The threads a sequence of `count` frames is made on: `threads` (the
// cores the process may run on, or --threads), no more than there are
// frames.
int frameThreads(int count, int threads);

// Calls make(worker, index) for every index first ... last on `workers`
// threads (worker 0 ... workers - 1 says which; one worker never runs two
// makes at once), and take(index) on the calling thread for each index in
// order, once its make has returned. At most `window` frames are made and
// not yet taken, so a caller can keep each in slot index % window. When
// take returns false no frame after it is taken, and no make is started
// once the frames already started have finished; run returns false then,
// true when every frame was taken. With one worker everything runs on the
// calling thread, make and take in turn.
bool runFrames(int first, int last, int workers, int window, const std::function<void(int worker, int index)> &make,
               const std::function<bool(int index)> &take);

} // namespace Cli
