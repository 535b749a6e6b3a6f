#include "sim/bios_keyboard.h"

#include "platform/bios_data_area.h"

namespace ta::sim {

namespace {

using M = MakeCode;

uint8_t& at(uint8_t* dataArea, uint16_t address) {
  return dataArea[dataAreaOffset(address)];
}
uint8_t at(const uint8_t* dataArea, uint16_t address) {
  return dataArea[dataAreaOffset(address)];
}

// Ctrl and Alt are down while either of their two keys is.
void settleEitherSide(uint8_t* dataArea) {
  uint8_t& flags = at(dataArea, kShiftFlagsAddress);
  const uint8_t keys = at(dataArea, kShiftKeysAddress);
  const uint8_t modes = at(dataArea, kKeyModesAddress);
  flags = static_cast<uint8_t>(flags & ~(kCtrlDown | kAltDown));
  if ((keys & kLeftCtrlDown) || (modes & kRightCtrlDown)) flags |= kCtrlDown;
  if ((keys & kLeftAltDown) || (modes & kRightAltDown)) flags |= kAltDown;
}

void setBits(uint8_t& byte, uint8_t bits, bool on) {
  byte = static_cast<uint8_t>(on ? byte | bits : byte & ~bits);
}

// A lock key toggles its lock when it goes down, not on its repeats.
void pressLock(uint8_t* dataArea, uint8_t keyDown, uint8_t lockOn) {
  uint8_t& keys = at(dataArea, kShiftKeysAddress);
  if (keys & keyDown) return;
  keys |= keyDown;
  at(dataArea, kShiftFlagsAddress) ^= lockOn;
}

bool isLetter(MakeCode make) {
  const uint8_t c = biosKeyFor(make, kNoModifier).character;
  return c >= 'a' && c <= 'z';
}

bool isPadKey(MakeCode make, bool grey) {
  return !grey && make >= M::Home && make <= M::Del;
}

}  // namespace

int padDigit(MakeCode make, bool grey) {
  if (grey || make < M::Home || make > M::Ins) return -1;
  const uint8_t c = biosKeyFor(make, kShift).character;
  return c >= '0' && c <= '9' ? c - '0' : -1;
}

uint8_t heldModifiers(const uint8_t* dataArea) {
  const uint8_t flags = at(dataArea, kShiftFlagsAddress);
  uint8_t mods = 0;
  if (flags & (kLeftShiftDown | kRightShiftDown)) mods |= kShift;
  if (flags & kCtrlDown) mods |= kCtrl;
  if (flags & kAltDown) mods |= kAlt;
  return mods;
}

KeyboardAction keyMade(uint8_t* dataArea, MakeCode make, bool grey) {
  uint8_t& flags = at(dataArea, kShiftFlagsAddress);
  uint8_t& keys = at(dataArea, kShiftKeysAddress);
  uint8_t& modes = at(dataArea, kKeyModesAddress);
  const uint8_t mods = heldModifiers(dataArea);
  switch (make) {
    case M::LeftShift:
    case M::RightShift:
      // A grey shift is the keyboard's own, sent around a grey key: not a key.
      if (!grey) flags |= make == M::LeftShift ? kLeftShiftDown : kRightShiftDown;
      return {};
    case M::Ctrl:
      if (grey)
        modes |= kRightCtrlDown;
      else
        keys |= kLeftCtrlDown;
      settleEitherSide(dataArea);
      return {};
    case M::Alt:
      if (grey)
        modes |= kRightAltDown;
      else
        keys |= kLeftAltDown;
      settleEitherSide(dataArea);
      return {};
    case M::CapsLock:
      pressLock(dataArea, kCapsLockKeyDown, kCapsLockOn);
      return {};
    case M::NumLock:
      pressLock(dataArea, kNumLockKeyDown, kNumLockOn);
      return {};
    case M::ScrollLock:
      // Ctrl with it is the Break key of the 84-key board, and what the
      // enhanced keyboard's Ctrl-Pause sends.
      if ((mods & kCtrl) && !(mods & kAlt)) return {KeyboardAction::Kind::kCtrlBreak, {}};
      pressLock(dataArea, kScrollLockKeyDown, kScrollLockOn);
      return {};
    default:
      break;
  }

  // Alt with a digit of the pad types a character by its number.
  const int digit = padDigit(make, grey);
  if ((mods & kAlt) && !(mods & kCtrl) && digit >= 0) {
    uint8_t& number = at(dataArea, kAltNumberAddress);
    number = static_cast<uint8_t>(number * 10 + digit);
    return {};
  }

  // The locks turn Shift round for the letters (Caps Lock) and the pad (Num
  // Lock); with Ctrl or Alt they change nothing.
  uint8_t lookUp = mods;
  if (!(mods & (kCtrl | kAlt))) {
    if ((flags & kCapsLockOn) && !grey && isLetter(make)) lookUp ^= kShift;
    if ((flags & kNumLockOn) && isPadKey(make, grey)) lookUp ^= kShift;
  }
  // Insert, where it is one, toggles the insert state on its first make.
  if (make == M::Ins && (grey || !(lookUp & kShift)) && !(mods & kAlt)) {
    if (!(keys & kInsertKeyDown)) flags ^= kInsertOn;
    keys |= kInsertKeyDown;
  }
  const StoredKey key = biosKeyFor(make, lookUp, grey);
  if (!key.stores()) return {};
  return {KeyboardAction::Kind::kStore, key};
}

KeyboardAction keyBroken(uint8_t* dataArea, MakeCode make, bool grey) {
  uint8_t& flags = at(dataArea, kShiftFlagsAddress);
  uint8_t& keys = at(dataArea, kShiftKeysAddress);
  uint8_t& modes = at(dataArea, kKeyModesAddress);
  switch (make) {
    case M::LeftShift:
    case M::RightShift:
      if (!grey) setBits(flags, make == M::LeftShift ? kLeftShiftDown : kRightShiftDown, false);
      return {};
    case M::Ctrl:
      setBits(grey ? modes : keys, grey ? kRightCtrlDown : kLeftCtrlDown, false);
      settleEitherSide(dataArea);
      return {};
    case M::Alt: {
      setBits(grey ? modes : keys, grey ? kRightAltDown : kLeftAltDown, false);
      settleEitherSide(dataArea);
      if (flags & kAltDown) return {};
      // The number typed with Alt goes in as a character of its own.
      uint8_t& number = at(dataArea, kAltNumberAddress);
      const uint8_t character = number;
      number = 0;
      if (character == 0) return {};
      return {KeyboardAction::Kind::kStore, StoredKey{character, 0}};
    }
    case M::CapsLock:
      setBits(keys, kCapsLockKeyDown, false);
      return {};
    case M::NumLock:
      setBits(keys, kNumLockKeyDown, false);
      return {};
    case M::ScrollLock:
      setBits(keys, kScrollLockKeyDown, false);
      return {};
    case M::Ins:
      setBits(keys, kInsertKeyDown, false);
      return {};
    default:
      return {};
  }
}

}  // namespace ta::sim
