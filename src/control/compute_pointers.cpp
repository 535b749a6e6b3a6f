#include "control/compute_pointers.h"

#include "buffer/buffer_model.h"
#include "buffer/buffer_state.h"
#include "control/control_state.h"
#include "display/message_lines.h"
#include "platform/platform.h"

namespace ta {

void computePointers() {
  // Head first, then tail, so the tail is the newer of the two.
  while (readByte(kTailAddress) != controlState.lastSeenTail) {
    announceUpdating(controlState.bannerText);
    BufferSnapshot snapshot;
    snapshot.head = readByte(kHeadAddress);
    snapshot.tail = readByte(kTailAddress);
    controlState.lastSeenTail = snapshot.tail;
    bufferState.pointers = derivePointers(snapshot);
  }
  showBufferState();
}

}  // namespace ta
