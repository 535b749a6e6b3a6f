#include "term/screen/utf8.h"

#include "sim/code_page_437.h"

namespace ta::term {

int encodeUtf8(uint32_t codePoint, char out[4]) {
  if (codePoint < 0x80) {
    out[0] = static_cast<char>(codePoint);
    return 1;
  }
  if (codePoint < 0x800) {
    out[0] = static_cast<char>(0xC0 | (codePoint >> 6));
    out[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 2;
  }
  if (codePoint < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (codePoint >> 12));
    out[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (codePoint >> 18));
  out[1] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (codePoint & 0x3F));
  return 4;
}

void appendUtf8(std::string& out, uint32_t codePoint) {
  // Most of a screen is ASCII: one byte, no buffer.
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
    return;
  }
  char bytes[4];
  const int n = encodeUtf8(codePoint, bytes);
  out.append(bytes, static_cast<size_t>(n));
}

void appendCodePage437(std::string& out, uint8_t character) {
  appendUtf8(out, ta::sim::codePointOf(character));
}

void appendCodePage437(std::string& out, Text text) {
  for (int i = 0; i < text.length; ++i) appendCodePage437(out, text.at(i));
}

}  // namespace ta::term
