// What an enhanced-keyboard PC BIOS's keyboard interrupt stores for a make
// code of scan code set 1 on a US keyboard, by the modifier held with it.
// The numeric pad's keys are named by what they do with Num Lock off; the
// grey keys, sent after an 0xE0 prefix, have the pad's make codes and a
// table of their own.
#pragma once
#include <stdint.h>

#include "platform/make_codes.h"

namespace ta::sim {

enum Modifier : uint8_t {
  kNoModifier = 0,
  kShift = 1,
  kCtrl = 2,
  kAlt = 4,
  // The right Alt as AltGr, where a keyboard layout has it; Alt to the BIOS.
  kAltGr = 8,
};

struct StoredKey {
  uint8_t character;
  uint8_t scan;
  // Both zero: the BIOS stores nothing for this combination.
  constexpr bool stores() const { return character != 0 || scan != 0; }
};

// Alt (AltGr) wins over Ctrl, Ctrl over Shift, as in the BIOS. The lock keys are
// the caller's business: they choose the modifiers to look up.
StoredKey biosKeyFor(MakeCode make, uint8_t modifiers, bool grey = false);

}  // namespace ta::sim
