// Every write to the terminal. The program's own open of the terminal is
// non-blocking, so a terminal that stops reading cannot keep a signal from
// ending the program: a write waits for room, at most as long as it is
// given, and gives up early on a pending signal it heeds. Only
// async-signal-safe calls, so the fault handler's way out uses it too.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "term/tty/session_state.h"

namespace ta::term {

enum class Written : uint8_t { kAll, kCutShort, kGone };
// Which pending signals cut a write short.
enum class Heeding : uint8_t { kNone, kTerminate, kTerminateOrStop };

// deadlineMs < 0: no limit. A write cut short leaves a sequence half sent
// (state.on.cutShort), which the next write cancels.
//
// keysOnAfter > 0: the first that many bytes turn the key reporting on. It
// is noted as on (state.on.keys) together with the write that sends the
// last of them, no handler running in between, so the way out turns off
// what the terminal has from the moment it has it, however the write ends,
// and never what it has not had.
Written writeAll(SessionState& state, const char* bytes, size_t length, int deadlineMs,
                 Heeding heeding, size_t keysOnAfter = 0);

}  // namespace ta::term
