#pragma once
// Lightweight threads: bodies queued to the processor slots and run there to
// completion. Starting one costs an allocation and a queue entry, not an
// operating-system thread.
//
// A body is never suspended part-way: a body that blocks on a cell keeps its
// slot's thread, which meanwhile runs other queued bodies itself, nested on
// the same stack. A body can therefore only go on once every body nested
// above it has ended; a body that waits for one started after it is fine, one
// that waits for a body that is itself waiting for it is not.

#include <functional>

namespace rt {

// Starts a thread running body on the calling thread's processor slots
// (Slots::current()). A failure that escapes body is reported and ends that
// thread alone. What body holds is destroyed as soon as it ends.
void startThread(std::function<void()> body);

// True while the calling thread runs the body of a started thread.
bool inStartedThread() noexcept;

}  // namespace rt
