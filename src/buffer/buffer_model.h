// The keyboard buffer as the display sees it: the snapshot of head and tail,
// the pointers derived from it and the rank of every slot in the queue. Pure
// arithmetic on offsets; reading the data area is the caller's business.
#pragma once
#include <stdint.h>

#include "platform/keyboard_data_area.h"

namespace ta {

// Head and tail read together, head first, so the tail is the newer.
struct BufferSnapshot {
  int16_t head;
  int16_t tail;
};

struct BufferPointers {
  int16_t head;
  int16_t last;
  int16_t tail;
  int16_t count;
  int16_t headAddress;
  int16_t lastAddress;
  int16_t tailAddress;
};

// Rank of each slot's keystroke counted from the head, 0 for a slot holding
// no queued keystroke. Slots are numbered 1-16.
class RelativePositions {
 public:
  int16_t operator[](int slot) const { return ranks_[slot - 1]; }
  // Slot numbers outside 1-16 are ignored: odd pointer bytes must never
  // write past the table.
  void set(int slot, int16_t rank) {
    if (slot >= 1 && slot <= kSlotCount) ranks_[slot - 1] = rank;
  }
  void clear() {
    for (int16_t& r : ranks_) r = 0;
  }

 private:
  int16_t ranks_[kSlotCount] = {};
};

// Last, count and the addresses from one snapshot.
BufferPointers derivePointers(BufferSnapshot snapshot);
// Ranks of all sixteen slots for the given pointers.
void rankSlots(const BufferPointers& pointers, RelativePositions& ranks);

// The ranks for the pointers of the last snapshot (bufferState).
void computeRelativePositions();

}  // namespace ta
