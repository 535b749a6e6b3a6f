#include "term/backlog.h"

namespace ta::term {

namespace {

// A lone ESC is the Esc key once this long has passed without the rest of
// a sequence.
constexpr int kEscapeWaitMs = 50;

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

bool TerminalInput::readLeft() {
  if (leftAllowance_ == 0 || reader_.unread()) return false;
  uint8_t bytes[TerminalKeyReader::kCapacity];
  const size_t n =
      session_.read(bytes, leftAllowance_ < sizeof bytes ? leftAllowance_ : sizeof bytes);
  if (n == 0) return false;
  leftAllowance_ -= n;
  lastInput_ = clock_.nowMs();
  reader_.push(bytes, n);
  return true;
}

}  // namespace ta::term
