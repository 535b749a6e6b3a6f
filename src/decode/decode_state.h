// What the decoding remembers between two refreshes: the state of every
// slot from the last classification. Written only by classifySlots.
#pragma once

#include "decode/slot_classification.h"
#include "platform/keyboard_data_area.h"

namespace ta {

struct DecodeState {
  SlotState slots[kSlotCount];  // slot i at index i - 1

  void reset() {
    for (SlotState& s : slots) s = SlotState{0, 0, ' '};
  }
};

extern DecodeState decodeState;

}  // namespace ta
