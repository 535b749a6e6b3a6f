#include "term/driver.h"

#include <algorithm>

#include "term/key_presses.h"
#include "term/key_reporting.h"

namespace ta::term {

namespace {

// An Alt + numeric pad entry without a release of Alt to end it ends this
// long after its last digit.
constexpr int kAltEntryPauseMs = 1000;
// How often a busy program looks at the terminal: often enough that a key
// cuts in long before a person could tell, rarely enough to cost nothing.
constexpr uint64_t kStepsPerInputCheck = 256;
// A key read gives at most this many refused keys: their bells go out from
// a buffer made at the start, so a flood of them allocates nothing.
constexpr size_t kMostBellsAtOnce = KeyReader::kCapacity;
// At the end, a terminal that may send a paste unmarked has sent all of it
// once it has been quiet this long: longer than the gaps a terminal leaves
// in a paste it writes as fast as the program reads.
constexpr int kPasteGapMs = 100;
// A marked paste begun is read to its end mark, however long it pauses,
// until the terminal has been quiet this long.
constexpr int kPasteEndWaitMs = 5000;
// A paste whose end has not come yet.
constexpr size_t kOpen = SIZE_MAX;

bool pasteOpen(const KeysToHandBack& left) {
  return !left.pastes.empty() && left.pastes.back().end == kOpen;
}

}  // namespace

TerminalDriver::TerminalDriver(TerminalSession& session, ColorMode mode, const Clock& clock,
                               const WayIn& wayIn)
    : session_(session),
      clock_(clock),
      backlog_(session, clock),
      renderer_(mode),
      wayIn_(wayIn),
      recorder_(clock.nowMs()),
      recording_(wayIn.panel || wayIn.log != nullptr) {
  bells_.assign(kMostBellsAtOnce, '\a');
  if (wayIn_.panel) renderer_.setPanel(&panel_);
  int columns = 0, rows = 0;
  session_.size(columns, rows);
  renderer_.setTerminalSize(columns, rows);
}

void TerminalDriver::takePendingInput(ta::sim::SimulatedPc& pc, bool lineFeedIsEnter) {
  while (!ending_ && !backlog_.unread() && session_.inputPending()) readInput(pc, lineFeedIsEnter);
  if (ending_ || backlog_.unread()) return;
  backlog_.expire();
  apply(pc);
}

void TerminalDriver::askTerminal() {
  wrote(probe_.ask(session_, clock_.nowMs()));
}

void TerminalDriver::act(TerminalProbe::Step step, bool atEnd) {
  if (recording_ && !terminalNoted_ && probe_.known()) noteTerminal();
  switch (step) {
    case TerminalProbe::Step::kNone:
      return;
    case TerminalProbe::Step::kTurnOn:
      if (!atEnd) wrote(probe_.turnOn(session_, clock_.nowMs()));
      return;
    case TerminalProbe::Step::kSwitched:
      backlog_.setDialect(dialectOf(probe_.reporting()));
      return;
  }
}

void TerminalDriver::takeAnswer(const InputEvent& e, bool atEnd) {
  const int64_t now = clock_.nowMs();
  const bool due = probe_.due(now);
  const TerminalProbe::Step step = probe_.take(e, now);
  act(step, atEnd);
  switch (step) {
    case TerminalProbe::Step::kNone:
      recordTaken(e, !due             ? "no answer due: nothing"
                     : probe_.known() ? "answers complete"
                                      : "noted");
      return;
    case TerminalProbe::Step::kTurnOn:
      recordTaken(e, "answers complete: the reporting goes on");
      return;
    case TerminalProbe::Step::kSwitched:
      recordTaken(e, "the keys come the new way from here");
      return;
  }
}

void TerminalDriver::noteTerminal() {
  terminalNoted_ = true;
  const std::string name = probe_.terminalName();
  const char* reporting = reportingDescription(probe_.reporting());
  panel_.setHeader(name + " \u00b7 " + reporting);
  if (wayIn_.log == nullptr || wayIn_.log->headerWritten()) return;
  std::string line;
  appendJsonHeader(name, reporting, line);
  wayIn_.log->writeHeader(line);
}

void TerminalDriver::settleLog() {
  if (wayIn_.log != nullptr && !wayIn_.log->headerWritten()) noteTerminal();
}

void TerminalDriver::record(const InputRecord& r) {
  if (wayIn_.panel) panel_.add(panelLine(r));
  if (wayIn_.log == nullptr) return;
  std::string line;
  appendJsonLine(r, line);
  wayIn_.log->write(line);
}

void TerminalDriver::recordTaken(const InputEvent& e, std::string_view outcome) {
  if (recording_) record(recorder_.taken(e, backlog_.lastBytes(), outcome, backlog_.readAtMs()));
}

void TerminalDriver::pressRecorded(ta::sim::SimulatedPc& pc, const InputEvent& e) {
  if (!recording_) {
    if (e.kind != InputEvent::Kind::kRefused) press(pc, e);
    return;
  }
  const InputRecord r = recorder_.press(pc, e, backlog_.lastBytes(), backlog_.readAtMs());
  notePress(pc, e);
  record(r);
  if (r.command == 4) panel_.showHelp();
}

bool TerminalDriver::endAltEntry(ta::sim::SimulatedPc& pc) {
  if (!recording_) return pc.endAltEntry();
  const ta::sim::PressWatch watch(pc);
  const bool stored = pc.endAltEntry();
  record(recorder_.paused(watch.outcome(pc), pc.keyboardCodes(), clock_.nowMs()));
  return stored;
}

void TerminalDriver::flush(ta::sim::SimulatedPc& pc) {
  if (ending_) return;
  const std::string& frame = renderer_.render(pc.cells(), pc.borderColor());
  if (frame.empty()) return;
  const Written written = session_.write(frame);
  if (written == Written::kAll) return;
  // What the terminal shows is unknown now.
  renderer_.invalidate();
  wrote(written);
}

void TerminalDriver::wrote(Written written) {
  if (written == Written::kGone) endWith(Ending::terminalGone());
  if (written == Written::kCutShort) handleSignals();
}

void TerminalDriver::received(const Backlog::Received& got) {
  if (got.gone) endWith(Ending::terminalGone());
}

void TerminalDriver::endWith(const Ending& ending) {
  if (ending && !ending_) ending_ = ending;
}

KeysToHandBack TerminalDriver::takeKeysToHandBack(ta::sim::SimulatedPc& pc) {
  // Out of the buffer, so that the keys behind have room as the keyboard
  // stores them.
  const ta::sim::QueuedKeystrokes queued = pc.takeQueuedKeystrokes();
  KeysToHandBack left;
  left.keys.assign(queued.begin(), queued.end());
  readRestForHandBack(pc, left);
  // A paste cut off (by the end of the reads, or of the run) ends with what
  // came of it.
  if (pasteOpen(left)) left.pastes.back().end = left.keys.size();
  if (ending_) return left;
  // Alt still held after digits of the pad, or an entry no key ended: the
  // number goes in as Alt going up puts it.
  pc.keyUp(MakeCode::Alt, false);
  pc.keyUp(MakeCode::Alt, true);
  const ta::sim::QueuedKeystrokes last = pc.takeQueuedKeystrokes();
  left.keys.insert(left.keys.end(), last.begin(), last.end());
  return left;
}

void TerminalDriver::readRestForHandBack(ta::sim::SimulatedPc& pc, KeysToHandBack& left) {
  if (ending_) return;
  // The answers still due, and whatever comes with them.
  for (;;) {
    takeForHandBack(pc, left);
    const int due = probe_.dueLeft(clock_.nowMs());
    if (due <= 0) break;
    if (session_.signalsPending()) handleSignals();
    if (ending_) return;
    if (session_.wait(due) != TerminalSession::Wake::kInput) continue;
    const Backlog::Received got = backlog_.readForHandBack();
    received(got);
    if (got.length == 0) break;
  }
  // What the terminal holds now and what is still on its way: the rest of a
  // paste begun, and where the terminal may send a paste unmarked, whatever
  // comes until it has been quiet for longer than a paste's gaps. Then a
  // sequence cut at the end is all there is.
  for (;;) {
    if (session_.signalsPending()) handleSignals();
    if (ending_) return;
    if (!session_.inputPending()) {
      const int quietMs = pasteOpen(left) ? kPasteEndWaitMs : pastesMarked() ? 0 : kPasteGapMs;
      if (quietMs == 0) break;
      const TerminalSession::Wake wake = session_.wait(quietMs);
      if (wake == TerminalSession::Wake::kTimeout) break;
      if (wake == TerminalSession::Wake::kSignal) continue;
    }
    const Backlog::Received got = backlog_.readForHandBack();
    received(got);
    if (got.length == 0) break;
    takeForHandBack(pc, left);
  }
  backlog_.expire();
  takeForHandBack(pc, left);
}

void TerminalDriver::takeForHandBack(ta::sim::SimulatedPc& pc, KeysToHandBack& left) {
  act(probe_.lapse(clock_.nowMs()), true);
  InputEvent e;
  while (backlog_.next(e) == Backlog::Got::kEvent) {
    if (e.isAnswer()) {
      takeAnswer(e, true);
      continue;
    }
    if (e.kind == InputEvent::Kind::kUnknown) {
      recordTaken(e, "nothing stored");
      continue;
    }
    if (e.kind == InputEvent::Kind::kPasteStart || e.kind == InputEvent::Kind::kPasteEnd) {
      recordTaken(e, e.kind == InputEvent::Kind::kPasteStart ? "a paste begins" : "the paste ends");
      pasteMarkSeen_ = true;
      markPaste(e.kind == InputEvent::Kind::kPasteStart, left);
      continue;
    }
    pressRecorded(pc, e);
    const ta::sim::QueuedKeystrokes stored = pc.takeQueuedKeystrokes();
    left.keys.insert(left.keys.end(), stored.begin(), stored.end());
  }
}

void TerminalDriver::markPaste(bool start, KeysToHandBack& left) {
  const bool open = pasteOpen(left);
  if (start && !open) left.pastes.push_back({left.keys.size(), kOpen});
  if (!start && open) {
    left.pastes.back().end = left.keys.size();
    if (left.pastes.back().begin == left.keys.size()) left.pastes.pop_back();  // nothing pasted
  }
}

bool TerminalDriver::pastesMarked() const {
  // Every terminal known by its answers marks a paste when asked to.
  return pasteMarkSeen_ || probe_.reporting() != KeyReporting::kDefault;
}

bool TerminalDriver::readInput(ta::sim::SimulatedPc& pc, bool lineFeedIsEnter) {
  if (backlog_.unread()) return apply(pc);  // a read now would lose the bytes unread
  const Backlog::Received got = backlog_.read(lineFeedIsEnter);
  received(got);
  if (got.length == 0) return false;
  return apply(pc);
}

bool TerminalDriver::expirePartial(ta::sim::SimulatedPc& pc) {
  backlog_.expire();
  return apply(pc);
}

bool TerminalDriver::apply(ta::sim::SimulatedPc& pc) {
  bool pressed = false;
  int bells = 0;
  act(probe_.lapse(clock_.nowMs()));
  InputEvent e;
  while (backlog_.next(e) == Backlog::Got::kEvent) {
    switch (e.kind) {
      case InputEvent::Kind::kKey:
      case InputEvent::Kind::kKeyDown:
      case InputEvent::Kind::kKeyUp:
      case InputEvent::Kind::kCharacter:
      case InputEvent::Kind::kCtrlBreak:
        pressRecorded(pc, e);
        pressed = true;
        break;
      case InputEvent::Kind::kRefused:
        pressRecorded(pc, e);
        ++bells;
        break;
      case InputEvent::Kind::kUnknown:
        recordTaken(e, "nothing stored");
        break;
      case InputEvent::Kind::kKittyAnswer:
      case InputEvent::Kind::kVersionAnswer:
      case InputEvent::Kind::kDeviceAnswer:
        takeAnswer(e);
        break;
      case InputEvent::Kind::kPasteStart:
      case InputEvent::Kind::kPasteEnd:
        // A paste while the program runs is keys typed, as many as the
        // buffer takes.
        recordTaken(e,
                    e.kind == InputEvent::Kind::kPasteStart ? "a paste begins" : "the paste ends");
        pasteMarkSeen_ = true;
        break;
    }
    // The program takes a command up at its next step; what was typed after
    // the key comes after the command has run, when the program waits again.
    if (isCommandKey(pc, e)) break;
  }
  // A key the full buffer refused: the PC beeps, so the terminal rings,
  // once for each.
  bells += static_cast<int>(pc.beeps() - beepsRung_);
  beepsRung_ = pc.beeps();
  while (bells > 0 && !ending_) {
    const size_t n = std::min(static_cast<size_t>(bells), kMostBellsAtOnce);
    bells -= static_cast<int>(n);
    bells_.assign(n, '\a');
    const Written written = session_.write(bells_);
    if (written != Written::kAll) {
      wrote(written);
      break;
    }
  }
  return pressed;
}

void TerminalDriver::press(ta::sim::SimulatedPc& pc, const InputEvent& e) {
  pressOnPc(pc, e);
  notePress(pc, e);
}

void TerminalDriver::notePress(const ta::sim::SimulatedPc& pc, const InputEvent& e) {
  if (e.kind == InputEvent::Kind::kKey && pc.altEntryOpen()) lastAltDigit_ = clock_.nowMs();
}

void TerminalDriver::handleSignals() {
  const TerminalSession::Signals s = session_.takeSignals();
  if (s.terminate != 0) {
    endWith(Ending::bySignal(s.terminate));
    return;
  }
  if (s.suspend) {
    endWith(session_.suspend());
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

int TerminalDriver::partialWaitLeft() const {
  const int escapeLeft = backlog_.escapeWaitLeft();
  if (!backlog_.partialIsAnswer()) return escapeLeft;
  return std::max(escapeLeft, probe_.dueLeft(clock_.nowMs()));
}

int TerminalDriver::altEntryPauseLeft() const {
  return kAltEntryPauseMs - clock_.msSince(lastAltDigit_);
}

int TerminalDriver::waitLeft(const ta::sim::SimulatedPc& pc) const {
  bool due = false;
  int left = 0;
  const auto consider = [&](int ms) {
    left = due && left < ms ? left : ms;
    due = true;
  };
  if (backlog_.hasPartial()) consider(partialWaitLeft());
  if (pc.altEntryOpen()) consider(altEntryPauseLeft());
  if (!due) return -1;
  return left > 0 ? left : 0;
}

void TerminalDriver::atStep(ta::sim::SimulatedPc& pc, uint64_t step) {
  if (session_.signalsPending()) handleSignals();
  // Once the run is to end, the program only goes on to its next wait.
  if (ending_ || step % kStepsPerInputCheck != 0) return;
  // While keys wait behind a command key, more input waits in the
  // terminal: read in order, and never more than a read ahead.
  if (backlog_.unread()) return;
  if (session_.inputPending())
    readInput(pc);
  else if (backlog_.hasPartial() && partialWaitLeft() <= 0)
    expirePartial(pc);
  else if (pc.altEntryOpen() && altEntryPauseLeft() <= 0)
    endAltEntry(pc);
}

bool TerminalDriver::atIdle(ta::sim::SimulatedPc& pc, uint32_t) {
  if (ending_) return false;
  // Keys that waited behind a command key go in now.
  if (backlog_.unread() && apply(pc)) return true;
  flush(pc);
  for (;;) {
    if (session_.signalsPending()) {
      handleSignals();
      flush(pc);  // a new size or a repaint after a stop
    }
    if (ending_) return false;
    const TerminalSession::Wake wake = session_.wait(waitLeft(pc));
    if (wake == TerminalSession::Wake::kInput && readInput(pc)) return true;
    if (wake != TerminalSession::Wake::kTimeout) continue;
    if (backlog_.hasPartial() && partialWaitLeft() <= 0 && expirePartial(pc)) return true;
    if (pc.altEntryOpen() && altEntryPauseLeft() <= 0 && endAltEntry(pc)) return true;
  }
}

}  // namespace ta::term
