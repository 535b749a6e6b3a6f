// The field templates through which numbers and short texts reach the screen
// at an exact width, and the centring rule for a text on an 80-column row.
#pragma once
#include <stdint.h>

#include "platform/text.h"

namespace ta {

constexpr int kMaxFieldWidth = 80;

// A "####"-style template of `width` columns: the integer right-aligned,
// blanks on the left. A value too wide for the field (only garbage pointer
// bytes can make one) keeps its rightmost characters, so the field never
// grows and nothing after it moves.
void numericField(int width, int16_t value);

// A "\  \"-style template of `width` columns: the text left-aligned, padded
// with blanks or cut to exactly that width.
void stringField(int width, Text text);

// An address in upper-case hexadecimal without leading zeros or prefix.
Text formatHex(uint16_t value, char out[4]);

// The column at which a text of `length` characters (at most 79) is centred.
int16_t centredColumn(int length);

}  // namespace ta
