#include "control/poll_loop.h"

#include "control/compute_pointers.h"
#include "control/control_state.h"
#include "display/refresh.h"
#include "platform/platform.h"

namespace ta {

// No pause between reads: a refresh starts as soon as the tail moves.
void pollLoop() {
  for (;;) {
    if (readByte(kTailAddress) == controlState.lastSeenTail) continue;
    computePointers();
    refreshDisplay(controlState.bannerText);
  }
}

}  // namespace ta
