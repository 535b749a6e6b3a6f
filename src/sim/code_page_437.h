// Code page 437 as the colour adapter's character ROM draws it: each byte's
// glyph, named by the Unicode character that looks the same. Every front end
// of the simulated PC shows its screen with these.
#pragma once
#include <stdint.h>

namespace ta::sim {

uint16_t codePointOf(uint8_t character);

}  // namespace ta::sim
