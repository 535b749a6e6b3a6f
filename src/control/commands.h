// The function-key commands. Each is started by its key at a step boundary
// and never returns to the work it cut into.
#pragma once

namespace ta {

[[noreturn]] void clearBuffer();    // F1
[[noreturn]] void executeBuffer();  // F2
[[noreturn]] void quitProgram();    // F3
[[noreturn]] void showHelp();       // F4

void drainKeys();
void waitForKey();

}  // namespace ta
