// The BIOS keyboard data area as the program sees it: bytes by absolute
// address. Only the low bytes of the head and tail words are used.
#pragma once
#include <stdint.h>

namespace ta {

constexpr uint16_t kBiosDataStart = 0x400;
constexpr uint16_t kHeadAddress = 0x41A;
constexpr uint16_t kTailAddress = 0x41C;
constexpr uint16_t kFirstSlotAddress = 0x41E;
constexpr uint8_t kRingStart = 30;  // offset of slot 1
constexpr uint8_t kRingEnd = 60;    // offset of slot 16; 30 follows it
constexpr int kSlotCount = 16;

// The slot after `offset` in the ring.
constexpr uint8_t nextRingOffset(uint8_t offset) {
  return offset >= kRingEnd ? kRingStart : static_cast<uint8_t>(offset + 2);
}

class KeyboardDataArea {
 public:
  virtual uint8_t readByte(uint16_t address) = 0;
  virtual void writeByte(uint16_t address, uint8_t value) = 0;

 protected:
  ~KeyboardDataArea() = default;
};

}  // namespace ta
