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
    tokenizer_.feed(bytes_[byteAt_++], tokens_);
    add(tokens_);
  }
}

void KeyReader::expire() {
  if (unread()) return;
  events_.count = 0;
  eventAt_ = 0;
  tokens_.count = 0;
  tokenizer_.expire(tokens_);
  add(tokens_);
}

void KeyReader::add(const SequenceTokens& tokens) {
  for (int i = 0; i < tokens.count; ++i) addEventsFor(tokens.items[i], mode_, events_);
}

}  // namespace ta::term
