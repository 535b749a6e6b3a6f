// What the terminal's input amounts to on the PC side: key presses for the
// simulated keyboard interrupt, and the terminal's answers to our queries.
#pragma once
#include <stdint.h>

#include "platform/make_codes.h"

namespace ta::term {

struct InputEvent {
  enum class Kind : uint8_t {
    kKey,           // a make code with the Shift/Ctrl/Alt state (ta::sim::Modifier bits)
    kCharacter,     // a character with no key of its own: the Alt + numeric pad entry
    kCtrlBreak,     // Ctrl-Pause
    kRefused,       // a character code page 437 does not have: the PC would beep
    kKittyAnswer,   // the terminal speaks the kitty keyboard protocol
    kDeviceAnswer,  // primary device attributes: the terminal has answered everything before
  };
  Kind kind;
  MakeCode makeCode = MakeCode::None;
  uint8_t modifiers = 0;
  uint8_t character = 0;

  static constexpr InputEvent key(MakeCode make, uint8_t mods) {
    return InputEvent{Kind::kKey, make, mods, 0};
  }
  static constexpr InputEvent typed(uint8_t c) {
    return InputEvent{Kind::kCharacter, MakeCode::None, 0, c};
  }
  static constexpr InputEvent of(Kind kind) { return InputEvent{kind, MakeCode::None, 0, 0}; }

  friend constexpr bool operator==(const InputEvent&, const InputEvent&) = default;
};

}  // namespace ta::term
