// Start-up and the live display's main loop.
#pragma once

namespace ta {

// The program's entry on every target, once the platform is installed.
[[noreturn]] void runProgram();

[[noreturn]] void startupSequence();
// Step 5 of the start-up sequence onwards: where the help screen goes on.
[[noreturn]] void continueAtDrawFrame();
// The restart of the clear-buffer command: all state and all key traps gone,
// then the start-up sequence from its first step.
[[noreturn]] void restartProgram();

void installKeyTraps();
void initVariables();
void setupScreen();
[[noreturn]] void pollLoop();

// The frame address at which the last command started; stays the same
// however many commands have run, since each abandons what it cut into.
const void* lastCommandFrame();

}  // namespace ta
