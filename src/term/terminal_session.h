// The terminal the host program runs in: its modes, its signals, and the
// way back to how the user had it. Input is raw (every key, Ctrl-C and
// Ctrl-S included, is a keystroke), the program draws on the alternate
// screen with the cursor hidden, and every way out restores the terminal:
// the two ending commands, a terminating signal, a crash, a suspend.
// Modes change with TCSANOW, never TCSAFLUSH: nothing typed is thrown away.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>

namespace ta::term {

class TerminalSession {
 public:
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
  // Back to the user's terminal: the normal screen, the exit lines written
  // on it, the cursor shown, the saved modes set again.
  void end(const std::string& exitLines);

  // Whether line mode turned CR into LF for what was typed before begin().
  bool typedAheadHasLineFeedForEnter() const { return typedAheadTranslatedCr_; }

  // Asks whether the terminal speaks the kitty keyboard protocol, followed by
  // a device attributes query that every terminal answers.
  void queryKeyboardProtocol();
  // Turns on the kitty protocol's disambiguation of keys; undone on every
  // way out.
  void pushKittyFlags();

  // One write for the whole text, with signals held off so that no handler
  // runs with an escape sequence half written.
  void write(const std::string& bytes);
  void write(const char* bytes) { write(std::string(bytes)); }

  bool inputPending();
  // Waits for input or a signal; timeoutMs < 0 waits as long as it takes.
  Wake wait(int timeoutMs);
  // Reads what is there (after inputPending or a kInput wake).
  size_t read(uint8_t* buffer, size_t capacity);

  bool signalsPending() const;
  Signals takeSignals();
  // SIGTSTP from outside: restores the terminal, stops, and on SIGCONT
  // takes the terminal back. The caller repaints.
  void suspend();
  // After a stop the shell may have changed the modes: set ours again.
  void retake();
  // Restores the terminal and dies of the signal.
  [[noreturn]] void dieOf(int signo);
  // The terminal went away: nothing to restore, nothing to say.
  [[noreturn]] void lost();

  void size(int& columns, int& rows) const;

  // Puts bytes into the terminal's input queue (TIOCSTI). False, with errno
  // set, when the system refuses.
  bool insertInput(const std::string& bytes);

 private:
  void enterProgramModes();
  void leaveProgramModes();

  bool typedAheadTranslatedCr_ = false;
};

}  // namespace ta::term
