// The start-up's questions to the terminal and what its answers make of the
// key reporting. The program asks whether the terminal speaks the kitty
// keyboard protocol and what it is (XTVERSION), then for the primary device
// attributes, which every terminal answers, and answers last. Nothing waits
// for them: the program runs and draws at once, and the answers are read as
// they come, among the keys. From the questions to the device attributes'
// answer (or for kDueMs at most) answers are due: only then do they count,
// and only then may the key reader keep an answer's first half for its
// rest; the same bytes at other times were typed or pasted.
//
// The device attributes' answer completes the answers, and the reporting
// they make due goes on then, once. The terminal sends its keys the new way
// from the moment it reads the bytes that turn it on, so the device
// attributes are asked for once more behind them, in the same write: keys
// before that second answer are read as they were sent, the old way, and
// the new way from the answer on.
#pragma once
#include <stdint.h>

#include <string>

#include "term/input/event.h"
#include "term/key_reporting.h"
#include "term/tty/session.h"

namespace ta::term {

class TerminalProbe {
 public:
  // How long answers are due after a question, however long they take.
  static constexpr int kDueMs = 5000;

  // What an answer, or the end of the time for answers, asks of the caller.
  enum class Step : uint8_t {
    kNone,
    kTurnOn,    // the answers are complete and make a better key reporting due: turnOn()
    kSwitched,  // the terminal reports keys as reporting() says from here on
  };

  // Sends the questions; from `now` on their answers are due. What the
  // write found.
  Written ask(TerminalSession& session, int64_t now);
  // One of the terminal's answers (kKittyAnswer, kVersionAnswer,
  // kDeviceAnswer), read at `now`.
  Step take(const InputEvent& answer, int64_t now);
  // Turns on the key reporting reporting() names, and asks for the answer
  // that says where the terminal's keys start to come the new way. What
  // the write found.
  Written turnOn(TerminalSession& session, int64_t now);
  // Once an answer is no longer due at `now`: what came is all that comes.
  // Before the bytes read after that time are taken.
  Step lapse(int64_t now);

  // An answer is due: whether, and how long it still may take (0 when none).
  bool due(int64_t now) const { return dueLeft(now) > 0; }
  int dueLeft(int64_t now) const;
  KeyReporting reporting() const { return reporting_; }
  // Once the answers are complete, or no longer due: the reporting is
  // chosen, and the terminal known as far as it will be.
  bool known() const { return known_; }
  // The terminal as its answers named it: its version answer, else its
  // device attributes, else "unidentified".
  std::string terminalName() const;

 private:
  enum class Awaiting : uint8_t { kNothing, kAnswers, kSwitch };

  // The answers are complete: the reporting they make due.
  Step chosen();

  Awaiting awaiting_ = Awaiting::kNothing;
  int64_t asked_ = 0;
  bool kittyAnswered_ = false;
  std::string version_;
  std::string attributes_;
  KeyReporting reporting_ = KeyReporting::kDefault;
  bool known_ = false;
};

}  // namespace ta::term
