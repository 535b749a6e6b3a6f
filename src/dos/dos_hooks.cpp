#include "dos/dos_hooks.h"

#include "dos/dos_idle.h"
#include "dos/dos_keyboard.h"
#include "dos/keyboard_interrupt.h"
#include "dos/real_mode.h"
#include "dos/test_probe.h"

namespace ta::dos {

void DosHooks::atStepBoundary() {
  countStep();
}

// Every read is recorded, the one after a Ctrl-Break too, as the idle rule
// wants.
KeyText DosHooks::readKey() {
  waitBeforeKeyRead();
  const KeyText key = takeKeystroke();
  recordKeyRead(key.empty());
  return key;
}

bool DosHooks::takeCtrlBreakNotice() {
  if (!ta::dos::takeCtrlBreakNotice()) return false;
  noteRingEmptied();
  return true;
}

void DosHooks::endProgram(int status) {
  probeEnd();
  video_.restoreStartState();
  // DOS puts INT 23h back from the PSP by itself, but not INT 1Bh or the
  // keys' INT 15h or 9; all go back here so no exit path leaves one behind.
  restoreKeyboardHooks();
  exitToDos(static_cast<uint8_t>(status));
}

void DosHooks::disableInterrupts() {
  ta::dos::disableInterrupts();
}
void DosHooks::enableInterrupts() {
  ta::dos::enableInterrupts();
}

}  // namespace ta::dos
