// The keyboard data area as the program reaches it: bytes by absolute
// address. Each target supplies its own, the real one or a simulated one.
#pragma once
#include <stdint.h>

#include "platform/bios_data_area.h"

namespace ta {

class KeyboardDataArea {
 public:
  virtual uint8_t readByte(uint16_t address) = 0;
  virtual void writeByte(uint16_t address, uint8_t value) = 0;

 protected:
  ~KeyboardDataArea() = default;
};

}  // namespace ta
