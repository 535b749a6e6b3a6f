#include "term/probe.h"

namespace ta::term {

namespace {

// The kitty protocol's flags, the terminal's name and version (XTVERSION),
// and the primary device attributes, which every terminal answers last.
constexpr char kQueries[] = "\x1b[?u\x1b[>q\x1b[c";
// The primary device attributes alone, behind the bytes that turn the key
// reporting on.
constexpr char kDeviceQuery[] = "\x1b[c";

}  // namespace

Written TerminalProbe::ask(TerminalSession& session, int64_t now) {
  awaiting_ = Awaiting::kAnswers;
  asked_ = now;
  return session.write(kQueries);
}

TerminalProbe::Step TerminalProbe::take(const InputEvent& answer, int64_t now) {
  if (!due(now)) return Step::kNone;
  const Awaiting was = awaiting_;
  if (answer.kind == InputEvent::Kind::kDeviceAnswer) {
    awaiting_ = Awaiting::kNothing;  // a terminal answers in order: this came last
    if (was == Awaiting::kSwitch) return Step::kSwitched;
    attributes_ = answer.text.view();  // some terminals are known by their attributes alone
    return chosen();
  }
  if (was != Awaiting::kAnswers) return Step::kNone;
  if (answer.kind == InputEvent::Kind::kKittyAnswer)
    kittyAnswered_ = true;
  else
    version_ = answer.text.view();
  return Step::kNone;
}

Written TerminalProbe::turnOn(TerminalSession& session, int64_t now) {
  awaiting_ = Awaiting::kSwitch;
  asked_ = now;
  return session.turnOnKeyReporting(modesFor(reporting_), kDeviceQuery);
}

TerminalProbe::Step TerminalProbe::lapse(int64_t now) {
  if (awaiting_ == Awaiting::kNothing || due(now)) return Step::kNone;
  const Awaiting was = awaiting_;
  awaiting_ = Awaiting::kNothing;
  // A terminal that never answered the device attributes: what it said
  // before is all it says. One that never confirmed the new reporting has
  // long since taken it, if it ever will.
  return was == Awaiting::kAnswers ? chosen() : Step::kSwitched;
}

int TerminalProbe::dueLeft(int64_t now) const {
  if (awaiting_ == Awaiting::kNothing) return 0;
  const int64_t left = asked_ + kDueMs - now;
  return left > 0 ? static_cast<int>(left) : 0;
}

TerminalProbe::Step TerminalProbe::chosen() {
  known_ = true;
  reporting_ = chooseKeyReporting(kittyAnswered_, version_, attributes_);
  if (reporting_ == KeyReporting::kDefault) return Step::kNone;
  // A terminal known by keys of its own, with nothing to turn on (Konsole,
  // VTE), sends them so already: they are read its way from here on.
  return modesFor(reporting_).on[0] == '\0' ? Step::kSwitched : Step::kTurnOn;
}

std::string TerminalProbe::terminalName() const {
  if (!version_.empty()) return version_;
  if (!attributes_.empty()) return "device attributes " + attributes_;
  return "unidentified";
}

}  // namespace ta::term
