// The start-up's questions to the terminal and what its answers make of the
// key reporting. The program asks whether the terminal speaks the kitty
// keyboard protocol and what it is (XTVERSION), then for the primary device
// attributes, which every terminal answers, and answers last: from the
// questions to that answer (or for kLateAnswerMs at most), what comes is
// taken as an answer; the same bytes at other times were typed or pasted.
// An answer that comes after the start's wait (a slow link, a loaded
// machine) still counts: what it offers goes on when it comes, never twice.
#pragma once
#include <stdint.h>

#include <string>

#include "term/input_event.h"
#include "term/key_reporting.h"
#include "term/terminal_session.h"

namespace ta::term {

class TerminalProbe {
 public:
  // Sends the questions; from `now` on their answers are due.
  void ask(TerminalSession& session, int64_t now);
  // One of the terminal's answers (kKittyAnswer, kVersionAnswer,
  // kDeviceAnswer), with the text the reader has for it (the version, the
  // device attributes), at `now`. True when it makes a better key
  // reporting due: reporting() says which.
  bool take(const InputEvent& answer, const std::string& text, int64_t now);
  // The start has waited for the answers as long as it does. True when the
  // answers so far make a better key reporting due.
  bool waitOver();

  bool deviceAnswered() const { return deviceAnswered_; }
  KeyReporting reporting() const { return reporting_; }

 private:
  bool choose();

  int64_t asked_ = 0;
  bool listening_ = false;
  bool waitOver_ = false;
  bool deviceAnswered_ = false;
  bool kittyAnswered_ = false;
  std::string version_;
  std::string attributes_;
  KeyReporting reporting_ = KeyReporting::kDefault;
};

}  // namespace ta::term
