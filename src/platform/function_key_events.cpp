#include "platform/function_key_events.h"

namespace ta {

void FunctionKeyEvents::reset() {
  for (Key& key : keys_) key = Key{};
  orderLength_ = 0;
}

void FunctionKeyEvents::arm(int key) {
  Key& k = keys_[key - 1];
  k.armed = true;
  k.held = false;
}

void FunctionKeyEvents::bind(int key, Command command) {
  keys_[key - 1].command = command;
}

bool FunctionKeyEvents::press(int key) {
  Key& k = keys_[key - 1];
  if (!k.armed) return false;
  if (!k.pending) {
    k.pending = true;
    order_[orderLength_++] = static_cast<uint8_t>(key);
  }
  return true;
}

int FunctionKeyEvents::deliverableAt() const {
  int i = 0;
  while (i < orderLength_) {
    const Key& k = keys_[order_[i] - 1];
    if (k.armed && !k.held && k.command != nullptr) break;
    ++i;
  }
  return i;
}

Command FunctionKeyEvents::takeDeliverable() {
  const int at = deliverableAt();
  if (at == orderLength_) return nullptr;
  const int key = order_[at];
  forget(key);
  keys_[key - 1].held = true;
  return keys_[key - 1].command;
}

void FunctionKeyEvents::forget(int key) {
  keys_[key - 1].pending = false;
  int out = 0;
  for (int i = 0; i < orderLength_; ++i)
    if (order_[i] != key) order_[out++] = order_[i];
  orderLength_ = static_cast<uint8_t>(out);
}

}  // namespace ta
