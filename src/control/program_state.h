// The program-wide variables of program control.
#pragma once
#include <stdint.h>

#include "platform/text.h"

namespace ta {

extern int16_t lastSeenTail;  // 0 at every start of the live display; no tail is 0
extern KeyText keyInput;      // the last key read by a command
extern Text bannerText;

constexpr Text kBanner = "typeahead - watch the PC keyboard buffer fill as you type";

// Every program variable back to its start-up value, as at a restart.
void resetProgramState();

}  // namespace ta
