#include "term/terminal_driver.h"

#include "sim/bios_key_table.h"

namespace ta::term {

namespace {

// The terminal's answers to the start-up queries count this long after
// them, however long the start waited.
constexpr int kLateAnswerMs = 5000;
// A lone ESC is the Esc key once this long has passed without the rest of
// a sequence.
constexpr int kEscapeWaitMs = 50;
// An Alt + numeric pad entry without a release of Alt to end it ends this
// long after its last digit.
constexpr int kAltEntryPauseMs = 1000;
// How often a busy program looks at the terminal: often enough that a key
// cuts in long before a person could tell, rarely enough to cost nothing.
constexpr uint64_t kStepsPerInputCheck = 256;
// The most the end takes of what is still coming from the terminal.
constexpr size_t kKeysLeftBytes = 16 * 4096;
// Room for the events one byte can give: a sequence it cuts off, and itself.
constexpr size_t kEventRoom = 8;

ta::sim::LockReport lockReport(uint8_t locks, uint8_t known, uint8_t on) {
  if (!(locks & known)) return ta::sim::LockReport::kUnknown;
  return (locks & on) ? ta::sim::LockReport::kOn : ta::sim::LockReport::kOff;
}

ta::sim::HeldReport heldReportOf(const InputEvent& e) {
  return {e.modifiers, lockReport(e.locks, kCapsLockKnown, kCapsLockOn),
          lockReport(e.locks, kNumLockKnown, kNumLockOn)};
}

}  // namespace

TerminalDriver::TerminalDriver(TerminalSession& session, ColorMode mode)
    : session_(session), renderer_(mode) {
  // The bytes are decoded one at a time, and one byte gives a few events at
  // most: room for them now, so a burst of typing never grows the heap.
  events_.reserve(kEventRoom);
  int columns = 0, rows = 0;
  session_.size(columns, rows);
  renderer_.setTerminalSize(columns, rows);
}

void TerminalDriver::takePendingInput(ta::sim::SimulatedPc& pc, bool lineFeedIsEnter) {
  while (!backlog() && session_.inputPending()) readInput(pc, lineFeedIsEnter);
  if (backlog()) return;
  decoder_.expire(events_);
  apply(pc);
}

void TerminalDriver::awaitAnswers(ta::sim::SimulatedPc& pc, int timeoutMs) {
  queriesSent_ = clock_.nowMs();
  listening_ = true;
  while (!deviceAnswered_) {
    const int left = timeoutMs - clock_.msSince(queriesSent_);
    if (left <= 0) break;
    if (session_.wait(left) == TerminalSession::Wake::kInput) readInput(pc);
    if (session_.signalsPending()) handleSignals();
  }
  answersAwaited_ = true;
  chooseReporting();
}

// The answers say what the terminal can do. One that comes after the
// start's wait (a slow link, a loaded machine) still counts: what it
// offers goes on when it comes.
void TerminalDriver::reconsiderReporting() {
  if (!answersAwaited_ || !listening_ || reporting_ != KeyReporting::kDefault) return;
  chooseReporting();
}

void TerminalDriver::chooseReporting() {
  reporting_ = chooseKeyReporting(kittyAnswered_, terminalVersion_);
  if (reporting_ == KeyReporting::kDefault) return;
  session_.turnOnKeyReporting(modesFor(reporting_));
  decoder_.setReporting(reporting_);
}

void TerminalDriver::flush(ta::sim::SimulatedPc& pc) {
  std::string frame;
  renderer_.render(pc.cells(), pc.borderColor(), frame);
  if (frame.empty() || session_.write(frame)) return;
  // A signal cut the frame short: what the terminal shows is unknown now.
  renderer_.invalidate();
  handleSignals();
}

std::vector<ta::sim::StoredKey> TerminalDriver::takeKeysLeft(ta::sim::SimulatedPc& pc) {
  // What the terminal holds now, which the kernel keeps to a few KiB: a
  // stream still coming in (a paste, a flood) is typed after the hand-back,
  // and stays the next reader's in the order it comes.
  size_t budget = kKeysLeftBytes;
  for (;;) {
    decoder_.feed(unread_ + unreadAt_, unreadEnd_ - unreadAt_, events_);
    unreadAt_ = unreadEnd_ = 0;
    if (budget == 0 || !session_.inputPending()) break;
    unreadEnd_ = session_.read(unread_, budget < sizeof unread_ ? budget : sizeof unread_);
    if (unreadEnd_ == 0) break;
    budget -= unreadEnd_;
  }
  decoder_.expire(events_);
  std::vector<ta::sim::StoredKey> keys;
  if (const uint8_t number = pc.altEntrySoFar(); number != 0) keys.push_back({number, 0});
  for (size_t i = eventsAt_; i < events_.size(); ++i) {
    const InputEvent& e = events_[i];
    // What the PC stores for a press with the Shift, Ctrl and Alt it came
    // with; the program no longer runs, so F1-F4 are keys like the rest.
    if (e.kind == InputEvent::Kind::kKey || e.kind == InputEvent::Kind::kKeyDown) {
      const ta::sim::StoredKey stored = ta::sim::biosKeyFor(e.makeCode, e.modifiers, e.grey);
      if (stored.stores()) keys.push_back(stored);
    } else if (e.kind == InputEvent::Kind::kCharacter) {
      keys.push_back({e.character, 0});
    }
  }
  events_.clear();
  eventsAt_ = 0;
  return keys;
}

bool TerminalDriver::readInput(ta::sim::SimulatedPc& pc, bool lineFeedIsEnter) {
  if (backlog()) return apply(pc);  // a read now would lose the bytes left
  const size_t n = session_.read(unread_, sizeof unread_);
  if (n == 0) return false;
  lastInput_ = clock_.nowMs();
  unreadAt_ = 0;
  unreadEnd_ = n;
  decoder_.setLineFeedIsEnter(lineFeedIsEnter);
  return apply(pc);
}

bool TerminalDriver::expireHeld(ta::sim::SimulatedPc& pc) {
  decoder_.expire(events_);
  return apply(pc);
}

bool TerminalDriver::isCommandKey(ta::sim::SimulatedPc& pc, const InputEvent& e) const {
  if (e.kind != InputEvent::Kind::kKey && e.kind != InputEvent::Kind::kKeyDown) return false;
  const int key = e.grey ? 0 : commandKeyOf(e.makeCode);
  return key != 0 && pc.functionKeys().armed(key);
}

bool TerminalDriver::apply(ta::sim::SimulatedPc& pc) {
  bool pressed = false;
  int bells = 0;
  for (;;) {
    if (eventsAt_ == events_.size()) {
      events_.clear();
      eventsAt_ = 0;
      if (unreadAt_ == unreadEnd_) break;
      decoder_.feed(unread_ + unreadAt_++, 1, events_);
      continue;
    }
    const InputEvent e = events_[eventsAt_++];
    switch (e.kind) {
      case InputEvent::Kind::kKey:
      case InputEvent::Kind::kKeyDown:
      case InputEvent::Kind::kKeyUp:
      case InputEvent::Kind::kCharacter:
      case InputEvent::Kind::kCtrlBreak:
        press(pc, e);
        pressed = true;
        break;
      case InputEvent::Kind::kRefused:
        ++bells;
        break;
      case InputEvent::Kind::kKittyAnswer:
      case InputEvent::Kind::kVersionAnswer:
        // An answer only while one is due: the same bytes at other times
        // were typed or pasted.
        if (listening_ && clock_.msSince(queriesSent_) > kLateAnswerMs) listening_ = false;
        if (!listening_) break;
        if (e.kind == InputEvent::Kind::kKittyAnswer)
          kittyAnswered_ = true;
        else
          terminalVersion_ = decoder_.terminalVersion();
        reconsiderReporting();
        break;
      case InputEvent::Kind::kDeviceAnswer:
        deviceAnswered_ = true;
        listening_ = false;  // a terminal answers in order: this came last
        break;
    }
    // The program takes a command up at its next step; what was typed after
    // the key comes after the command has run, when the program waits again.
    if (isCommandKey(pc, e)) break;
  }
  // A key the full buffer refused: the PC beeps, so the terminal rings.
  bells += static_cast<int>(pc.beeps() - beepsRung_);
  beepsRung_ = pc.beeps();
  if (bells > 0 && !session_.write(std::string(static_cast<size_t>(bells), '\a'))) handleSignals();
  return pressed;
}

// The simulated keyboard takes the report as it comes; what a report
// leaves unsaid (Alt going up after an Alt + pad entry, keys let go in
// another window) is its business.
void TerminalDriver::press(ta::sim::SimulatedPc& pc, const InputEvent& e) {
  switch (e.kind) {
    case InputEvent::Kind::kKey:
      pc.pressKey(e.makeCode, e.modifiers, e.grey);
      if (pc.altEntryOpen()) lastAltDigit_ = clock_.nowMs();
      return;
    case InputEvent::Kind::kKeyDown:
      pc.keyDown(e.makeCode, e.grey, heldReportOf(e));
      return;
    case InputEvent::Kind::kKeyUp:
      pc.keyUp(e.makeCode, e.grey);
      return;
    case InputEvent::Kind::kCharacter:
      pc.typeCharacter(e.character);
      return;
    case InputEvent::Kind::kCtrlBreak:
      pc.pressCtrlBreak();
      return;
    default:
      return;
  }
}

void TerminalDriver::handleSignals() {
  const TerminalSession::Signals s = session_.takeSignals();
  if (s.terminate != 0) session_.dieOf(s.terminate);
  if (s.suspend) {
    session_.suspend();
    renderer_.invalidate();
  } else if (s.resumed) {
    session_.resumed();
    renderer_.invalidate();
  }
  if (s.resized || s.suspend || s.resumed) {
    int columns = 0, rows = 0;
    session_.size(columns, rows);
    renderer_.setTerminalSize(columns, rows);
  }
}

int TerminalDriver::escapeWaitLeft() const {
  return kEscapeWaitMs - clock_.msSince(lastInput_);
}

int TerminalDriver::altEntryPauseLeft() const {
  return kAltEntryPauseMs - clock_.msSince(lastAltDigit_);
}

// The soonest of the lone ESC's wait and the Alt entry's pause, or -1 for
// none: how long the idle wait may sleep.
int TerminalDriver::waitLeft(const ta::sim::SimulatedPc& pc) const {
  bool due = false;
  int left = 0;
  const auto consider = [&](int ms) {
    left = due && left < ms ? left : ms;
    due = true;
  };
  if (decoder_.holding()) consider(escapeWaitLeft());
  if (pc.altEntryOpen()) consider(altEntryPauseLeft());
  if (!due) return -1;
  return left > 0 ? left : 0;
}

void TerminalDriver::atStep(ta::sim::SimulatedPc& pc, uint64_t step) {
  if (session_.signalsPending()) handleSignals();
  if (step % kStepsPerInputCheck != 0) return;
  // While keys wait behind a command key, more input waits in the
  // terminal: read in order, and never more than a read ahead.
  if (backlog()) return;
  if (session_.inputPending())
    readInput(pc);
  else if (decoder_.holding() && escapeWaitLeft() <= 0)
    expireHeld(pc);
  else if (pc.altEntryOpen() && altEntryPauseLeft() <= 0)
    pc.endAltEntry();
}

bool TerminalDriver::atIdle(ta::sim::SimulatedPc& pc, uint32_t) {
  // Keys that waited behind a command key go in now.
  if (backlog() && apply(pc)) return true;
  flush(pc);
  for (;;) {
    if (session_.signalsPending()) {
      handleSignals();
      flush(pc);  // a new size or a repaint after a stop
    }
    const TerminalSession::Wake wake = session_.wait(waitLeft(pc));
    if (wake == TerminalSession::Wake::kInput && readInput(pc)) return true;
    if (wake != TerminalSession::Wake::kTimeout) continue;
    if (decoder_.holding() && escapeWaitLeft() <= 0 && expireHeld(pc)) return true;
    if (pc.altEntryOpen() && altEntryPauseLeft() <= 0 && pc.endAltEntry()) return true;
  }
}

}  // namespace ta::term
