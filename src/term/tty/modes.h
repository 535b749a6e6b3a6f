// The modes the program puts the terminal in, and the way back. Input is
// raw (every key, Ctrl-C and Ctrl-S included, is a keystroke), the program
// draws on the alternate screen with the cursor hidden, pastes come marked
// as such, and the terminal reports keys as well as it can. What was turned on is kept in the
// session's ModesOn, and the bytes that undo it are built from that in one
// place, for every way out: the two ending commands, a signal whose default
// would end the program, a crash, a suspend, the terminal going away.
//
// Modes change with TCSANOW, never TCSAFLUSH: nothing typed is thrown away.
#pragma once
#include <stddef.h>
#include <termios.h>

#include "term/tty/session_state.h"

namespace ta::term {

// The bytes that ask a terminal to report keys better than it does by
// default, and those that put it back as it was found: what the user had is
// restored where the terminal can save it (XTSAVE/XTRESTORE), reset where it
// cannot.
struct KeyReportingModes {
  const char* on;
  const char* off;
};

// Cancels an escape sequence a cut-short write left half sent (CAN): the
// next write, or the way out, starts with it.
constexpr char kCancel[] = "\x18";

struct ModeBytes {
  static constexpr size_t kCapacity = 2 * KeyReportingBytes::kCapacity;
  char bytes[kCapacity];
  size_t length = 0;
  // The bytes up to here turn the key reporting on (0: none do), for the
  // write that sends them to note it as on (writeAll).
  size_t keysOnAfter = 0;
};

// The alternate screen with the cursor hidden, bracketed paste, and the key
// reporting where it has been chosen. Notes the screen as on; the key
// reporting is on once its bytes are out.
ModeBytes enterScreenBytes(SessionState& state);
// The bytes that undo what ModesOn says is on, in order: a sequence a write
// left half sent cancelled, the key reporting as it was (the kitty flags
// popped while still on the alternate screen they belong to), bracketed
// paste off, the colours reset, the cursor shown, the normal screen back. Notes the screen and the
// key reporting as off. Async-signal-safe.
ModeBytes leaveScreenBytes(SessionState& state);

// Raw input, from the saved modes. False when the terminal refused them
// (state.failure says why).
bool setRawInput(SessionState& state);
// For the hand-back: the user's own input translations (CR to LF for
// Enter, say) apply as if the keys were typed now; signals, line editing,
// flow control and echo do not. False as above.
bool setHandBackInput(SessionState& state);

// The one way back to the user's terminal: leaveScreenBytes, bounded so a
// terminal that does not read cannot hold it up, then the saved modes.
// A refusal of the modes is noted in state.failure. Async-signal-safe.
void restoreTerminal(SessionState& state);

}  // namespace ta::term
