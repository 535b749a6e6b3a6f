// The terminal the host program runs in: its modes, its signals, and the
// way back to how the user had it. Input is raw (every key, Ctrl-C and
// Ctrl-S included, is a keystroke), the program draws on the alternate
// screen with the cursor hidden, and every way out restores the terminal:
// the two ending commands, a signal whose default would end the program, a
// crash, a suspend, the terminal going away.
//
// Modes change with TCSANOW, never TCSAFLUSH: nothing typed is thrown away.
// Writes go through an open of the terminal of the program's own, never
// blocking, so a terminal that stops reading cannot keep a signal from
// ending the program; the shell's own open of the terminal is left as it is.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "term/key_reporting.h"

namespace ta::term {

class TerminalSession {
 public:
  // What the terminal's input queue holds unread at most: Linux's line
  // discipline keeps 4096 bytes, one of them always free.
  static constexpr size_t kInputQueueBytes = 4095;

  enum class Wake : uint8_t { kInput, kSignal, kTimeout };
  struct Signals {
    int terminate = 0;  // the signal that ends the program, or 0
    bool suspend = false;
    bool resumed = false;
    bool resized = false;
  };

  // Standard input and output must both be a terminal.
  static bool standardStreamsAreTerminal();

  // Saves the terminal's modes, installs the signal handlers, and switches
  // to raw input on the alternate screen.
  void begin();

  // Whether line mode turned CR into LF for what was typed before begin().
  bool typedAheadHasLineFeedForEnter() const { return typedAheadTranslatedCr_; }

  // Asks whether the terminal speaks the kitty keyboard protocol, and what
  // it is (XTVERSION), followed by a device attributes query that every
  // terminal answers, and answers last.
  void queryTerminal();
  // Turns the terminal's better key reporting on, once; it is turned off on
  // every way out and on again after a stop.
  void turnOnKeyReporting(const KeyReportingModes& modes);

  // Writes all of the bytes, waiting for a slow terminal as long as it
  // takes, unless a signal that ends or stops the program comes first.
  // Returns false when cut short so: the caller handles the signals, and
  // the terminal's picture is then unknown.
  bool write(const std::string& bytes);

  bool inputPending();
  // Waits for input or a signal; timeoutMs < 0 waits as long as it takes.
  Wake wait(int timeoutMs);
  // Reads what is there (after inputPending or a kInput wake).
  size_t read(uint8_t* buffer, size_t capacity);

  bool signalsPending() const;
  Signals takeSignals();
  // SIGTSTP from outside: restores the terminal and stops. Once continued
  // in the terminal's foreground, takes the terminal again; continued in
  // the background, it waits for the foreground first. The caller repaints.
  void suspend();
  // SIGCONT that no SIGTSTP of ours came before (after SIGSTOP, or a stray
  // one): the shell may have set its modes meanwhile, so ours are set
  // again, but nothing is turned on twice. The caller repaints.
  void resumed();
  // Restores the terminal and dies of the signal.
  [[noreturn]] void dieOf(int signo);
  // The terminal went away: nothing to restore, nothing to say.
  [[noreturn]] void lost();

  void size(int& columns, int& rows) const;

  // The end of the program, in three steps. The normal screen with the
  // exit lines written on it, the input still raw; then, for F2, the queued
  // keys put into the terminal's input queue for the next reader (TIOCSTI)
  // with the line discipline's signals, editing, flow control and echo
  // still off, so they arrive as bytes and nothing else; then the saved
  // modes back, without flushing what was put in.
  void leaveScreen(const std::string& exitLines);
  // One key's bytes into the input queue, behind the ones handed before it.
  // kNoRoom: the queue (kInputQueueBytes) has no room for them; the kernel
  // would drop what does not fit and still report success. kInputCame:
  // input from the terminal came into the queue since, and the key would go
  // in behind it, out of order. kRefused: the system refuses TIOCSTI. In
  // each case the key is not in the queue, but for a part of it where input
  // from the terminal took the room while it went in.
  enum class HandedBack : uint8_t { kHanded, kNoRoom, kRefused, kInputCame };
  HandedBack handBack(const std::string& bytes);
  void restoreModes();

 private:
  void enterProgramModes();
  void leaveProgramModes();

  bool typedAheadTranslatedCr_ = false;
  size_t handedBytes_ = 0;
};

}  // namespace ta::term
