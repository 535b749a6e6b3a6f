// What the test build of the program records for the tests that run it in
// DOSBox: the buffer bytes at start, and the whole screen (4000 bytes of
// B800:0000) each time the program goes idle after writing to it and at the
// end, with the buffer bytes, the stack pointer and the video mode of that
// moment. The shipped program is built without TA_DOS_TEST_BUILD and every
// probe is then an empty inline function.
//
// Idle is judged by the rule the simulated PC follows (platform/idle_rule.h),
// so both record the same screens.
#pragma once
#include <stdint.h>

namespace ta::dos {

#if defined(TA_DOS_TEST_BUILD)
void probeStart();
void probeHooksInstalled();
void probeStep();
void probeTailRead(uint8_t tail);
void probeKeyRead(bool empty);
void probeCtrlBreakNotice();
void probeScreenWrite();
void probeEnd();
#else
inline void probeStart() {}
inline void probeHooksInstalled() {}
inline void probeStep() {}
inline void probeTailRead(uint8_t) {}
inline void probeKeyRead(bool) {}
inline void probeCtrlBreakNotice() {}
inline void probeScreenWrite() {}
inline void probeEnd() {}
#endif

}  // namespace ta::dos
