#include "dos/keyboard_interrupt.h"

#include "dos/real_mode.h"

// Shared with interrupt_stubs.S.
extern "C" {
void taKeyboardEntry();
void taInterceptEntry();
void taCtrlBreakEntry();
void taCtrlCEntry();
// What the taken vector held, where either entry hands a key on to.
ta::dos::FarPointer taPreviousKeyVector;
volatile uint8_t taCtrlBreakPending;
volatile uint8_t taCtrlBreakNotice;
uint8_t taScanCode;
int taTakesScanCode();
}

namespace ta::dos {

namespace {

constexpr uint8_t kKeyboardVector = 0x09;
constexpr uint8_t kSystemVector = 0x15;
constexpr uint8_t kCtrlBreakVector = 0x1B;
constexpr uint8_t kCtrlCVector = 0x23;
constexpr uint8_t kCallsKeyboardIntercept = 0x10;  // feature byte 1, bit 4

FunctionKeyEvents* keyEvents = nullptr;
FarPointer previousCtrlBreak;
FarPointer previousCtrlC;
// The vector taken for the keys, INT 15h or INT 9; 0 while none is.
uint8_t keyVector = 0;

FarPointer ours(void (*entry)()) {
  return FarPointer{static_cast<uint16_t>(reinterpret_cast<uintptr_t>(entry)), codeSegment()};
}

// Whether a code from the keyboard is the press of an armed F1-F4 (whatever
// modifier is down), which then never reaches the BIOS; break codes,
// prefixes and every other key go on untouched. A code right after an E0
// prefix belongs to the BIOS, which has seen the prefix and waits for the
// rest.
bool takenAsCommand(uint8_t code) {
  static uint8_t previous = 0;
  const bool afterPrefix = previous == 0xE0;
  previous = code;
  const int key = ta::commandKeyOf(static_cast<ta::MakeCode>(code), afterPrefix);
  return key != 0 && keyEvents->press(key);
}

}  // namespace

// The intercept wherever the BIOS announces it: its keyboard interrupt has
// read the code from port 60h and hands it over, so nothing here touches the
// keyboard controller. Only a BIOS without it gets the INT 9 hook, which
// reads port 60h before the BIOS does; a controller that puts the next byte
// of a sequence into the port as soon as that read is done (QEMU's, and some
// chipsets') would then show the BIOS the second byte in place of the first.
void installKeyboardHooks(FunctionKeyEvents& events) {
  keyEvents = &events;
  taCtrlBreakPending = 0;
  taCtrlBreakNotice = 0;
  const bool intercept = (biosFeatureByte1() & kCallsKeyboardIntercept) != 0;
  keyVector = intercept ? kSystemVector : kKeyboardVector;
  taPreviousKeyVector = interruptVector(keyVector);
  previousCtrlBreak = interruptVector(kCtrlBreakVector);
  previousCtrlC = interruptVector(kCtrlCVector);
  setInterruptVector(kCtrlBreakVector, ours(&taCtrlBreakEntry));
  setInterruptVector(kCtrlCVector, ours(&taCtrlCEntry));
  setInterruptVector(keyVector, ours(intercept ? &taInterceptEntry : &taKeyboardEntry));
}

void restoreKeyboardHooks() {
  if (keyVector == 0) return;
  setInterruptVector(keyVector, taPreviousKeyVector);
  setInterruptVector(kCtrlBreakVector, previousCtrlBreak);
  setInterruptVector(kCtrlCVector, previousCtrlC);
  keyVector = 0;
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

bool ctrlBreakWaiting() {
  return taCtrlBreakPending != 0;
}
bool ctrlBreakNoticeWaiting() {
  return taCtrlBreakNotice != 0;
}
bool commandWaiting() {
  return keyEvents->anyDeliverable();
}

}  // namespace ta::dos

// Runs with interrupts off on the private stack, for the INT 9 hook and for
// the intercept alike; 1 takes the key.
int taTakesScanCode() {
  return ta::dos::takenAsCommand(taScanCode) ? 1 : 0;
}
