// What the test build of the program records for the tests that run it in
// DOSBox: the buffer bytes at start, and the whole screen (4000 bytes of
// B800:0000) each time the program goes idle after writing to it and at the
// end, with the buffer bytes, the stack pointer and the video mode of that
// moment. The shipped program is built without TA_DOS_TEST_BUILD and every
// probe is then an empty inline function.
//
// Idle is judged by the rule the simulated PC follows (platform/idle_rule.h),
// where the program would wait for the next interrupt (dos/dos_idle.h), so
// both record the same screens.
#pragma once
#include <stdint.h>

namespace ta::dos {

#if defined(TA_DOS_TEST_BUILD)
void probeStart();
void probeHooksInstalled();
// The program is about to wait for an interrupt: the screen, if it changed.
// True when it was written, with interrupts on meanwhile, so that the
// program must look again before it waits.
bool probeIdle();
void probeScreenWrite();
void probeEnd();
#else
inline void probeStart() {}
inline void probeHooksInstalled() {}
inline bool probeIdle() {
  return false;
}
inline void probeScreenWrite() {}
inline void probeEnd() {}
#endif

}  // namespace ta::dos
