// Rows 1-4 left of the buffer window: the head, last and tail addresses and
// the number of queued keys.
#pragma once
#include <stdint.h>

namespace ta {

// Row 1-3: the address in decimal at column 19, "&H" and hexadecimal at 26.
void showPointerValue(int row, int16_t address);
void showCount();

}  // namespace ta
