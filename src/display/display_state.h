// What the display remembers: the colours of its roles, and the message
// rows 5 and 24 show. messageColor is written only by the message lines
// and by the reset.
#pragma once

#include "display/palette.h"
#include "platform/text.h"

namespace ta {

struct DisplayState {
  Palette palette = kDefaultPalette;
  Text statusMessage;  // one text for row 5 and row 24; empty until first set

  void reset() { *this = DisplayState{}; }
};

extern DisplayState displayState;

}  // namespace ta
