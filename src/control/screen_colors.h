// The colours of the program's plain text screens (the start, the help
// screen and the two exits): light green on black, the border black, or
// blue while the help screen shows.
#pragma once

#include "platform/platform.h"

namespace ta {

struct ScreenColors {
  int foreground;
  int background;
  int border;
};

constexpr ScreenColors kPlainScreen{10, 0, 0};
constexpr ScreenColors kHelpScreen{10, 0, 1};

inline void setScreenColors(ScreenColors colors) {
  setColors(colors.foreground, colors.background, colors.border);
}

}  // namespace ta
