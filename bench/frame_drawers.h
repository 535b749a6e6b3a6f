// Three ways to bring a terminal from one simulated screen to the next, each
// counting the bytes it sends: the program's own renderer, ncursesw as the
// peer a C programmer would reach for, and a naive full repaint as the
// ceiling. All three draw the 80x25 screen on an 80x25 xterm-256color
// terminal with the sixteen ANSI colours.
#pragma once
#include <stddef.h>

#include <memory>

#include "screen_sequence.h"

namespace ta::bench {

class FrameDrawer {
 public:
  virtual ~FrameDrawer() = default;
  // Bytes sent to show this screen after the ones before it.
  virtual size_t draw(const Screen& screen) = 0;
};

std::unique_ptr<FrameDrawer> makeRendererDrawer();
// Bytes ncurses writes while it starts, before any frame, go to *setupBytes.
std::unique_ptr<FrameDrawer> makeNcursesDrawer(size_t* setupBytes);
std::unique_ptr<FrameDrawer> makeFullRepaintDrawer();

}  // namespace ta::bench
