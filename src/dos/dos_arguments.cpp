#include "dos/dos_arguments.h"

#include <stdint.h>

#include "dos/dos_file.h"
#include "dos/real_mode.h"

namespace ta::dos {

namespace {

constexpr uint16_t kStandardOutput = 1;
constexpr uint16_t kStandardError = 2;
constexpr uint8_t kUsageError = 2;

// The command tail in the PSP, at the start of the program's own segment: a
// length byte, then the text after the program's name, ending in CR.
constexpr uint16_t kTailLength = 0x80;
constexpr uint16_t kTailText = 0x81;

constexpr char kUsage[] =
    "TYPEAHD " TA_VERSION
    ": a live view of the PC keyboard type-ahead buffer.\r\n"
    "\r\n"
    "  TYPEAHD       show the buffer while you type\r\n"
    "  TYPEAHD /?    show this text\r\n"
    "\r\n"
    "While it runs, every key goes into the buffer except\r\n"
    "  F1  empty the buffer and start afresh\r\n"
    "  F2  end, leaving the queued keys for DOS to read\r\n"
    "  F3  empty the buffer and end\r\n"
    "  F4  help\r\n"
    "\r\n"
    "Needs a 386 or later and a colour display. MIT licence; see TYPEAHD.TXT.\r\n";
constexpr char kUnknown[] = "TYPEAHD: unknown argument: ";
constexpr char kSeeUsage[] = "\r\nTYPEAHD /? shows the usage.\r\n";

bool isBlank(uint8_t c) {
  return c == ' ' || c == '\t';
}

}  // namespace

void handleCommandLine() {
  const uint16_t psp = codeSegment();
  uint16_t end = kTailText + farReadByte(psp, kTailLength);
  uint16_t start = kTailText;
  while (start < end && isBlank(farReadByte(psp, start))) ++start;
  while (end > start && isBlank(farReadByte(psp, end - 1))) --end;
  if (start == end) return;

  if (end - start == 2 && farReadByte(psp, start) == '/' && farReadByte(psp, start + 1) == '?') {
    writeToHandle(kStandardOutput, kUsage, sizeof kUsage - 1);
    exitToDos(0);
  }
  writeToHandle(kStandardError, kUnknown, sizeof kUnknown - 1);
  // DS is the PSP's segment too, so the tail is there to write as it is.
  writeToHandle(kStandardError, reinterpret_cast<const char*>(static_cast<uintptr_t>(start)),
                end - start);
  writeToHandle(kStandardError, kSeeUsage, sizeof kSeeUsage - 1);
  exitToDos(kUsageError);
}

}  // namespace ta::dos
