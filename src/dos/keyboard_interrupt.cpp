#include "dos/keyboard_interrupt.h"

#include "dos/real_mode.h"

// Shared with interrupt_stubs.S.
extern "C" {
void taKeyboardEntry();
void taCtrlBreakEntry();
void taCtrlCEntry();
ta::dos::FarPointer taPreviousKeyboardVector;
volatile uint8_t taCtrlBreakPending;
volatile uint8_t taCtrlBreakNotice;
int taKeyboardInterrupt();
}

namespace ta::dos {

namespace {

constexpr uint8_t kKeyboardVector = 0x09;
constexpr uint8_t kCtrlBreakVector = 0x1B;
constexpr uint8_t kCtrlCVector = 0x23;
constexpr uint16_t kKeyboardData = 0x60;
constexpr uint16_t kPicCommand = 0x20;
constexpr uint8_t kEndOfInterrupt = 0x20;

FunctionKeyEvents* keyEvents = nullptr;
FarPointer previousCtrlBreak;
FarPointer previousCtrlC;
bool installed = false;

FarPointer ours(void (*entry)()) {
  return FarPointer{static_cast<uint16_t>(reinterpret_cast<uintptr_t>(entry)), codeSegment()};
}

}  // namespace

// The INT 9 hook rather than the INT 15h AH=4Fh intercept: every PC BIOS
// calls INT 9, while the intercept needs an AT BIOS that announces it, and
// the hook sees the make code before the BIOS has done anything with it.
void installKeyboardHooks(FunctionKeyEvents& events) {
  keyEvents = &events;
  taCtrlBreakPending = 0;
  taCtrlBreakNotice = 0;
  taPreviousKeyboardVector = interruptVector(kKeyboardVector);
  previousCtrlBreak = interruptVector(kCtrlBreakVector);
  previousCtrlC = interruptVector(kCtrlCVector);
  setInterruptVector(kCtrlBreakVector, ours(&taCtrlBreakEntry));
  setInterruptVector(kCtrlCVector, ours(&taCtrlCEntry));
  setInterruptVector(kKeyboardVector, ours(&taKeyboardEntry));
  installed = true;
}

void restoreKeyboardHooks() {
  if (!installed) return;
  setInterruptVector(kKeyboardVector, taPreviousKeyboardVector);
  setInterruptVector(kCtrlBreakVector, previousCtrlBreak);
  setInterruptVector(kCtrlCVector, previousCtrlC);
  installed = false;
}

bool takeCtrlBreak() {
  disableInterrupts();
  const bool pending = taCtrlBreakPending != 0;
  taCtrlBreakPending = 0;
  enableInterrupts();
  return pending;
}

bool takeCtrlBreakNotice() {
  const bool seen = taCtrlBreakNotice != 0;
  taCtrlBreakNotice = 0;
  return seen;
}

}  // namespace ta::dos

// Runs with interrupts off on the private stack. Returns 1 when the press was
// an armed F1-F4 (whatever modifier is down), which then never reaches the
// BIOS; 0 hands the interrupt on untouched, break codes, prefixes and every
// other key included. A code right after an E0 prefix belongs to the BIOS,
// which has seen the prefix and waits for the rest.
int taKeyboardInterrupt() {
  using namespace ta::dos;
  static uint8_t previous = 0;
  const uint8_t code = inPort(kKeyboardData);
  const bool afterPrefix = previous == 0xE0;
  previous = code;
  if (afterPrefix) return 0;
  const int key = ta::commandKeyOf(static_cast<ta::MakeCode>(code));
  if (key == 0 || keyEvents == nullptr || !keyEvents->press(key)) return 0;
  outPort(kPicCommand, kEndOfInterrupt);
  return 1;
}
