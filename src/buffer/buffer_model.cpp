#include "buffer/buffer_model.h"

#include "buffer/buffer_state.h"
#include "platform/rounding.h"

namespace ta {

BufferPointers derivePointers(BufferSnapshot s) {
  BufferPointers p{};
  p.head = s.head;
  p.tail = s.tail;
  // Later rules override earlier ones.
  p.last = p.tail;
  if (p.tail > kRingStart) p.last = static_cast<int16_t>(p.tail - 2);
  if (p.tail == kRingStart) p.last = kRingEnd;
  if (p.head == p.tail) p.last = p.head;
  p.headAddress = static_cast<int16_t>(addressOf(p.head));
  p.lastAddress = static_cast<int16_t>(addressOf(p.last));
  p.tailAddress = static_cast<int16_t>(addressOf(p.tail));
  p.count = 0;
  if (p.head == p.last) p.count = 1;
  if (p.head == p.tail) p.count = 0;
  if (p.head < p.last) p.count = static_cast<int16_t>(roundToInteger(halfOf(p.last - p.head)) + 1);
  // Wrapped: the slots from the head up to 60, then from 30 up to last.
  if (p.head > p.last) p.count = roundToInteger(halfOf(62 - p.head + p.last - 28));
  return p;
}

void rankSlots(const BufferPointers& p, RelativePositions& ranks) {
  // The walk visits every slot only for the even offsets of a real data
  // area; with anything else no slot keeps a rank from an earlier refresh.
  ranks.clear();
  int16_t rankCounter = 0;
  auto rank = [&](int offset) {
    const int slot = roundToInteger(halfOf(offset - slotOffset(0)));
    ++rankCounter;
    ranks.set(slot, rankCounter <= p.count ? rankCounter : 0);
  };
  // From the head around the ring: every slot once, in queue order.
  for (int offset = p.head; offset <= kRingEnd; offset += 2) rank(offset);
  for (int offset = kRingStart; offset <= p.head - 2; offset += 2) rank(offset);
}

void computeRelativePositions() {
  rankSlots(bufferState.pointers, bufferState.relativePosition);
}

}  // namespace ta
