// What the display says about each slot of the buffer.
#pragma once
#include <stdint.h>

#include "platform/text.h"

namespace ta {

struct SlotState {
  int16_t slotColor;    // 10 queued, 3 inactive, 13 the tail slot
  uint8_t windowGlyph;  // glyphForByte of the slot's first byte
  uint8_t marker;       // ' ', 'H', 'L' or 'T'
};

struct KeystrokeInfo {
  uint8_t firstByte;
  uint8_t secondByte;
  uint8_t glyph;
  Text keyType;
  Text description;
  Text status;
  Text comment;
};

// Indexed by slot number 1-16 through slotState(i).
SlotState& slotState(int slot);

uint8_t glyphForByte(uint8_t b);
// The description of a keystroke with a printable first byte (32-255).
Text standardDescription(uint8_t firstByte);
void classifySlots();
KeystrokeInfo decodeKeystroke(int slot);

void resetSlotStates();

}  // namespace ta
