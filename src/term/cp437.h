// Code page 437, the PC's character set, against Unicode.
#pragma once
#include <stdint.h>

namespace ta::term {

// The glyph the PC shows for a byte.
uint16_t cp437ToUnicode(uint8_t b);
// Writes the UTF-8 form of a code point; returns its length, 1 to 4.
int encodeUtf8(uint32_t codePoint, char out[4]);
// The byte for a typed character: printable ASCII and the characters of
// bytes 128-254; -1 when code page 437 has no such character.
int unicodeToCp437(uint32_t codePoint);

}  // namespace ta::term
