// SCRDUMP.COM <file>: writes the 4000 bytes of the colour text screen at
// B800:0000 (character, attribute, row by row), so a DOS test can read what
// a program that writes no files of its own left on the screen.
#include <stdint.h>

#include "command_tail.h"
#include "dos/dos_file.h"
#include "dos/real_mode.h"

namespace {

constexpr uint16_t kScreenSegment = 0xB800;
constexpr uint16_t kScreenBytes = 80 * 25 * 2;
uint8_t screen[kScreenBytes];
char fileName[16];

}  // namespace

extern "C" [[noreturn]] void dosMain() {
  using namespace ta::dos;
  ta::test::readFileName(fileName);
  for (uint16_t i = 0; i < kScreenBytes; ++i) screen[i] = farReadByte(kScreenSegment, i);
  writeWholeFile(fileName[0] ? fileName : "SCREEN.SCR", screen, kScreenBytes);
  exitToDos(0);
}
