// Writes through DOS: text to a standard handle, and whole files for the
// test build's screen dumps and the test tools. A file appears under its
// name only once it is complete: it is written under a scratch name and
// renamed, so whoever watches the directory never reads half a file.
#pragma once
#include <stdint.h>

namespace ta::dos {

// handle: 1 for standard output (which the shell may redirect), 2 for
// standard error.
bool writeToHandle(uint16_t handle, const void* data, uint16_t length);

// name: a NUL-terminated 8.3 name in the current directory.
bool writeWholeFile(const char* name, const void* data, uint16_t length);

}  // namespace ta::dos
