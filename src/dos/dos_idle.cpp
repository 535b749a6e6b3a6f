#include "dos/dos_idle.h"

#include "dos/keyboard_interrupt.h"
#include "dos/real_mode.h"
#include "dos/test_probe.h"
#include "platform/idle_rule.h"
#include "platform/keyboard_data_area.h"

namespace ta::dos {

namespace {

enum class Wait : uint8_t { kNone, kHalt, kReleaseTimeSlice };

constexpr uint8_t kMultiplexVector = 0x2F;

Wait way = Wait::kNone;
uint32_t steps = 0;
IdleRule idleRule;

uint8_t peek(uint16_t address) {
  return farReadByte(kBiosDataSegment, dataAreaOffset(address));
}

// Called with interrupts off once the caller has found nothing new, and
// comes back with them off. An interrupt that strikes after that look stays
// pending until the STI; HLT pair (STI lets it in only after the next
// instruction), so it ends the HLT at once and is never slept through. A
// released time slice ends when the multitasker gives the processor back,
// and the caller looks again then anyway. A command key pressed after the
// step boundary is delivered at the next one.
void waitForInterrupt() {
  if (commandWaiting() || probeIdle()) return;
  if (way == Wait::kHalt) {
    enableInterruptsAndHalt();
  } else if (way == Wait::kReleaseTimeSlice) {
    enableInterrupts();
    releaseTimeSlice();
  }
  disableInterrupts();
}

}  // namespace

// Under Windows, OS/2, DOSEMU and the like a DOS program runs in a virtual
// 8086 machine, and the multitasker answers INT 2Fh AX=1680h: that is the way
// to give the processor back there. Without a multitasker, HLT is the way on
// a PC in real mode. In a virtual 8086 machine HLT traps to its monitor, and
// the program cannot know that a monitor which does not answer 1680h (a
// memory manager such as EMM386) treats that trap as a wait rather than a
// fault, so there the program keeps reading as it always did. The processor
// tells which mode it is in by the PE bit of the machine status word, which
// SMSW reads at any privilege level. DOS 2 may leave the multiplex vector 0.
void chooseIdleWait() {
  const FarPointer multiplex = interruptVector(kMultiplexVector);
  if ((multiplex.offset | multiplex.segment) != 0 && releaseTimeSlice())
    way = Wait::kReleaseTimeSlice;
  else if (!inVirtual8086Mode())
    way = Wait::kHalt;
}

void countStep() {
  ++steps;
}

uint8_t readTailAfterWaiting() {
  disableInterrupts();
  if (idleRule.wouldIdleAtTailRead(steps, peek(kTailAddress)) && !ctrlBreakNoticeWaiting())
    waitForInterrupt();
  const uint8_t tail = peek(kTailAddress);
  enableInterrupts();
  idleRule.recordTailRead(steps, tail);
  return tail;
}

void waitBeforeKeyRead() {
  disableInterrupts();
  const bool noKey = peek(kHeadAddress) == peek(kTailAddress) && !ctrlBreakWaiting();
  if (idleRule.wouldIdleAtKeyRead(steps, noKey)) waitForInterrupt();
  enableInterrupts();
}

void recordKeyRead(bool empty) {
  idleRule.recordKeyRead(steps, empty);
}

void noteRingEmptied() {
  idleRule.ringEmptied();
}

}  // namespace ta::dos
