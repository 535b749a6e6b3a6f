// What an enhanced-keyboard BIOS's keyboard interrupt does with the make
// and break codes of the keys: the shift and lock state it keeps in the data
// area (40:17, 40:18, 40:96), the Alt + numeric pad entry it gathers at 40:19
// and stores when Alt goes up, and the keystroke it stores for a key, looked
// up with the modifiers held and the locks applied.
#pragma once
#include <stdint.h>

#include "platform/make_codes.h"
#include "sim/bios_key_table.h"

namespace ta::sim {

struct KeyboardAction {
  enum class Kind : uint8_t { kNothing, kStore, kCtrlBreak };
  Kind kind = Kind::kNothing;
  StoredKey key{};
};

// `dataArea` is the data area's 256 bytes from 0x400. A make code while the
// key is down already is a typematic repeat.
KeyboardAction keyMade(uint8_t* dataArea, MakeCode make, bool grey);
KeyboardAction keyBroken(uint8_t* dataArea, MakeCode make, bool grey);

// The Shift, Ctrl and Alt the data area says are down (Modifier bits).
uint8_t heldModifiers(const uint8_t* dataArea);

// The digit a key of the numeric pad types with Alt held, or -1: the pad's
// own keys, not their grey twins, and not its - + *.
int padDigit(MakeCode make, bool grey);

}  // namespace ta::sim
