#pragma once
// The end of the process. It has one owner: whichever comes first of an
// interrupt, a failure that escapes the program and the program's return. The
// others cannot overtake it. Threads that are still running are discarded.

namespace rt {

// True for the first caller alone. Safe in a signal handler.
[[nodiscard]] bool claimEnd() noexcept;

// For the one whose claimEnd() took an interrupt: flushes the standard handles
// and raises SIGINT, which must have its default action again.
[[noreturn]] void endByInterrupt() noexcept;

// These two claim the end themselves; if it is taken, they sleep until it comes.
//
// Flushes the standard handles and exits with status 0. A failed write of
// standard output ends the process as endByFailure would.
[[noreturn]] void endNormally() noexcept;
// For the exception being handled: flushes standard output, reports the failure
// and exits with status 1; after a broken pipe, quietly and with status 0.
[[noreturn]] void endByFailure() noexcept;

}  // namespace rt
