// How a command takes over: the step boundary hands it here, and the
// program abandons the work it cut into and goes on in runProgram's frame,
// so the stack never grows from one command to the next.
#pragma once

namespace ta {

// The program's entry on every target, once the platform is installed:
// the frame every command starts from, then the start-up sequence.
[[noreturn]] void runProgram();

// The frame address at which the last command started; stays the same
// however many commands have run, since each abandons what it cut into.
// For the tests and the fuzzer that watch it: only the dispatch sees where
// a command starts.
const void* lastCommandFrame();

}  // namespace ta
