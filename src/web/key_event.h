// What the page sends the program: one 32-bit word per keyboard event, in
// the order the keys went down and up. The page's key_events.js writes the
// same layout.
//
//   bits 12-15  the kind
//   bits 0-7    kKeyDown, kKeyUp: the make code; kLock: the lock's bit of 40:17
//   bit 8       kKeyDown, kKeyUp: a grey key (sent after 0xE0); kLock: on
//   bits 16-30  kTyped: a code point below U+8000, 0 for a dead key
#pragma once
#include <stdint.h>

#include "platform/make_codes.h"

namespace ta::web {

enum class EventKind : uint8_t {
  kKeyDown = 1,  // a make code; a held key sends it again and again
  kKeyUp = 2,    // a break code
  kCtrlBreak = 3,
  kLock = 4,     // the browser's own lock state, set before the key it came with
  kRestart = 5,  // after the program ended: start it again
  kTyped = 6,    // the character the next key-down typed in the browser's layout; two
                 // of them: an accent before it
};

struct KeyEvent {
  EventKind kind;
  uint8_t code;  // make code or lock bit
  bool flag;     // grey, or the lock on
  uint16_t codePoint;

  MakeCode makeCode() const { return static_cast<MakeCode>(code); }
};

constexpr KeyEvent decodeEvent(int32_t word) {
  return KeyEvent{static_cast<EventKind>((word >> 12) & 0x0F), static_cast<uint8_t>(word & 0xFF),
                  (word & 0x100) != 0, static_cast<uint16_t>((word >> 16) & 0x7FFF)};
}

}  // namespace ta::web
