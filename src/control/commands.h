// The commands of F1, F2 and F3. Each is started by its key at a step
// boundary and never returns to the work it cut into.
#pragma once

namespace ta {

[[noreturn]] void clearBuffer();    // F1
[[noreturn]] void executeBuffer();  // F2
[[noreturn]] void quitProgram();    // F3

// kDrainReads non-waiting key reads, each result discarded.
void drainKeys();

}  // namespace ta
