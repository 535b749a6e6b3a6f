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

}  // namespace ta
