// Code page 437 as the colour adapter's character ROM draws it: each byte's
// glyph, named by the Unicode character that looks the same. Every front end
// of the simulated PC shows its screen with these.
#pragma once
#include <stdint.h>

namespace ta::sim {

uint16_t codePointOf(uint8_t character);
// The other way, for a typed character: printable ASCII and the characters
// of bytes 128-254; -1 when code page 437 has no such character.
int characterOf(uint32_t codePoint);

}  // namespace ta::sim
