// KEYIN.COM <text>: stores each character of the text in the BIOS keyboard
// buffer through INT 16h AH=05h, as if typed, with '~' standing for Enter;
// so a DOS test can leave keys queued for the next program without racing
// the shell for them.
#include <stdint.h>

#include "dos/real_mode.h"

namespace {

constexpr uint8_t kEnterScan = 0x1C;

void storeKeystroke(uint8_t character, uint8_t scan) {
  uint16_t ax = 0x0500;
  const uint16_t cx = static_cast<uint16_t>(scan << 8 | character);
  asm volatile("int $0x16" : "+a"(ax) : "c"(cx) : "memory", "cc");
}

}  // namespace

extern "C" [[noreturn]] void dosMain() {
  using namespace ta::dos;
  const uint16_t psp = codeSegment();
  const uint8_t length = farReadByte(psp, 0x80);
  // The tail starts with the blank that parted it from the name.
  for (uint16_t i = 1; i < length; ++i) {
    const uint8_t c = farReadByte(psp, static_cast<uint16_t>(0x81 + i));
    if (c == '\r') break;
    if (c == '~') {
      storeKeystroke('\r', kEnterScan);
    } else {
      storeKeystroke(c, 0);
    }
  }
  exitToDos(0);
}
