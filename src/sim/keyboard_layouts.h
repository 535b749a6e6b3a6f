// Other countries' keyboards as DOS's KEYB lays them out under code page
// 437: for each key of the main block, the characters it types alone, with
// Shift and with AltGr, and which of them are dead keys, whose accent goes
// on the letter typed next. Each table is what DOSBox's KEYB stores for
// that country (tests/dos/key_survey.sh).
#pragma once
#include <stdint.h>

#include "platform/make_codes.h"

namespace ta::sim {

enum LayoutLevel : uint8_t { kPlainLevel, kShiftLevel, kAltGrLevel };
enum DeadLevels : uint8_t { kDeadPlain = 1, kDeadShift = 2, kDeadAltGr = 4 };

// In a character column: the key stores nothing there, for the layout's
// character is one code page 437 lacks (German AltGr-3, ³). A 0 leaves the
// key to the BIOS, AltGr as Alt, as KEYB does.
constexpr uint8_t kStoresNothing = 0xFF;

struct LayoutKey {
  MakeCode make;
  uint8_t characters[3];  // by LayoutLevel, in code page 437; a dead key's accent
  uint8_t deadLevels = 0;
  constexpr bool deadAt(LayoutLevel level) const { return (deadLevels >> level) & 1; }
};

// What a dead key's accent does to the letters typed after it; any other
// key gets the accent before it.
struct Accent {
  uint8_t accent;        // as a dead key's column has it, and a space after it stores
  const char* letters;   // the letters it goes on, and
  const char* accented;  // each of them with it
};

struct KeyboardLayout {
  const char* name;  // de, fr, uk, es
  const char* keyb;  // the KEYB code it is measured with: gr, fr, uk, sp
  const char* x;     // the X layout of the same keyboard: de, fr, gb, es
  const LayoutKey* keys;
  int keyCount;
  const Accent* accents;
  int accentCount;

  const LayoutKey* key(MakeCode make) const;
  const Accent* accentFor(uint8_t accent) const;
};

// The layout of that name, or nullptr.
const KeyboardLayout* layoutNamed(const char* name);
// The names, for messages: "de, fr, uk, es".
const char* layoutNames();
// The keys every layout lays out: the main block's that type characters.
constexpr bool isLayoutKey(MakeCode make) {
  const int code = codeOf(make);
  return (code >= 2 && code <= 13) || (code >= 16 && code <= 27) || (code >= 30 && code <= 41) ||
         (code >= 43 && code <= 53) || make == MakeCode::Extra102;
}

}  // namespace ta::sim
