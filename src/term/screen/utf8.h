// Code page 437 text on a terminal that speaks UTF-8: each byte as the
// UTF-8 of the glyph the PC shows for it (the simulated PC's character set,
// sim/code_page_437.h).
#pragma once
#include <stdint.h>

#include <string>

#include "platform/text.h"

namespace ta::term {

// Writes the UTF-8 form of a code point; returns its length, 1 to 4.
int encodeUtf8(uint32_t codePoint, char out[4]);
void appendUtf8(std::string& out, uint32_t codePoint);
// A byte, or a text, of code page 437 as the glyphs the PC shows.
void appendCodePage437(std::string& out, uint8_t character);
void appendCodePage437(std::string& out, Text text);

}  // namespace ta::term
