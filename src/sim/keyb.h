// What DOS's KEYB does with a key going down before the BIOS sees it: for
// the keys of the main block it stores the layout's character itself, and
// leaves every other key, and Alt with any key, to the BIOS. The layout is
// one of its tables (keyboard_layouts.h) or, for a keyboard that knows the
// user's layout (a browser, kitty), the character that keyboard says the
// key typed. One rule for both:
//  - a key's characters are stored with the scan code of the US key of the
//    letter it types (German Z is stored with the scan code of the US Z,
//    for programs that tell keys by their scan code), any other key's with
//    its own;
//  - AltGr is the right Alt (or, where the keyboard says which character
//    it typed, any Alt it typed one with); a key with nothing there goes to
//    the BIOS as with Alt;
//  - Ctrl with a letter stores its control code, with the letter's scan
//    code as above; Ctrl with any other key goes to the BIOS;
//  - a dead key stores nothing; the letter after it is stored with the
//    accent where the accent goes on it, the accent alone after a space,
//    and the accent then the key's own keystroke after any other key;
//    accents and composed letters with the scan code of the key pressed.
#pragma once
#include <stdint.h>

#include "platform/make_codes.h"
#include "sim/bios_key_table.h"
#include "sim/keyboard_layouts.h"
#include "sim/typed_character.h"

namespace ta::sim {

struct KeybState {
  const KeyboardLayout* layout = nullptr;  // none: a US PC, without KEYB
  uint8_t pendingAccent = 0;               // the last key was this dead key
};

struct KeybOutcome {
  StoredKey keys[2] = {};
  int count = 0;
  bool toBios = true;  // the key goes on to the BIOS (after the keys stored)
};

// `modifiers`: the Modifier bits held, kAltGr among them; `typed`: the
// keyboard's own character for the key, or kNone to look it up.
KeybOutcome keybMade(KeybState& state, MakeCode make, bool grey, uint8_t modifiers, bool capsLock,
                     const TypedCharacter& typed);

}  // namespace ta::sim
