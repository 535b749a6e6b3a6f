#include "decode/slot_classification.h"

#include "buffer/buffer_state.h"
#include "decode/decode_state.h"
#include "decode/key_names.h"
#include "platform/platform.h"

namespace ta {

namespace {
constexpr int16_t kQueuedColor = 10;
constexpr int16_t kInactiveColor = 3;
constexpr int16_t kTailColor = 13;
constexpr uint8_t kExtendedGlyph = 254;
// What an out-of-range slot number reads, so that no caller reaches past
// the table.
constexpr SlotState kNoSlot{0, 0, ' '};
}  // namespace

const SlotState& slotState(int slot) {
  if (slot < 1 || slot > kSlotCount) return kNoSlot;
  return decodeState.slots[slot - 1];
}

uint8_t glyphForByte(uint8_t b) {
  uint8_t glyph = b;
  if (b < 32) glyph = '.';
  if (b == 0) glyph = kExtendedGlyph;
  return glyph;
}

uint8_t glyphForSlot(uint8_t firstByte, uint8_t secondByte) {
  if (isKeyWithoutCharacter(firstByte, secondByte)) return kExtendedGlyph;
  return glyphForByte(firstByte);
}

void classifySlots() {
  const BufferPointers& p = bufferState.pointers;
  for (int i = 1; i <= kSlotCount; ++i) {
    const int16_t off = slotOffset(i);
    SlotState& s = decodeState.slots[i - 1];

    if (bufferState.relativePosition[i] > 0) s.slotColor = kQueuedColor;
    if (bufferState.relativePosition[i] == 0) s.slotColor = kInactiveColor;
    if (p.tail == off) s.slotColor = kTailColor;

    // The second byte tells only after an enhanced BIOS's marker 0xE0 or
    // 0xF0 whether the slot holds a character: read it only then.
    const uint8_t first = readByte(addressOf(off));
    const bool marked = first == 0xE0 || first == 0xF0;
    s.windowGlyph = glyphForSlot(first, marked ? readByte(addressOf(off + 1)) : 0);

    s.marker = ' ';
    if (p.head == off) s.marker = 'H';
    if (p.last == off) s.marker = 'L';
    if (p.tail == off) s.marker = 'T';
  }
}

}  // namespace ta
