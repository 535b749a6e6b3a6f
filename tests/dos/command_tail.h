// The DOS test tools' one argument, a file name: the command tail at
// PSP:80h is a length byte, then the text after the program's name.
#pragma once
#include <stdint.h>

#include "dos/real_mode.h"

namespace ta::test {

// The tail without its blanks and CR, cut to fit `out` (with its 0).
template <int N>
void readFileName(char (&out)[N]) {
  using ta::dos::farReadByte;
  const uint16_t psp = ta::dos::codeSegment();
  const uint8_t length = farReadByte(psp, 0x80);
  int n = 0;
  for (int i = 0; i < length && n < N - 1; ++i) {
    const char c = static_cast<char>(farReadByte(psp, static_cast<uint16_t>(0x81 + i)));
    if (c != ' ' && c != '\r') out[n++] = c;
  }
  out[n] = 0;
}

}  // namespace ta::test
