#include "term/terminal_input.h"

namespace ta::term {

namespace {

// A lone ESC is the Esc key once this long has passed without the rest of
// a sequence.
constexpr int kEscapeWaitMs = 50;
// The most the end takes of what is still coming from the terminal.
constexpr size_t kKeysLeftBytes = 16 * TerminalKeyReader::kCapacity;

}  // namespace

bool TerminalInput::read(bool lineFeedIsEnter) {
  uint8_t bytes[TerminalKeyReader::kCapacity];
  const size_t n = session_.read(bytes, sizeof bytes);
  if (n == 0) return false;
  lastInput_ = clock_.nowMs();
  reader_.setLineFeedIsEnter(lineFeedIsEnter);
  reader_.push(bytes, n);
  return true;
}

int TerminalInput::escapeWaitLeft() const {
  return kEscapeWaitMs - clock_.msSince(lastInput_);
}

std::vector<InputEvent> TerminalInput::takeAll() {
  std::vector<InputEvent> events;
  InputEvent e;
  size_t budget = kKeysLeftBytes;
  for (;;) {
    while (reader_.next(e) == Got::kEvent) events.push_back(e);
    if (budget == 0 || !session_.inputPending()) break;
    uint8_t bytes[TerminalKeyReader::kCapacity];
    const size_t n = session_.read(bytes, budget < sizeof bytes ? budget : sizeof bytes);
    if (n == 0) break;
    budget -= n;
    reader_.push(bytes, n);
  }
  reader_.expire();
  while (reader_.next(e) == Got::kEvent) events.push_back(e);
  return events;
}

}  // namespace ta::term
