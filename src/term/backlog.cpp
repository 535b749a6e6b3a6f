#include "term/backlog.h"

namespace ta::term {

namespace {

// A lone ESC is the Esc key once this long has passed without the rest of
// a sequence.
constexpr int kEscapeWaitMs = 50;

}  // namespace

Backlog::Received Backlog::read(bool lineFeedIsEnter) {
  uint8_t bytes[KeyReader::kCapacity];
  const Received got = session_.read(bytes, sizeof bytes);
  if (got.length == 0) return got;
  lastInput_ = clock_.nowMs();
  reader_.setLineFeedIsEnter(lineFeedIsEnter);
  reader_.push(bytes, got.length);
  return got;
}

int Backlog::escapeWaitLeft() const {
  return kEscapeWaitMs - clock_.msSince(lastInput_);
}

Backlog::Received Backlog::readForHandBack() {
  if (handBackAllowance_ == 0 || reader_.unread()) return Received{};
  uint8_t bytes[KeyReader::kCapacity];
  const Received got =
      session_.read(bytes, handBackAllowance_ < sizeof bytes ? handBackAllowance_ : sizeof bytes);
  if (got.length == 0) return got;
  handBackAllowance_ -= got.length;
  lastInput_ = clock_.nowMs();
  reader_.push(bytes, got.length);
  return got;
}

}  // namespace ta::term
