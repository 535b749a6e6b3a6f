// Two ways other than the program's own renderer to bring a terminal from
// one simulated screen to the next, each counting the bytes it sends:
// ncursesw as the peer a C programmer would reach for, and a naive full
// repaint as the ceiling. Both draw the 80x25 screen on an 80x25
// xterm-256color terminal with the sixteen ANSI colours, as the renderer
// does in the output benchmark.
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

// Bytes ncurses writes while it starts, before any frame, go to *setupBytes.
std::unique_ptr<FrameDrawer> makeNcursesDrawer(size_t* setupBytes);
std::unique_ptr<FrameDrawer> makeFullRepaintDrawer();

}  // namespace ta::bench
