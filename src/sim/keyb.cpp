#include "sim/keyb.h"

namespace ta::sim {

namespace {

using M = MakeCode;
using Kind = TypedCharacter::Kind;

bool isAsciiLetter(uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Caps Lock shifts the letters, the accented ones of code page 437 too.
bool isLetter(uint8_t c) {
  return isAsciiLetter(c) || (c >= 0x80 && c <= 0x9A) || (c >= 0xA0 && c <= 0xA5);
}

bool isModifierOrLock(MakeCode make) {
  return make == M::LeftShift || make == M::RightShift || make == M::Ctrl || make == M::Alt ||
         make == M::CapsLock || make == M::NumLock || make == M::ScrollLock;
}

// The scan code a key's characters are stored with: the US key's that
// types `letter`, where the key types a letter.
uint8_t scanFor(uint8_t letter, MakeCode make) {
  if (isAsciiLetter(letter)) {
    const uint8_t lower = static_cast<uint8_t>(letter | 0x20);
    for (int code = codeOf(M::Q); code <= codeOf(M::M); ++code)
      if (biosKeyFor(static_cast<MakeCode>(code), kNoModifier).character == lower)
        return static_cast<uint8_t>(code);
  }
  return codeOf(make);
}

void add(KeybOutcome& out, uint8_t character, uint8_t scan) {
  out.keys[out.count++] = StoredKey{character, scan};
}

KeybOutcome stored(uint8_t character, uint8_t scan) {
  KeybOutcome out;
  add(out, character, scan);
  out.toBios = false;
  return out;
}

KeybOutcome nothing() {
  KeybOutcome out;
  out.toBios = false;
  return out;
}

}  // namespace

KeybOutcome keybMade(KeybState& state, MakeCode make, bool grey, uint8_t modifiers, bool capsLock,
                     const TypedCharacter& typed) {
  const LayoutKey* row =
      grey || typed.kind != Kind::kNone || !state.layout ? nullptr : state.layout->key(make);
  // The space bar too: the accent the keyboard composed with it.
  const bool ownCharacter =
      typed.kind != Kind::kNone && !grey && (isLayoutKey(make) || make == M::Space);
  if (!row && !ownCharacter) {
    KeybOutcome out;
    // A dead key's accent before a key of no layout: alone before a space.
    if (state.pendingAccent != 0 && !isModifierOrLock(make)) {
      add(out, state.pendingAccent, codeOf(make));
      out.toBios = make != M::Space;
      state.pendingAccent = 0;
    }
    return out;
  }

  const bool altGr = (modifiers & kAltGr) || (ownCharacter && (modifiers & kAlt));
  if ((modifiers & kAlt) && !altGr) return KeybOutcome{};
  const uint8_t plain = ownCharacter ? typed.character : row->characters[kPlainLevel];
  if ((modifiers & kCtrl) && !altGr) {
    if (!isAsciiLetter(plain)) return KeybOutcome{};
    return stored(static_cast<uint8_t>(plain & 0x1F), scanFor(plain, make));
  }

  uint8_t character = plain;
  bool dead = typed.kind == Kind::kDeadKey;
  uint8_t accent = typed.accent;
  if (row) {
    const bool shifted = ((modifiers & kShift) != 0) != (capsLock && isLetter(plain));
    const LayoutLevel level = altGr ? kAltGrLevel : shifted ? kShiftLevel : kPlainLevel;
    character = row->characters[level];
    dead = row->deadAt(level);
    accent = state.pendingAccent;
  }
  if (dead) {
    if (row) state.pendingAccent = character;
    return nothing();
  }
  if (character == 0) {
    KeybOutcome out;
    if (accent != 0) add(out, accent, codeOf(make));
    state.pendingAccent = 0;
    return out;
  }
  state.pendingAccent = 0;
  if (character == kStoresNothing) return nothing();
  KeybOutcome out = nothing();
  if (accent != 0) {
    const Accent* on = state.layout && row ? state.layout->accentFor(accent) : nullptr;
    for (int i = 0; on && on->letters[i] != 0; ++i)
      if (static_cast<uint8_t>(on->letters[i]) == character)
        return stored(static_cast<uint8_t>(on->accented[i]), codeOf(make));
    add(out, accent, codeOf(make));
  }
  add(out, character, scanFor(plain, make));
  return out;
}

}  // namespace ta::sim
