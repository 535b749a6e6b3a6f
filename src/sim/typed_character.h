// A character typed on a keyboard of any layout, as DOS's KEYB stores
// what its layout types under code page 437: a character the code page has,
// the stand-ins KEYB stores for a few it lacks, and a letter with an accent
// the code page lacks as KEYB stores a dead key's accent before a letter it
// does not go on: the accent, then the letter.
#pragma once
#include <stdint.h>

namespace ta::sim {

struct TypedCharacter {
  enum class Kind : uint8_t {
    kNone,       // no character, or one KEYB could not store: the BIOS's keystroke
    kCharacter,  // `character`, after `accent` where that is not 0
    kDeadKey,    // the keyboard composes the next key's character: nothing now
  };
  Kind kind = Kind::kNone;
  uint8_t character = 0;  // code page 437
  uint8_t accent = 0;

  static constexpr TypedCharacter deadKey() { return TypedCharacter{Kind::kDeadKey, 0, 0}; }
  friend constexpr bool operator==(const TypedCharacter&, const TypedCharacter&) = default;
};

TypedCharacter typedFromUnicode(uint32_t codePoint);

}  // namespace ta::sim
