// What the slot table says about one slot: both bytes, the glyph, the kind
// of keystroke, its description, whether it is queued and which pointer
// stands on it.
#pragma once
#include <stdint.h>

#include "platform/text.h"

namespace ta {

struct KeystrokeInfo {
  uint8_t firstByte;
  uint8_t secondByte;
  uint8_t glyph;
  Text keyType;
  Text description;
  Text status;
  Text comment;
};

// The description of a keystroke with a printable first byte (32-255).
Text standardDescription(uint8_t firstByte);

// Reads the slot's two bytes now, not when the window was drawn: a key
// stored since shows here first, judged against the pointers of the
// snapshot the refresh works from.
KeystrokeInfo decodeKeystroke(int slot);

}  // namespace ta
