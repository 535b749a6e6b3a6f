// Byte strings in the PC character set (code page 437). Texts keep every space
// they are given, so they carry their length instead of relying on a NUL.
#pragma once
#include <stddef.h>
#include <stdint.h>

namespace ta {

struct Text {
  const char* bytes = "";
  uint8_t length = 0;

  constexpr Text() = default;
  constexpr Text(const char* b, uint8_t n) : bytes(b), length(n) {}
  template <size_t N>
  constexpr Text(const char (&literal)[N]) : bytes(literal), length(N - 1) {}

  constexpr uint8_t at(int i) const { return static_cast<uint8_t>(bytes[i]); }
};

constexpr bool operator==(Text a, Text b) {
  if (a.length != b.length) return false;
  for (int i = 0; i < a.length; ++i)
    if (a.bytes[i] != b.bytes[i]) return false;
  return true;
}

// What the non-waiting key read returns: nothing, one character, or for a
// keystroke without a character the two characters 0 and its extended code.
struct KeyText {
  uint8_t length = 0;
  uint8_t bytes[2] = {0, 0};

  constexpr bool empty() const { return length == 0; }

  // What the key read returns for a slot's two bytes.
  static constexpr KeyText of(uint8_t character, uint8_t scan) {
    KeyText key;
    key.length = character == 0 ? 2 : 1;
    key.bytes[0] = character;
    key.bytes[1] = character == 0 ? scan : 0;
    return key;
  }
};

// The first read after Ctrl-Break: the character 3, and nothing removed.
constexpr KeyText kCtrlBreakKeyText = KeyText::of(3, 0);

}  // namespace ta
