// The start-up sequence, and the restart and the return from the help
// screen that run parts of it again.
#pragma once

namespace ta {

[[noreturn]] void startupSequence();
// Step 5 of the start-up sequence onwards: where the help screen goes on.
[[noreturn]] void continueAtDrawFrame();
// The restart of the clear-buffer command: all state and all key traps gone,
// then the start-up sequence from its first step.
[[noreturn]] void restartProgram();

void installKeyTraps();
void initVariables();
void setupScreen();

}  // namespace ta
