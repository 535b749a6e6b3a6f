#include "dos/test_probe.h"

#if defined(TA_DOS_TEST_BUILD)
#include "dos/dos_file.h"
#include "dos/real_mode.h"
#include "platform/keyboard_data_area.h"
#include "platform/video_hardware.h"

namespace ta::dos {

namespace {

constexpr uint16_t kScreenBytes = kScreenCells * 2;
constexpr uint16_t kBufferBytes = kBufferAreaBytes;

bool screenWritten = false;
uint16_t dumpNumber = 0;
uint8_t scratch[kScreenBytes];

// "S000.SCR": the name of dump n, with the digits in place.
void numberedName(char* name, char letter, uint16_t n, const char* extension) {
  name[0] = letter;
  name[1] = static_cast<char>('0' + n / 100 % 10);
  name[2] = static_cast<char>('0' + n / 10 % 10);
  name[3] = static_cast<char>('0' + n % 10);
  name[4] = '.';
  for (int i = 0; i < 3; ++i) name[5 + i] = extension[i];
  name[8] = 0;
}

void readBufferBytes(uint8_t* out) {
  for (uint16_t i = 0; i < kBufferBytes; ++i)
    out[i] = farReadByte(kBiosDataSegment, static_cast<uint16_t>(dataAreaOffset(kHeadAddress) + i));
}

// Screen and buffer bytes under the next number; the screen file is written
// last, since its appearance is what the tests wait for. The buffer file also
// carries the stack pointer, so the tests can see that the jumps of the
// commands leave the stack where it was, and the video mode.
void dumpScreen() {
  char name[9];
  readBufferBytes(scratch);
  uint32_t stack;
  asm volatile("movl %%esp, %0" : "=r"(stack));
  for (int i = 0; i < 4; ++i) scratch[kBufferBytes + i] = static_cast<uint8_t>(stack >> (8 * i));
  scratch[kBufferBytes + 4] = farReadByte(kBiosDataSegment, dataAreaOffset(kVideoModeAddress));
  numberedName(name, 'K', dumpNumber, "BDA");
  writeWholeFile(name, scratch, kBufferBytes + 5);
  for (uint16_t i = 0; i < kScreenBytes; ++i) scratch[i] = farReadByte(0xB800, i);
  numberedName(name, 'S', dumpNumber, "SCR");
  writeWholeFile(name, scratch, kScreenBytes);
  ++dumpNumber;
  screenWritten = false;
}

}  // namespace

void probeStart() {
  readBufferBytes(scratch);
  writeWholeFile("START.BDA", scratch, kBufferBytes);
}

// The vectors while the program runs, to show the tests that they changed:
// INT 9, 1Bh, 23h and 15h, in the order PCSTATE.COM writes them.
void probeHooksInstalled() {
  constexpr uint8_t kVectors[] = {0x09, 0x1B, 0x23, 0x15};
  for (uint16_t v = 0; v < sizeof kVectors; ++v)
    for (uint16_t i = 0; i < 4; ++i)
      scratch[v * 4 + i] = farReadByte(0, static_cast<uint16_t>(kVectors[v] * 4 + i));
  writeWholeFile("RUNNING.VEC", scratch, 4 * sizeof kVectors);
}

bool probeIdle() {
  if (!screenWritten) return false;
  enableInterrupts();
  dumpScreen();
  disableInterrupts();
  return true;
}

void probeScreenWrite() {
  screenWritten = true;
}

// The last screen, then where the hardware cursor stands ("row column", both
// from 1), which is what the next program sees.
void probeEnd() {
  dumpScreen();
  const CursorState cursor = currentCursor();
  char text[8];
  text[0] = static_cast<char>('0' + (cursor.row + 1) / 10);
  text[1] = static_cast<char>('0' + (cursor.row + 1) % 10);
  text[2] = ' ';
  text[3] = static_cast<char>('0' + (cursor.column + 1) / 10);
  text[4] = static_cast<char>('0' + (cursor.column + 1) % 10);
  text[5] = '\r';
  text[6] = '\n';
  writeWholeFile("END.TXT", text, 7);
}

}  // namespace ta::dos
#endif
