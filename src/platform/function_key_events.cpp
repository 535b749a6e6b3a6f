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

Command FunctionKeyEvents::takeDeliverable() {
  for (int i = 0; i < orderLength_; ++i) {
    const int key = order_[i];
    Key& k = keys_[key - 1];
    if (!k.armed || k.held || k.command == nullptr) continue;
    forget(key);
    k.held = true;
    return k.command;
  }
  return nullptr;
}

void FunctionKeyEvents::forget(int key) {
  keys_[key - 1].pending = false;
  int out = 0;
  for (int i = 0; i < orderLength_; ++i)
    if (order_[i] != key) order_[out++] = order_[i];
  orderLength_ = static_cast<uint8_t>(out);
}

}  // namespace ta
