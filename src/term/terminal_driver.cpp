#include "term/terminal_driver.h"

namespace ta::term {

namespace {

// A lone ESC is the Esc key once this long has passed without the rest of
// a sequence.
constexpr int kEscapeWaitMs = 50;
// How often a busy program looks at the terminal: often enough that a key
// cuts in long before a person could tell, rarely enough to cost nothing.
constexpr uint64_t kStepsPerInputCheck = 256;
// The most one read of the terminal takes.
constexpr size_t kReadBytes = 4096;

int msSince(const timespec& then) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int>((now.tv_sec - then.tv_sec) * 1000 +
                          (now.tv_nsec - then.tv_nsec) / 1000000);
}

}  // namespace

TerminalDriver::TerminalDriver(TerminalSession& session, ColorMode mode)
    : session_(session), renderer_(mode) {
  // A read gives at most one event per byte, and one more for an expired
  // ESC: room for that now, so a burst of typing never grows the heap.
  events_.reserve(kReadBytes + 1);
  int columns = 0, rows = 0;
  session_.size(columns, rows);
  renderer_.setTerminalSize(columns, rows);
}

void TerminalDriver::takePendingInput(ta::sim::SimulatedPc& pc, bool lineFeedIsEnter) {
  decoder_.setLineFeedIsEnter(lineFeedIsEnter);
  while (session_.inputPending()) readInput(pc);
  decoder_.expire(events_);
  apply(pc);
  decoder_.setLineFeedIsEnter(false);
}

void TerminalDriver::awaitAnswers(ta::sim::SimulatedPc& pc, int timeoutMs) {
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  while (!deviceAnswered_) {
    const int left = timeoutMs - msSince(start);
    if (left <= 0) break;
    if (session_.wait(left) == TerminalSession::Wake::kInput) readInput(pc);
    if (session_.signalsPending()) handleSignals();
  }
}

void TerminalDriver::flush(ta::sim::SimulatedPc& pc) {
  std::string frame;
  renderer_.render(pc.cells(), pc.borderColor(), frame);
  if (frame.empty() || session_.write(frame)) return;
  // A signal cut the frame short: what the terminal shows is unknown now.
  renderer_.invalidate();
  handleSignals();
}

bool TerminalDriver::readInput(ta::sim::SimulatedPc& pc) {
  uint8_t bytes[kReadBytes];
  const size_t n = session_.read(bytes, sizeof bytes);
  if (n == 0) return false;
  clock_gettime(CLOCK_MONOTONIC, &lastInput_);
  decoder_.feed(bytes, n, events_);
  return apply(pc);
}

bool TerminalDriver::expireHeld(ta::sim::SimulatedPc& pc) {
  decoder_.expire(events_);
  return apply(pc);
}

bool TerminalDriver::apply(ta::sim::SimulatedPc& pc) {
  bool pressed = false;
  int bells = 0;
  for (const InputEvent& e : events_) {
    switch (e.kind) {
      case InputEvent::Kind::kKey:
        pc.pressKey(e.makeCode, e.modifiers);
        pressed = true;
        break;
      case InputEvent::Kind::kCharacter:
        pc.typeCharacter(e.character);
        pressed = true;
        break;
      case InputEvent::Kind::kCtrlBreak:
        pc.pressCtrlBreak();
        pressed = true;
        break;
      case InputEvent::Kind::kRefused:
        ++bells;
        break;
      case InputEvent::Kind::kKittyAnswer:
        session_.pushKittyFlags();
        break;
      case InputEvent::Kind::kDeviceAnswer:
        deviceAnswered_ = true;
        break;
    }
  }
  events_.clear();
  // A key the full buffer refused: the PC beeps, so the terminal rings.
  bells += static_cast<int>(pc.beeps() - beepsRung_);
  beepsRung_ = pc.beeps();
  if (bells > 0 && !session_.write(std::string(static_cast<size_t>(bells), '\a'))) handleSignals();
  return pressed;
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
  const int left = kEscapeWaitMs - msSince(lastInput_);
  return left > 0 ? left : 0;
}

void TerminalDriver::atStep(ta::sim::SimulatedPc& pc, uint64_t step) {
  if (session_.signalsPending()) handleSignals();
  if (step % kStepsPerInputCheck != 0) return;
  if (session_.inputPending())
    readInput(pc);
  else if (decoder_.holding() && escapeWaitLeft() == 0)
    expireHeld(pc);
}

bool TerminalDriver::atIdle(ta::sim::SimulatedPc& pc, uint32_t) {
  flush(pc);
  for (;;) {
    if (session_.signalsPending()) {
      handleSignals();
      flush(pc);  // a new size or a repaint after a stop
    }
    const int timeout = decoder_.holding() ? escapeWaitLeft() : -1;
    const TerminalSession::Wake wake = session_.wait(timeout);
    if (wake == TerminalSession::Wake::kInput && readInput(pc)) return true;
    if (wake == TerminalSession::Wake::kTimeout && expireHeld(pc)) return true;
  }
}

}  // namespace ta::term
