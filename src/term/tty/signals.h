// All of the program's signal handling, with one owner: the terminal
// session, whose state (term/tty/session_state.h) the handlers reach. What a
// handler may touch is in signals.cpp and nowhere else: the
// pending flags, the wake pipe, and on a fault the way back its owner gives.
//
// Signals whose default ends the program, sent from outside, raise a flag
// and the main loop ends the program after restoring the terminal; faults
// restore it in the handler and then take their default action; SIGTSTP,
// SIGCONT and SIGWINCH raise flags for the main loop.
#pragma once
#include <signal.h>

#include "term/tty/session_state.h"

namespace ta::term {

// `restoreOnFault` must be async-signal-safe.
void installSignalHandlers(SessionState& state, void (*restoreOnFault)(SessionState&));
// Every handler back to the default, and the session no longer reached:
// once the terminal is given back, or the session is gone.
void removeSignalHandlers();

// A signal that landed before the poll has written a byte here; emptied so
// the next poll sleeps again.
void drainWakePipe(const SessionState& state);

// SIGTSTP's default action, a stop, now; once continued, the handler is
// back in place.
void stopAsTold();
// The default action of the signal, which ends the program.
[[noreturn]] void endBySignal(int signo);

// Holds every handled signal off (those the main loop looks at, and the
// faults sent from outside, whose handler puts the terminal back) while the
// modes change, so no handler finds them half changed.
class SignalsBlocked {
 public:
  SignalsBlocked();
  ~SignalsBlocked();
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace ta::term
