// SCRDUMP.COM <file>: writes the 4000 bytes of the colour text screen at
// B800:0000 (character, attribute, row by row), so a DOS test can read what
// a program that writes no files of its own left on the screen.
#include <stdint.h>

#include "platform/dos/dos_file.h"
#include "platform/dos/real_mode.h"

namespace {

constexpr uint16_t kScreenSegment = 0xB800;
constexpr uint16_t kScreenBytes = 80 * 25 * 2;
uint8_t screen[kScreenBytes];
char fileName[16];

// The command tail at PSP:80h: a length byte, then the text after the name.
void readFileName() {
  using ta::dos::farReadByte;
  const uint16_t psp = ta::dos::codeSegment();
  const uint8_t length = farReadByte(psp, 0x80);
  int out = 0;
  for (int i = 0; i < length && out < 15; ++i) {
    const char c = static_cast<char>(farReadByte(psp, static_cast<uint16_t>(0x81 + i)));
    if (c != ' ' && c != '\r') fileName[out++] = c;
  }
  fileName[out] = 0;
}

}  // namespace

extern "C" [[noreturn]] void dosMain() {
  using namespace ta::dos;
  readFileName();
  for (uint16_t i = 0; i < kScreenBytes; ++i) screen[i] = farReadByte(kScreenSegment, i);
  writeWholeFile(fileName[0] ? fileName : "SCREEN.SCR", screen, kScreenBytes);
  exitToDos(0);
}
