#include "decode/slot_classification.h"

#include "buffer/buffer_model.h"
#include "platform/keyboard_data_area.h"
#include "platform/platform.h"

namespace ta {

namespace {

constexpr int16_t kQueuedColor = 10;
constexpr int16_t kInactiveColor = 3;
constexpr int16_t kTailSlotColor = 13;  // must stay equal to the default tailColor
constexpr uint8_t kExtendedGlyph = 254;
constexpr int16_t kAddressBase = 1024;

SlotState slotStates[kSlotCount];
// Where an out-of-range slot number lands, so that no caller can reach past
// the table.
SlotState spareState;

}  // namespace

SlotState& slotState(int slot) {
  if (slot < 1 || slot > kSlotCount) return spareState;
  return slotStates[slot - 1];
}

void resetSlotStates() {
  for (SlotState& s : slotStates) s = SlotState{0, 0, ' '};
  spareState = SlotState{0, 0, ' '};
}

uint8_t glyphForByte(uint8_t b) {
  uint8_t glyph = b;
  if (b < 32) glyph = '.';
  if (b == 0) glyph = kExtendedGlyph;
  return glyph;
}

void classifySlots() {
  const BufferPointers& p = bufferPointers;
  for (int i = 1; i <= kSlotCount; ++i) {
    const int16_t off = slotOffset(i);
    SlotState& s = slotStates[i - 1];

    if (relativePosition[i] > 0) s.slotColor = kQueuedColor;
    if (relativePosition[i] == 0) s.slotColor = kInactiveColor;
    if (p.tail == off) s.slotColor = kTailSlotColor;

    s.windowGlyph = glyphForByte(readByte(static_cast<uint16_t>(off + kAddressBase)));

    s.marker = ' ';
    if (p.head == off) s.marker = 'H';
    if (p.last == off) s.marker = 'L';
    if (p.tail == off) s.marker = 'T';
  }
}

}  // namespace ta
