#include "term/terminal_probe.h"

namespace ta::term {

namespace {

// The kitty protocol's flags, the terminal's name and version (XTVERSION),
// and the primary device attributes, which every terminal answers last.
constexpr char kQueries[] = "\x1b[?u\x1b[>q\x1b[c";
// The terminal's answers count this long after the questions, however long
// the start waited.
constexpr int kLateAnswerMs = 5000;

}  // namespace

void TerminalProbe::ask(TerminalSession& session, int64_t now) {
  session.write(kQueries);
  asked_ = now;
  listening_ = true;
}

bool TerminalProbe::take(const InputEvent& answer, const std::string& text, int64_t now) {
  if (listening_ && now - asked_ > kLateAnswerMs) listening_ = false;
  if (answer.kind == InputEvent::Kind::kDeviceAnswer) {
    const bool counts = listening_;
    deviceAnswered_ = true;
    listening_ = false;  // a terminal answers in order: this came last
    // Some terminals are known by their attributes alone.
    if (!counts) return false;
    attributes_ = text;
    if (!waitOver_ || reporting_ != KeyReporting::kDefault) return false;
    return choose();
  }
  if (!listening_) return false;
  if (answer.kind == InputEvent::Kind::kKittyAnswer)
    kittyAnswered_ = true;
  else
    version_ = text;
  if (!waitOver_ || reporting_ != KeyReporting::kDefault) return false;
  return choose();
}

bool TerminalProbe::waitOver() {
  waitOver_ = true;
  return choose();
}

bool TerminalProbe::choose() {
  reporting_ = chooseKeyReporting(kittyAnswered_, version_, attributes_);
  return reporting_ != KeyReporting::kDefault;
}

}  // namespace ta::term
