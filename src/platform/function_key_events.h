// The function-key event mechanism shared by every target: which of F1-F4 are
// armed and bound, which press is remembered, which key is held by its running
// command. The keyboard interrupt calls press(); the program side calls the
// rest at step boundaries. A target whose interrupt really is asynchronous
// brackets the program-side calls with interrupts off.
#pragma once
#include <stdint.h>

#include "platform/make_codes.h"

namespace ta {

using Command = void (*)();

constexpr int kFunctionKeyCount = 4;

// The command key (1-4) a key is, or 0: F1-F4 are make codes 59-62, and a
// grey key (one the keyboard sends after the prefix 0xE0) is never one,
// whatever its code.
constexpr int commandKeyOf(MakeCode make, bool grey) {
  if (grey) return 0;
  const int key = codeOf(make) - codeOf(MakeCode::F1) + 1;
  return key >= 1 && key <= kFunctionKeyCount ? key : 0;
}

class FunctionKeyEvents {
 public:
  // Start or restart: every key unarmed and unbound, nothing remembered.
  void reset();

  // Keys are numbered 1-4. Arming an armed key releases it if it is held.
  void arm(int key);
  void bind(int key, Command command);

  // A press of key 1-4 from the keyboard interrupt. Returns false when the key
  // is not armed: the press is then an ordinary keystroke for the buffer.
  bool press(int key);

  // The command of the oldest press whose key is armed, bound and not held,
  // or nullptr. Taking it holds its key.
  Command takeDeliverable();
  // Whether takeDeliverable would give a command now.
  bool anyDeliverable() const { return deliverableAt() < orderLength_; }
  // Cheap test for the common case of no press at all. Volatile, since the
  // keyboard interrupt may change it behind the compiler's back.
  bool anyPending() const { return *static_cast<const volatile uint8_t*>(&orderLength_) != 0; }

  bool armed(int key) const { return keys_[key - 1].armed; }
  bool held(int key) const { return keys_[key - 1].held; }
  bool pending(int key) const { return keys_[key - 1].pending; }

 private:
  struct Key {
    bool armed = false;
    bool held = false;
    bool pending = false;  // a remembered press, several counting as one
    Command command = nullptr;
  };
  // The place in order_ of the oldest deliverable press, or orderLength_.
  int deliverableAt() const;
  void forget(int key);

  Key keys_[kFunctionKeyCount];
  // Keys with a pending press, oldest press first.
  uint8_t order_[kFunctionKeyCount] = {};
  uint8_t orderLength_ = 0;
};

}  // namespace ta
