// What an enhanced-keyboard PC BIOS's keyboard interrupt stores for a make
// code of scan code set 1 on a US keyboard, by the modifier held with it.
// The grey E0-prefixed keys are not here: the cursor keys are the numeric
// pad's, with Num Lock off.
#pragma once
#include <stdint.h>

namespace ta::sim {

enum Modifier : uint8_t {
  kNoModifier = 0,
  kShift = 1,
  kCtrl = 2,
  kAlt = 4,
};

struct StoredKey {
  uint8_t character;
  uint8_t scan;
  // Both zero: the BIOS stores nothing for this combination.
  constexpr bool stores() const { return character != 0 || scan != 0; }
};

// Make codes with a name of their own; the letter and digit keys are best
// read from the table itself.
constexpr uint8_t kMakeEsc = 1;
constexpr uint8_t kMake1 = 2;
constexpr uint8_t kMake5 = 6;
constexpr uint8_t kMakeEquals = 13;
constexpr uint8_t kMakeBackspace = 14;
constexpr uint8_t kMakeTab = 15;
constexpr uint8_t kMakeQ = 16;
constexpr uint8_t kMakeI = 23;
constexpr uint8_t kMakeLeftBracket = 26;
constexpr uint8_t kMakeEnter = 28;
constexpr uint8_t kMakeCtrl = 29;
constexpr uint8_t kMakeA = 30;
constexpr uint8_t kMakeH = 35;
constexpr uint8_t kMakeLeftShift = 42;
constexpr uint8_t kMakeZ = 44;
constexpr uint8_t kMakeX = 45;
constexpr uint8_t kMakeB = 48;
constexpr uint8_t kMakeSlash = 53;
constexpr uint8_t kMakeRightShift = 54;
constexpr uint8_t kMakePadStar = 55;
constexpr uint8_t kMakeAlt = 56;
constexpr uint8_t kMakeSpace = 57;
constexpr uint8_t kMakeCapsLock = 58;
constexpr uint8_t kMakeF1 = 59;
constexpr uint8_t kMakeF2 = 60;
constexpr uint8_t kMakeF3 = 61;
constexpr uint8_t kMakeF4 = 62;
constexpr uint8_t kMakeF5 = 63;
constexpr uint8_t kMakeF6 = 64;
constexpr uint8_t kMakeF10 = 68;
constexpr uint8_t kMakeNumLock = 69;
constexpr uint8_t kMakeScrollLock = 70;
constexpr uint8_t kMakeHome = 71;
constexpr uint8_t kMakeUp = 72;
constexpr uint8_t kMakePgUp = 73;
constexpr uint8_t kMakePadMinus = 74;
constexpr uint8_t kMakeLeft = 75;
constexpr uint8_t kMakePad5 = 76;
constexpr uint8_t kMakeRight = 77;
constexpr uint8_t kMakePadPlus = 78;
constexpr uint8_t kMakeEnd = 79;
constexpr uint8_t kMakeDown = 80;
constexpr uint8_t kMakePgDn = 81;
constexpr uint8_t kMakeIns = 82;
constexpr uint8_t kMakeDel = 83;
constexpr uint8_t kMakeF11 = 87;
constexpr uint8_t kMakeF12 = 88;
constexpr uint8_t kHighestMakeCode = 88;  // F12

// Alt wins over Ctrl, Ctrl over Shift, as in the BIOS.
StoredKey biosKeyFor(uint8_t makeCode, uint8_t modifiers);

}  // namespace ta::sim
