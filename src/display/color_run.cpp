/*
 * Holds cells back until the colour changes or the row finishes, then prints them as one run.
 */
#include "display/color_run.h"

#include "platform/platform.h"

namespace ta {

ColorRun::ColorRun(int row, int column) {
  moveCursor(row, column);
}

void ColorRun::color(int foreground, int background) {
  if (foreground == foreground_ && background == background_) return;
  flush();
  foreground_ = foreground;
  background_ = background;
}

void ColorRun::put(uint8_t character) {
  if (length_ < static_cast<int>(sizeof cells_)) cells_[length_++] = static_cast<char>(character);
}

void ColorRun::finish() {
  flush();
}

void ColorRun::flush() {
  // A colour replaced before any cell was put never reaches the console, as when the caret
  // overrides the white band.
  if (length_ == 0) return;
  if (foreground_ != kInEffect) setColors(foreground_, background_);
  printText(Text(cells_, static_cast<uint8_t>(length_)));
  length_ = 0;
}

}  // namespace ta
