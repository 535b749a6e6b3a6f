// A queued keystroke as short readable text, for telling the user which keys
// were left queued when they cannot be handed on: the character itself, or a
// name in angle brackets ("<Enter>", "<Ctrl-A>", "<Alt-F>", "<extended 133>").
#pragma once
#include <stdint.h>

#include "platform/text.h"

namespace ta {

// A slot of a key without a character: first byte 0, or the enhanced
// keyboard's markers 0xE0 and 0xF0 before a scan code. (A character typed
// by code has scan code 0, so 0xE0 and 0xF0 alone are characters.)
constexpr bool isKeyWithoutCharacter(uint8_t character, uint8_t scan) {
  return character == 0 || ((character == 0xE0 || character == 0xF0) && scan != 0);
}

struct KeystrokeText {
  static constexpr int kCapacity = 24;  // the longest name and its brackets
  char bytes[kCapacity];                // code page 437
  uint8_t length;

  Text text() const { return Text(bytes, length); }
};

KeystrokeText describeKeystroke(uint8_t character, uint8_t scan);

}  // namespace ta
