// What program control remembers: the tail the poll loop saw last, the key
// a command read last, and the banner. initVariables sets all three; the
// catch-up loop writes lastSeenTail, the key reads of F3 and F4 keyInput.
#pragma once
#include <stdint.h>

#include "platform/key_read.h"
#include "platform/text.h"

namespace ta {

constexpr Text kBanner = "typeahead - watch the PC keyboard buffer fill as you type";

struct ControlState {
  int16_t lastSeenTail = 0;  // 0 at every start of the live display; no tail is 0
  KeyText keyInput;
  Text bannerText = kBanner;

  void reset() { *this = ControlState{}; }
};

extern ControlState controlState;

}  // namespace ta
