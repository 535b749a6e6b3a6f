// What the non-waiting key read returns, and the reads of a drain.
#pragma once
#include <stdint.h>

namespace ta {

// Nothing, one character, or for a keystroke without a character the two
// characters 0 and its extended code.
struct KeyText {
  uint8_t length = 0;
  uint8_t bytes[2] = {0, 0};

  constexpr bool empty() const { return length == 0; }

  // What the key read returns for a slot's two bytes.
  static constexpr KeyText of(uint8_t character, uint8_t scan) {
    KeyText key;
    key.length = character == 0 ? 2 : 1;
    key.bytes[0] = character;
    key.bytes[1] = character == 0 ? scan : 0;
    return key;
  }
};

// The first read after Ctrl-Break: the character 3, and nothing removed.
constexpr KeyText kCtrlBreakKeyText = KeyText::of(3, 0);

// The commands empty the buffer with this many reads in a row: more than
// the keys it holds (kMostKeysQueued), so keys typed during the reads go too.
constexpr int kDrainReads = 50;

}  // namespace ta
