// The state behind the test seams, and the library's reading of it.
#include "hooks.h"

#include <atomic>

namespace SafeFile {

namespace {
// Starts as Unnamed, so unnamedAllowed answers true until a test stores another kind.
std::atomic<Testing::TemporaryKind> kindSet{Testing::TemporaryKind::Unnamed};
// Starts as Kept, so attributesAllowed answers true until a test stores another value.
std::atomic<Testing::Attributes> attributesSet{Testing::Attributes::Kept};
// Null until a test sets one, so reachStage does nothing in a normal run.
std::atomic<Testing::StageHook> stageHookSet{nullptr};
std::atomic<Testing::SequenceHook> sequenceHookSet{nullptr};
} // namespace

void Testing::setTemporaryKind(TemporaryKind kind)
{
    kindSet.store(kind);
}

void Testing::setAttributes(Attributes attributes)
{
    attributesSet.store(attributes);
}

void Testing::setStageHook(StageHook hook)
{
    stageHookSet.store(hook);
}

void Testing::setSequenceHook(SequenceHook hook)
{
    sequenceHookSet.store(hook);
}

void Hooks::reachStage(Testing::WriteStage stage)
{
    // The hook is loaded once into a local, so the null check and the call use the same value even
    // if a test swaps it meanwhile.
    if (const Testing::StageHook hook = stageHookSet.load())
        hook(stage);
}

bool Hooks::unnamedAllowed()
{
    return kindSet.load() == Testing::TemporaryKind::Unnamed;
}

bool Hooks::attributesAllowed()
{
    return attributesSet.load() == Testing::Attributes::Kept;
}

Testing::SequenceHook Hooks::sequenceHook()
{
    // Null while no test has set one, so a caller checks before calling it.
    return sequenceHookSet.load();
}

} // namespace SafeFile
