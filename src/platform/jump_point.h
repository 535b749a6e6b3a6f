// The one non-local jump of the program: a command abandons the work it cut
// into and the program goes on at the dispatcher. Everything on the paths it
// abandons is trivially destructible, so nothing is skipped that matters.
#pragma once

// WebAssembly takes the library's pair even when compiled freestanding:
// clang has no __builtin_setjmp for wasm32, and Emscripten's runtime
// supplies setjmp and longjmp.
#if __STDC_HOSTED__ || defined(__EMSCRIPTEN__)
#include <setjmp.h>
namespace ta {
struct JumpPoint {
  jmp_buf buffer;
};
}  // namespace ta
// A macro, because the frame that saves the point must be the one resumed.
#define TA_SAVE_JUMP_POINT(point) setjmp((point).buffer)
#define TA_RESUME_JUMP_POINT(point) longjmp((point).buffer, 1)
#else
namespace ta {
struct JumpPoint {
  void* buffer[5];
};
}  // namespace ta
#define TA_SAVE_JUMP_POINT(point) __builtin_setjmp((point).buffer)
#define TA_RESUME_JUMP_POINT(point) __builtin_longjmp((point).buffer, 1)
#endif
