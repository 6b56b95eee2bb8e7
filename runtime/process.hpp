#pragma once
// Start-up, the top-level failure handler and shut-down.

namespace rt {

using Program = void (*)();

// Runs a whole process: sets the character-type locale from the environment,
// takes over SIGPIPE and SIGINT (see signals.hpp), starts the runtime, runs
// program under the top-level failure handler, and shuts down. Never returns:
// the process ends with status 0 after program returns, 1 after a reported
// failure.
[[noreturn]] void runProcess(int argc, char** argv, Program program);

// Flushes standard output and then standard error and ends the process with
// status, discarding threads that are still running. A broken pipe ends it
// quietly with status 0; any other failed write of standard output is reported
// and ends it with status 1.
[[noreturn]] void shutDown(int status);

// Ends the process after a failure that escaped the program: flushes the
// standard handles, reports text and exits with status 1.
[[noreturn]] void failProcess(const char* text);

}  // namespace rt
