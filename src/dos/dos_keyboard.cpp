#include "dos/dos_keyboard.h"

#include "dos/dos_idle.h"
#include "dos/keyboard_interrupt.h"
#include "dos/real_mode.h"

namespace ta::dos {

// The tail is what the program reads over and over while it waits.
uint8_t DosKeyboardDataArea::readByte(uint16_t address) {
  if (address == kTailAddress) return readTailAfterWaiting();
  return farReadByte(kBiosDataSegment, dataAreaOffset(address));
}

void DosKeyboardDataArea::writeByte(uint16_t address, uint8_t value) {
  farWriteByte(kBiosDataSegment, dataAreaOffset(address), value);
}

// The ring is read directly rather than through INT 16h: it is exactly what
// the display shows, and some BIOSes (DOSBox's among them) lose enhanced
// keys when the buffer is only peeked at with the old service. The head
// moves with interrupts off so the keyboard interrupt never sees it half
// updated.
KeyText takeKeystroke() {
  if (takeCtrlBreak()) return kCtrlBreakKeyText;
  KeyText key;
  disableInterrupts();
  const uint8_t head = farReadByte(kBiosDataSegment, dataAreaOffset(kHeadAddress));
  const uint8_t tail = farReadByte(kBiosDataSegment, dataAreaOffset(kTailAddress));
  if (head != tail) {
    const uint8_t character = farReadByte(kBiosDataSegment, head);
    const uint8_t scan = farReadByte(kBiosDataSegment, static_cast<uint16_t>(head + 1));
    farWriteByte(kBiosDataSegment, dataAreaOffset(kHeadAddress), nextRingOffset(head));
    key = KeyText::of(character, scan);
  }
  enableInterrupts();
  return key;
}

}  // namespace ta::dos
