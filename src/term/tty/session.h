// The terminal the host program runs in: it takes the terminal into the
// program's modes (term/tty/modes.h), handles the signals
// (term/tty/signals.h), reads the terminal's input and writes to it
// (term/tty/bounded_write.h), and gives the terminal back as the user had it
// on every way out. All it remembers is one SessionState.
//
// It runs on any pair of descriptors: the program's own terminal, or, in
// the tests, a socket that stands in for one (no modes to set there, no
// signals taken).
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <unistd.h>

#include <string>

#include "term/tty/bounded_write.h"
#include "term/tty/modes.h"
#include "term/tty/session_state.h"

namespace ta::term {

class TerminalSession {
 public:
  // What the terminal's input queue holds unread at most: Linux's line
  // discipline keeps 4096 bytes, one of them always free.
  static constexpr size_t kInputQueueBytes = 4095;

  enum class Wake : uint8_t { kInput, kSignal, kTimeout };
  // What a read found: `length` bytes, none yet, or the terminal gone (end
  // of file, a hang-up, an error on it).
  struct Received {
    size_t length = 0;
    bool gone = false;
  };
  // Why the program must end before it ends itself, for its top to decide
  // on: the terminal has gone, or a signal came that ends the program.
  struct Ending {
    enum class Why : uint8_t { kNone, kTerminalGone, kSignal };
    Why why = Why::kNone;
    int signal = 0;  // kSignal: the one that ends the program

    explicit operator bool() const { return why != Why::kNone; }
    static Ending terminalGone() { return Ending{Why::kTerminalGone, 0}; }
    static Ending bySignal(int signo) { return Ending{Why::kSignal, signo}; }
  };
  struct Signals {
    int terminate = 0;  // the signal that ends the program, or 0
    bool suspend = false;
    bool resumed = false;
    bool resized = false;
  };
  struct Descriptors {
    int in = STDIN_FILENO;
    int out = STDOUT_FILENO;
    // The process's signals are the session's to handle: only for the
    // program's own terminal.
    bool handleSignals = true;
  };

  TerminalSession() : TerminalSession(Descriptors{}) {}
  explicit TerminalSession(const Descriptors& descriptors);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Standard input and output must both be a terminal.
  static bool standardStreamsAreTerminal();

  // Saves the terminal's modes, installs the signal handlers, and switches
  // to raw input on the alternate screen. kFailed: the wake pipe or the
  // modes could not be had (failure() says which), and the terminal is left
  // as it was; kGone: the terminal has gone already.
  enum class Begun : uint8_t { kTaken, kFailed, kGone };
  Begun begin();
  // The first call on the terminal that failed, with its errno.
  CallFailure failure() const { return state_.failure; }

  // Whether line mode turned CR into LF for what was typed before begin().
  bool typedAheadHasLineFeedForEnter() const { return state_.typedAheadTranslatedCr; }

  // Turns the terminal's better key reporting on, once; it is turned off on
  // every way out and on again after a stop. `query` goes right behind the
  // bytes that turn it on, in the same write, so the terminal reads both at
  // once. Nothing is written where it is on already or the terminal is
  // asked for nothing. What the write found, as write() says.
  Written turnOnKeyReporting(const KeyReportingModes& modes, const char* query = "");

  // Writes all of the bytes, waiting for a slow terminal as long as it
  // takes, unless a signal that ends or stops the program comes first.
  // kCutShort: cut short so; the caller handles the signals, and the
  // terminal's picture is then unknown. kGone: the terminal has gone.
  Written write(const std::string& bytes);

  bool inputPending();
  // Waits for input or a signal; timeoutMs < 0 waits as long as it takes.
  // A signal not yet taken (takeSignals) ends the wait at once.
  Wake wait(int timeoutMs);
  // Reads what is there (after inputPending or a kInput wake).
  Received read(uint8_t* buffer, size_t capacity);

  bool signalsPending() const;
  Signals takeSignals();
  // SIGTSTP from outside: restores the terminal and stops. Once continued
  // in the terminal's foreground, takes the terminal again; continued in
  // the background, it waits for the foreground first. The caller repaints.
  // An ending when the terminal went away meanwhile, or a signal that ends
  // the program came while it waited.
  Ending suspend();
  // SIGCONT that no SIGTSTP of ours came before (after SIGSTOP, or a stray
  // one): the shell may have set its modes meanwhile, so ours are set
  // again, but nothing is turned on twice. The caller repaints.
  void resumed();
  // Restores the terminal and dies of the signal.
  [[noreturn]] void dieOf(int signo);
  // The terminal went away: nothing to write to, only its modes to put
  // back where they can still be set.
  void lost();

  void size(int& columns, int& rows) const;

  // The end of the program, in three steps. The normal screen with the
  // exit lines written on it, the input still raw; then, for F2, the queued
  // keys put into the terminal's input queue for the next reader (TIOCSTI)
  // with the line discipline's signals, editing, flow control and echo
  // still off, so they arrive as bytes and nothing else; then the saved
  // modes back, without flushing what was put in. What the write of the
  // first step found: cut short only by a signal that ends the program.
  Written leaveScreen(const std::string& exitLines);
  // One key's bytes (or a paste's) into the input queue, behind the ones
  // inserted before it. kNoRoom: the queue (kInputQueueBytes) has no room
  // for them; the kernel would drop what does not fit and still report
  // success. kInputCame: input from the terminal came into the queue since,
  // and the key would go in behind it, out of order. kRefused: the system
  // refuses TIOCSTI. kSignalled: a signal came that ends the program. In
  // each of these the key is not in the queue. kRaced: input from the
  // terminal came while the key went in, so its bytes are in the queue, but
  // where among that input no one can tell: takeBackInput() then.
  enum class Inserted : uint8_t { kInserted, kNoRoom, kRefused, kInputCame, kSignalled, kRaced };
  Inserted insertInput(const std::string& bytes);
  // Everything the input queue holds, taken out of it: what came after the
  // keys inserted before a kRaced, the raced key's bytes among it (the
  // keys before it are taken too, and dropped: their caller has them).
  std::string takeBackInput();
  // The user's modes back; a refusal shows in failure(). A signal that ends
  // the program and came since the last look is the caller's to end it by
  // (dieOf(terminatingSignal())).
  void restoreModes();
  int terminatingSignal() const { return state_.pending.terminate; }

 private:
  // The program's modes: raw input (false where the terminal refuses it),
  // then the alternate screen with what is turned on.
  bool setRawInputNow();
  Written enterScreenNow();
  void leaveProgramModes();
  // write(), where the first keysOnAfter bytes turn the key reporting on
  // (writeAll notes it).
  Written send(const std::string& bytes, size_t keysOnAfter);

  const bool handleSignals_;
  SessionState state_;
};

}  // namespace ta::term
