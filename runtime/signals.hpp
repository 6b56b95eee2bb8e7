#pragma once
// The signals that the process handles itself.

namespace rt {

// Makes a write to a closed pipe fail with EPIPE instead of ending the process.
//
// Makes the first interrupt claim the end of the process (see ending.hpp), with
// no polling by the computation. A second one kills the process at once,
// whoever owns its end and even while a flush is blocked; so does the first
// where the system refuses the thread that would flush. An interrupt that the
// parent process set to be ignored stays ignored.
void installSignalHandling();

}  // namespace rt
