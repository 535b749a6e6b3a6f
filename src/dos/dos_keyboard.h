// The real BIOS keyboard data area in segment 0x40, and the non-waiting key
// read straight from its ring.
#pragma once
#include <stdint.h>

#include "platform/key_read.h"
#include "platform/keyboard_data_area.h"

namespace ta::dos {

class DosKeyboardDataArea final : public KeyboardDataArea {
 public:
  uint8_t readByte(uint16_t address) override;
  void writeByte(uint16_t address, uint8_t value) override;
};

// Removes and returns the oldest keystroke, or nothing; never waits. The
// first read after a Ctrl-Break gives the character 3 and removes nothing.
KeyText takeKeystroke();

}  // namespace ta::dos
