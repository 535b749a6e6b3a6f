#include "term/tty/modes.h"

#include <errno.h>

#include "term/tty/bounded_write.h"

namespace ta::term {

namespace {

// The alternate screen, the cursor hidden, and bracketed paste: a paste
// comes marked as one (every terminal that has no such mode leaves it, as
// any DEC private mode it does not know).
constexpr char kEnterScreen[] = "\x1b[?1049h\x1b[?25l\x1b[?2004h";
// Ends a frame the terminal may still be holding, ends bracketed paste,
// resets the colours, shows the cursor, leaves the alternate screen.
constexpr char kLeaveScreen[] = "\x1b[?2026l\x1b[?2004l\x1b[0m\x1b[?25h\x1b[?1049l";

// How long the way out waits for a terminal that does not read.
constexpr int kRestoreWaitMs = 500;

// Input modes of the program's own, noted as on; a refusal is noted as the
// failure of `call`.
bool setInput(SessionState& state, const termios& modes, FailedCall call) {
  if (tcsetattr(state.in, TCSANOW, &modes) != 0) {
    state.failure.note(call, errno);
    return false;
  }
  state.on.rawInput = 1;
  return true;
}

void append(ModeBytes& out, const char* bytes, size_t length) {
  for (size_t i = 0; i < length && out.length < ModeBytes::kCapacity; ++i)
    out.bytes[out.length++] = bytes[i];
}

}  // namespace

ModeBytes enterScreenBytes(SessionState& state) {
  ModeBytes out;
  append(out, kEnterScreen, sizeof kEnterScreen - 1);
  append(out, state.keyBytes.on, state.keyBytes.onLength);
  if (state.keyBytes.onLength > 0) out.keysOnAfter = out.length;
  state.on.screen = 1;
  return out;
}

ModeBytes leaveScreenBytes(SessionState& state) {
  ModeBytes out;
  if (!state.on.screen) return out;
  if (state.on.cutShort) append(out, kCancel, sizeof kCancel - 1);
  if (state.on.keys) append(out, state.keyBytes.off, state.keyBytes.offLength);
  append(out, kLeaveScreen, sizeof kLeaveScreen - 1);
  state.on.screen = 0;
  state.on.keys = 0;
  state.on.cutShort = 0;
  return out;
}

bool setRawInput(SessionState& state) {
  if (!state.savedValid) return true;
  struct termios raw = state.saved;
  raw.c_iflag &=
      ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
  raw.c_oflag &= ~OPOST;
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return setInput(state, raw, FailedCall::kRawInput);
}

bool setHandBackInput(SessionState& state) {
  if (!state.savedValid) return true;
  struct termios inject = state.saved;
  inject.c_lflag &= ~(ISIG | ICANON | ECHO | ECHONL | IEXTEN);
  // Nor parity marks, which would cut the queue's room to a third.
  inject.c_iflag &= ~(IXON | IXOFF | IXANY | PARMRK);
  return setInput(state, inject, FailedCall::kHandBackInput);
}

void restoreTerminal(SessionState& state) {
  const ModeBytes undo = leaveScreenBytes(state);
  if (undo.length > 0) writeAll(state, undo.bytes, undo.length, kRestoreWaitMs, Heeding::kNone);
  // Whatever the write left unsent, the screen is no longer ours to cancel in.
  state.on.cutShort = 0;
  if (state.on.rawInput && state.savedValid) {
    const int saved = errno;
    if (tcsetattr(state.in, TCSANOW, &state.saved) != 0)
      state.failure.note(FailedCall::kRestoreModes, errno);
    errno = saved;
  }
  state.on.rawInput = 0;
}

}  // namespace ta::term
