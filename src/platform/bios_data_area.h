// The BIOS data area, as far as the program needs it: the keyboard's
// type-ahead ring, and the video state the DOS target looks at. Absolute
// addresses (segment 40h, so 40:1A is 0x41A); head and tail are words of
// which only the low byte, an offset from the start of the data area, is
// used.
#pragma once
#include <stdint.h>

namespace ta {

constexpr uint16_t kBiosDataStart = 0x400;      // 40:00
constexpr uint16_t kShiftFlagsAddress = 0x417;  // 40:17  shift keys down, locks on
constexpr uint16_t kShiftKeysAddress = 0x418;   // 40:18  left Ctrl and Alt, lock keys down
constexpr uint16_t kAltNumberAddress = 0x419;   // 40:19  the Alt + numeric pad entry so far
constexpr uint16_t kHeadAddress = 0x41A;        // 40:1A  offset of the oldest queued key
constexpr uint16_t kTailAddress = 0x41C;        // 40:1C  offset of the slot the next key takes
constexpr uint16_t kFirstSlotAddress = 0x41E;   // 40:1E  sixteen slots of two bytes, to 40:3D
constexpr uint16_t kVideoModeAddress = 0x449;   // 40:49  the current video mode
constexpr uint16_t kRingStartAddress = 0x480;   // 40:80  AT BIOS: offset of the first slot
constexpr uint16_t kRingEndAddress = 0x482;     // 40:82  AT BIOS: offset just past the last
constexpr uint16_t kVideoRowsAddress = 0x484;   // 40:84  rows - 1; EGA and later, 0 before
constexpr uint16_t kKeyModesAddress = 0x496;    // 40:96  right Ctrl and Alt down

// 40:17
constexpr uint8_t kRightShiftDown = 0x01;
constexpr uint8_t kLeftShiftDown = 0x02;
constexpr uint8_t kCtrlDown = 0x04;  // either
constexpr uint8_t kAltDown = 0x08;   // either
constexpr uint8_t kScrollLockOn = 0x10;
constexpr uint8_t kNumLockOn = 0x20;
constexpr uint8_t kCapsLockOn = 0x40;
constexpr uint8_t kInsertOn = 0x80;
// 40:18
constexpr uint8_t kLeftCtrlDown = 0x01;
constexpr uint8_t kLeftAltDown = 0x02;
constexpr uint8_t kScrollLockKeyDown = 0x10;
constexpr uint8_t kNumLockKeyDown = 0x20;
constexpr uint8_t kCapsLockKeyDown = 0x40;
constexpr uint8_t kInsertKeyDown = 0x80;
// 40:96
constexpr uint8_t kRightCtrlDown = 0x04;
constexpr uint8_t kRightAltDown = 0x08;

// A slot holds the character code, then the scan or extended code.
constexpr int kSlotCount = 16;
// The most keys the ring holds: a key is refused where it would bring the
// tail round onto the head, which then reads as empty.
constexpr int kMostKeysQueued = kSlotCount - 1;
constexpr uint8_t kRingStart = 30;  // offset of slot 1
constexpr uint8_t kRingEnd = 60;    // offset of slot 16; 30 follows it

// 40:1A to 40:3D: the head and tail words and the sixteen slots.
constexpr uint16_t kBufferAreaBytes = kFirstSlotAddress + 2 * kSlotCount - kHeadAddress;

// The absolute address of an offset into the data area.
constexpr uint16_t addressOf(int offset) {
  return static_cast<uint16_t>(kBiosDataStart + offset);
}

// The offset of an address within the data area.
constexpr uint8_t dataAreaOffset(uint16_t address) {
  return static_cast<uint8_t>(address - kBiosDataStart);
}

// Slot i (1-16) lies at offset 2i + 28.
constexpr int16_t slotOffset(int slot) {
  return static_cast<int16_t>(2 * slot + kRingStart - 2);
}

// The slot after `offset` in the ring.
constexpr uint8_t nextRingOffset(uint8_t offset) {
  return offset >= kRingEnd ? kRingStart : static_cast<uint8_t>(offset + 2);
}

static_assert(addressOf(kHeadAddress - kBiosDataStart) == kHeadAddress);
static_assert(addressOf(slotOffset(1)) == kFirstSlotAddress);
static_assert(slotOffset(kSlotCount) == kRingEnd);
static_assert(addressOf(kRingEnd + 2) == kFirstSlotAddress + 2 * kSlotCount);

}  // namespace ta
