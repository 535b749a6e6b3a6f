// PCSTATE.COM <file>: writes what a program leaves behind on the PC, for the
// DOS tests to compare before and after it: the far pointers of INT 9, 1Bh
// and 23h (12 bytes), the keyboard buffer bytes 0x41A-0x43D (36 bytes) and
// the cursor row and column of page 0, both from 1 (2 bytes), the video mode
// (1 byte), the cursor shape, start line then end line (2 bytes), and the
// far pointer of INT 15h (4 bytes), where the keyboard intercept lives.
#include <stdint.h>

#include "command_tail.h"
#include "dos/dos_file.h"
#include "dos/real_mode.h"

namespace {

constexpr uint16_t kVectorBytes = 12;
constexpr uint16_t kBufferBytes = 36;
constexpr uint16_t kInterceptAt = kVectorBytes + kBufferBytes + 5;
uint8_t record[kInterceptAt + 4];
char fileName[16];

}  // namespace

extern "C" [[noreturn]] void dosMain() {
  using namespace ta::dos;
  ta::test::readFileName(fileName);
  const uint8_t vectors[3] = {0x09, 0x1B, 0x23};
  for (int v = 0; v < 3; ++v)
    for (int i = 0; i < 4; ++i)
      record[v * 4 + i] = farReadByte(0, static_cast<uint16_t>(vectors[v] * 4 + i));
  for (uint16_t i = 0; i < kBufferBytes; ++i)
    record[kVectorBytes + i] = farReadByte(0x40, static_cast<uint16_t>(0x1A + i));
  const CursorState cursor = currentCursor();
  record[kVectorBytes + kBufferBytes] = static_cast<uint8_t>(cursor.row + 1);
  record[kVectorBytes + kBufferBytes + 1] = static_cast<uint8_t>(cursor.column + 1);
  record[kVectorBytes + kBufferBytes + 2] = currentVideoMode().mode;
  record[kVectorBytes + kBufferBytes + 3] = static_cast<uint8_t>(cursor.shape >> 8);
  record[kVectorBytes + kBufferBytes + 4] = static_cast<uint8_t>(cursor.shape & 0xFF);
  for (int i = 0; i < 4; ++i)
    record[kInterceptAt + i] = farReadByte(0, static_cast<uint16_t>(0x15 * 4 + i));
  writeWholeFile(fileName[0] ? fileName : "PCSTATE.BIN", record, sizeof record);
  exitToDos(0);
}
