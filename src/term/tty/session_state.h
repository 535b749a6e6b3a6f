// Everything the terminal session remembers, in one struct that the session
// owns. The signal handlers reach it too (term/tty/signals.cpp says
// which fields they touch), so what they read or write is of the
// async-signal-safe kind, and the main loop holds the signals off while it
// changes the modes.
#pragma once
#include <signal.h>
#include <stddef.h>
#include <stdint.h>
#include <termios.h>
#include <unistd.h>

namespace ta::term {

// Raised by the signal handlers, taken by the main loop.
struct PendingSignals {
  volatile sig_atomic_t terminate = 0;  // the signal that ends the program, or 0
  volatile sig_atomic_t suspend = 0;
  volatile sig_atomic_t resumed = 0;
  volatile sig_atomic_t resized = 0;
};

// What the program has changed in the terminal and not yet put back: the
// way out undoes exactly these (term/tty/modes.h).
struct ModesOn {
  volatile sig_atomic_t rawInput = 0;  // our termios is set
  volatile sig_atomic_t screen = 0;    // the alternate screen, the hidden cursor, bracketed paste
  volatile sig_atomic_t keys = 0;      // the bytes that turn the key reporting on are out
  volatile sig_atomic_t cutShort = 0;  // a write stopped in the middle of a sequence
};

// The bytes that turn the key reporting on and off again, copied here once
// so that the way out can read them from a fault handler.
struct KeyReportingBytes {
  static constexpr size_t kCapacity = 128;
  char on[kCapacity];
  char off[kCapacity];
  size_t onLength = 0;
  size_t offLength = 0;
};

// The first call on the terminal that failed, for the program to report:
// which, and its errno. Written by the way out too, hence of the
// async-signal-safe kind.
enum class FailedCall : uint8_t { kNone, kWakePipe, kRawInput, kHandBackInput, kRestoreModes };
struct CallFailure {
  volatile sig_atomic_t call = 0;  // a FailedCall
  volatile sig_atomic_t error = 0;

  FailedCall which() const { return static_cast<FailedCall>(call); }
  // Keeps the first failure only: the later ones follow from it.
  void note(FailedCall failed, int errorNumber) {
    if (call != 0) return;
    error = errorNumber;
    call = static_cast<sig_atomic_t>(failed);
  }
};

struct SessionState {
  int in = STDIN_FILENO;
  // Where the frames go: the program's own non-blocking open of the
  // terminal where it has one, so the shell's open stays as it is.
  int out = STDOUT_FILENO;
  struct termios saved = {};  // the user's modes, as found
  volatile sig_atomic_t savedValid = 0;
  // In line mode the terminal turned every CR typed before the start into LF.
  bool typedAheadTranslatedCr = false;
  // What the hand-back has put into the terminal's input queue so far.
  size_t insertedBytes = 0;
  ModesOn on;
  KeyReportingBytes keyBytes;
  PendingSignals pending;
  // The self-pipe: a signal that lands just before a poll still wakes it.
  int wakePipe[2] = {-1, -1};
  CallFailure failure;
};

}  // namespace ta::term
