#pragma once
// The signals that the process handles itself.

namespace rt {

// Makes a write to a closed pipe fail with EPIPE instead of ending the
// process, and turns the first interrupt into the end of the process: standard
// output and then standard error are flushed and the process is killed by
// SIGINT; a second interrupt meanwhile kills it at once. Call it before any
// other thread is started: threads inherit the mask that keeps SIGINT for the
// watcher, so the computation is never interrupted and never polls. An
// interrupt that the parent process set to be ignored stays ignored.
void installSignalHandling();

}  // namespace rt
