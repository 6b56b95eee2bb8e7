#pragma once
// The life of the process: start-up, the top-level failure handler, shut-down.

namespace rt {

using Program = void (*)();

// Sets the character-type locale from the environment, makes one processor slot
// per online processor, takes over SIGPIPE and SIGINT (see signals.hpp), runs
// program in the calling thread, and ends the process (see ending.hpp).
[[noreturn]] void runProcess(Program program);

}  // namespace rt
