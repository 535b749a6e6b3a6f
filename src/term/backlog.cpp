#include "term/backlog.h"

namespace ta::term {

namespace {

// A lone ESC is the Esc key once this long has passed without the rest of
// a sequence.
constexpr int kEscapeWaitMs = 50;

}  // namespace

bool Backlog::read(bool lineFeedIsEnter) {
  uint8_t bytes[KeyReader::kCapacity];
  const size_t n = session_.read(bytes, sizeof bytes);
  if (n == 0) return false;
  lastInput_ = clock_.nowMs();
  reader_.setLineFeedIsEnter(lineFeedIsEnter);
  reader_.push(bytes, n);
  return true;
}

int Backlog::escapeWaitLeft() const {
  return kEscapeWaitMs - clock_.msSince(lastInput_);
}

bool Backlog::readForHandBack() {
  if (handBackAllowance_ == 0 || reader_.unread()) return false;
  uint8_t bytes[KeyReader::kCapacity];
  const size_t n =
      session_.read(bytes, handBackAllowance_ < sizeof bytes ? handBackAllowance_ : sizeof bytes);
  if (n == 0) return false;
  handBackAllowance_ -= n;
  lastInput_ = clock_.nowMs();
  reader_.push(bytes, n);
  return true;
}

}  // namespace ta::term
