// What the library asks of the test seams (testing/safefile/testing.h):
// nothing happens here unless a test has set one.
#pragma once

#include "safefile/testing.h"

namespace SafeFile::Hooks {

// Runs the stage hook, if a test set one.
void reachStage(Testing::WriteStage stage);

// Whether a replacement may be written to an unnamed temporary file: true
// unless a test asked for named ones.
bool unnamedAllowed();

// Whether extended attributes may be set on a new file: true unless a
// test refused them.
bool attributesAllowed();

// The sequence hook, or null.
Testing::SequenceHook sequenceHook();

} // namespace SafeFile::Hooks
