// The processor given back while the program waits. The program waits for a
// key by reading the tail (or the keys) over and over, as on every target;
// where the idle rule says such a read would find nothing new, the processor
// waits for the next interrupt first: a key's interrupt, the timer's 18.2
// times a second, or whatever else the machine has. What the read finds after
// the wake is handled exactly as before.
#pragma once
#include <stdint.h>

namespace ta::dos {

// How to wait, chosen once at the start, once the keyboard hooks are in.
void chooseIdleWait();
// At every step boundary, for the idle rule.
void countStep();
// The tail, after waiting where the program would only read it again.
uint8_t readTailAfterWaiting();
// Before a key read: waits where it would find nothing again; after it:
// what it found.
void waitBeforeKeyRead();
void recordKeyRead(bool empty);
// A Ctrl-Break emptied the ring: the next tail read is the start of a run.
void noteRingEmptied();

}  // namespace ta::dos
