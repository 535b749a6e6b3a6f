// The keys that type a character on one of KEYB's layouts, for a terminal
// that sends only the characters (--layout): the key, at the level that has
// it, or a dead key and the key after it (a letter with its accent, or the
// accent alone, typed with a space), as the user must have typed them.
#pragma once
#include <stdint.h>

#include "sim/keyboard_layouts.h"
#include "term/input/key_tables.h"

namespace ta::term {

struct LayoutPresses {
  PcKey keys[2];
  int count = 0;
};

// None where the layout cannot type the character.
LayoutPresses layoutPresses(const ta::sim::KeyboardLayout& layout, uint32_t codePoint);
// The key that types a code page 437 character without a dead key, with
// Shift or kAltGr where that level has it; no key where the layout has none.
PcKey layoutKey(const ta::sim::KeyboardLayout& layout, uint8_t character);

}  // namespace ta::term
