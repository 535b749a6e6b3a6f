// SETMODE.COM <digit>: sets that video mode through INT 10h, so a DOS test
// can start the program in another mode than 80x25 colour text.
#include <stdint.h>

#include "dos/real_mode.h"

extern "C" [[noreturn]] void dosMain() {
  using namespace ta::dos;
  const uint16_t psp = codeSegment();
  const uint8_t length = farReadByte(psp, 0x80);
  for (uint16_t i = 0; i < length; ++i) {
    const uint8_t c = farReadByte(psp, static_cast<uint16_t>(0x81 + i));
    if (c >= '0' && c <= '9') {
      int10(static_cast<uint16_t>(c - '0'));
      break;
    }
  }
  exitToDos(0);
}
