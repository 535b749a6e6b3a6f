// What the buffer window says about each slot: its colour, its glyph and
// the pointer standing on it, for all sixteen slots once per refresh.
#pragma once
#include <stdint.h>

namespace ta {

struct SlotState {
  int16_t slotColor;    // 10 queued, 3 inactive, 13 the tail slot
  uint8_t windowGlyph;  // glyphForSlot of the slot's two bytes
  uint8_t marker;       // ' ', 'H', 'L' or 'T'
};

// How a slot's first byte shows: 0 as the small square 254, 1-31 as '.',
// the rest as themselves.
uint8_t glyphForByte(uint8_t b);

// How a slot shows: by its first byte, and as the small square 254 whenever
// it holds a key that yields no character (the grey keys' 0xE0 among them).
uint8_t glyphForSlot(uint8_t firstByte, uint8_t secondByte);

// Reads each slot's bytes now, against the pointers and ranks of the last
// snapshot.
void classifySlots();

// Slot number 1-16; any other number gives a blank state.
const SlotState& slotState(int slot);

}  // namespace ta
