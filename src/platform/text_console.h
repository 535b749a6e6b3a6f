// The PC colour text console: cursor, colours, printing with the wrap at
// column 80, the scrolling of rows 1-24 under a fixed row 25, and the fit rule.
#pragma once
#include <stdint.h>

#include "platform/text.h"
#include "platform/video_hardware.h"

namespace ta {

class TextConsole {
 public:
  explicit TextConsole(VideoHardware& hardware) : hw_(hardware) {}

  // The first start of the program: colour text mode, the cursor hidden for
  // the whole run, a cleared screen.
  void start();

  void setTextWidth(int columns);
  void setColors(int foreground, int background);
  void setColors(int foreground, int background, int border);
  void selectColorTextMode();
  void clearScreen();
  void moveCursor(int row, int column);
  void moveCursorToColumn(int column);
  // A text printed outside a field template obeys the fit rule: when it is
  // longer than what is left of the row and the cursor is not in column 1,
  // it starts on the next line.
  void printText(Text text, bool endLine);
  // Field templates have their exact width already; no fit rule.
  void printField(Text text);
  // The end of the program: one line end, the cursor shown where it stands.
  void finish();

  int row() const { return row_; }
  int column() const { return column_; }
  int foreground() const { return foregroundOf(attribute_); }
  int background() const { return backgroundOf(attribute_); }
  int border() const { return border_; }
  // How often rows 1-24 scrolled since the start; the program's own screens
  // are laid out never to scroll.
  uint32_t scrolls() const { return scrolls_; }

 private:
  void printWrapping(Text text);
  void nextLine();
  void scrollUp();

  VideoHardware& hw_;
  int row_ = 1;
  int column_ = 1;
  // The colours for writing, kept as the cell attribute they become: every
  // printed character needs it, and the colours change far less often.
  uint8_t attribute_ = attributeOf(7, 0);
  int border_ = 0;
  uint32_t scrolls_ = 0;
};

}  // namespace ta
