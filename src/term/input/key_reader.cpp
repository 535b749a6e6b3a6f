#include "term/input/key_reader.h"

#include <string.h>

namespace ta::term {

size_t KeyReader::push(const uint8_t* bytes, size_t length) {
  if (byteAt_ == byteEnd_) byteAt_ = byteEnd_ = 0;
  const size_t room = kCapacity - byteEnd_;
  const size_t taken = length < room ? length : room;
  if (taken > 0) memcpy(bytes_ + byteEnd_, bytes, taken);
  byteEnd_ += taken;
  return taken;
}

KeyReader::Got KeyReader::next(InputEvent& event) {
  for (;;) {
    if (eventAt_ < events_.count) {
      event = events_.items[eventAt_++];
      return Got::kEvent;
    }
    events_.count = 0;
    eventAt_ = 0;
    if (byteAt_ == byteEnd_) {
      byteAt_ = byteEnd_ = 0;
      return hasPartial() ? Got::kAgain : Got::kNothing;
    }
    tokens_.count = 0;
    const uint8_t b = bytes_[byteAt_++];
    tokenizer_.feed(b, tokens_);
    add(tokens_);
    attribute(b);
  }
}

void KeyReader::attribute(uint8_t b) {
  pending_.add(b);
  if (events_.count > 0) {
    // A byte that ends one token and starts the next (ESC P then ESC)
    // belongs to the next.
    const bool starts = tokenizer_.hasPartial() && !pending_.cut && pending_.length > 1;
    takeSpan(starts ? pending_.length - 1 : pending_.length);
    if (starts) pending_.add(b);
    return;
  }
  if (tokenizer_.hasPartial()) return;
  takeSpan(pending_.length);
  events_.add(InputEvent::of(InputEvent::Kind::kUnknown));
}

void KeyReader::takeSpan(size_t length) {
  given_ = pending_;
  given_.length = length;
  pending_ = Span{};
}

KeyReader::Bytes KeyReader::lastBytes() const {
  if (eventAt_ != 1) return Bytes{given_.bytes, 0, false};
  return Bytes{given_.bytes, given_.length, given_.cut};
}

void KeyReader::expire() {
  if (unread()) return;
  events_.count = 0;
  eventAt_ = 0;
  tokens_.count = 0;
  tokenizer_.expire(tokens_);
  add(tokens_);
  takeSpan(pending_.length);
  if (events_.count == 0 && given_.length > 0)
    events_.add(InputEvent::of(InputEvent::Kind::kUnknown));
}

void KeyReader::add(const SequenceTokens& tokens) {
  for (int i = 0; i < tokens.count; ++i) addEventsFor(tokens.items[i], mode_, events_);
}

}  // namespace ta::term
