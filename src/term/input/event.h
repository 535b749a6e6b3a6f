// What the terminal's input amounts to on the PC side: key presses for the
// simulated keyboard interrupt, and the terminal's answers to our queries.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string_view>

#include "platform/make_codes.h"
#include "sim/typed_character.h"

namespace ta::term {

// What a terminal reporting releases says of the locks with a key: whether
// it says anything of Caps Lock, and whether on; the same of Num Lock. (The
// BIOS's own lock bits are ta::kCapsLockOn and the like.)
enum ReportedLocks : uint8_t {
  kCapsLockReported = 1,
  kCapsLockReportedOn = 2,
  kNumLockReported = 4,
  kNumLockReportedOn = 8,
};

// An answer's text as the terminal wrote it: its name and version, or its
// device attributes' list.
struct AnswerText {
  static constexpr size_t kCapacity = 64;
  char bytes[kCapacity] = {};
  uint8_t length = 0;

  std::string_view view() const { return {bytes, length}; }
  static constexpr AnswerText of(std::string_view text) {
    AnswerText t;
    for (; t.length < text.size() && t.length < kCapacity; ++t.length)
      t.bytes[t.length] = text[t.length];
    return t;
  }
  friend constexpr bool operator==(const AnswerText&, const AnswerText&) = default;
};

struct InputEvent {
  enum class Kind : uint8_t {
    kKey,            // a whole press, with the Shift/Ctrl/Alt held (ta::sim::Modifier bits)
    kKeyDown,        // a key went down, or repeats while held: a terminal reporting releases
    kKeyUp,          // ... and came up
    kCharacter,      // a character with no key of its own: the Alt + numeric pad entry
    kCtrlBreak,      // Ctrl-Pause
    kRefused,        // a character code page 437 does not have: the PC would beep
    kUnknown,        // bytes that are no key of the PC's, nor an answer: nothing for the PC
    kKittyAnswer,    // the terminal speaks the kitty keyboard protocol
    kVersionAnswer,  // the terminal's name and version, in text
    kDeviceAnswer,   // primary device attributes, their list in text: the terminal has
                     // answered everything before
    kPasteStart,     // a bracketed paste begins: the keys up to kPasteEnd were pasted,
    kPasteEnd,       // one action of the user's
  };
  Kind kind;
  MakeCode makeCode = MakeCode::None;
  // kKey: held with the press. kKeyDown, kKeyUp: held as the terminal saw
  // it, for keeping the simulated keyboard's own state in step.
  uint8_t modifiers = 0;
  uint8_t character = 0;
  bool grey = false;  // one of the enhanced keyboard's grey keys
  uint8_t locks = 0;  // kKeyDown, kKeyUp: ReportedLocks
  AnswerText text;    // kVersionAnswer, kDeviceAnswer
  // kKeyDown: the character the terminal says the key typed in the user's
  // layout (kitty's), which KEYB's rule stores.
  ta::sim::TypedCharacter layoutCharacter{};

  static constexpr InputEvent key(MakeCode make, uint8_t mods, bool grey = false) {
    return InputEvent{Kind::kKey, make, mods, 0, grey, 0, {}};
  }
  static constexpr InputEvent down(MakeCode make, uint8_t mods, bool grey = false,
                                   uint8_t locks = 0,
                                   ta::sim::TypedCharacter layoutCharacter = {}) {
    return InputEvent{Kind::kKeyDown, make, mods, 0, grey, locks, {}, layoutCharacter};
  }
  static constexpr InputEvent up(MakeCode make, uint8_t mods, bool grey = false,
                                 uint8_t locks = 0) {
    return InputEvent{Kind::kKeyUp, make, mods, 0, grey, locks, {}};
  }
  static constexpr InputEvent typed(uint8_t c) {
    return InputEvent{Kind::kCharacter, MakeCode::None, 0, c, false, 0, {}};
  }
  static constexpr InputEvent of(Kind kind) {
    return InputEvent{kind, MakeCode::None, 0, 0, false, 0, {}};
  }
  static constexpr InputEvent answer(Kind kind, std::string_view text) {
    return InputEvent{kind, MakeCode::None, 0, 0, false, 0, AnswerText::of(text)};
  }

  // One of the terminal's answers to our queries, never a key.
  constexpr bool isAnswer() const {
    return kind == Kind::kKittyAnswer || kind == Kind::kVersionAnswer ||
           kind == Kind::kDeviceAnswer;
  }

  friend constexpr bool operator==(const InputEvent&, const InputEvent&) = default;
};

}  // namespace ta::term
