#include "control/poll_loop.h"

#include "control/compute_pointers.h"
#include "control/control_state.h"
#include "display/refresh.h"
#include "platform/platform.h"

namespace ta {

// No pause between reads: a refresh starts as soon as the tail moves. A
// Ctrl-Break may leave the tail where it was while emptying the ring, so
// after one the display is brought up to date as at a start.
void pollLoop() {
  for (;;) {
    if (takeCtrlBreakNotice()) controlState.lastSeenTail = 0;
    if (readByte(kTailAddress) == controlState.lastSeenTail) continue;
    computePointers();
    refreshDisplay(controlState.bannerText);
  }
}

}  // namespace ta
