// A queued keystroke as short readable text, for telling the user which keys
// were left queued when they cannot be handed on: the character itself, or a
// name in angle brackets ("<Enter>", "<Ctrl-A>", "<Alt-F>", "<extended 154>").
#pragma once
#include <stdint.h>

#include "decode/key_names.h"
#include "platform/text.h"

namespace ta {

struct KeystrokeText {
  static constexpr int kCapacity = 24;  // the longest name and its brackets
  char bytes[kCapacity];                // code page 437
  uint8_t length;

  Text text() const { return Text(bytes, length); }
};

KeystrokeText describeKeystroke(uint8_t character, uint8_t scan);

}  // namespace ta
