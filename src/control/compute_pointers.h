// The catch-up loop: measures the buffer once the tail has moved, pass
// after pass while keys keep arriving, so the slow repaint happens once.
#pragma once

namespace ta {

// Snapshots head then tail until the tail holds still, with the updating
// message on row 24 at every pass and the buffer state on row 5 after the
// last; sets lastSeenTail and the buffer's pointers.
void computePointers();

}  // namespace ta
