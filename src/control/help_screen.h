// The command of F4: a screen of help text, a key to leave it, and the
// live display drawn anew with an empty buffer.
#pragma once

namespace ta {

[[noreturn]] void showHelp();

// Reads keys without pause until one comes; that key is taken out.
void waitForKey();

}  // namespace ta
