#include "platform/text_console.h"

namespace ta {

namespace {
constexpr int indexOf(int row, int column) {
  return (row - 1) * kScreenColumns + (column - 1);
}
}  // namespace

void TextConsole::start() {
  hw_.selectColorTextMode();
  hw_.setCursorVisible(false);
  foreground_ = 7;
  background_ = 0;
  border_ = 0;
  scrolls_ = 0;
  hw_.setBorder(0);
  clearScreen();
}

void TextConsole::setTextWidth(int) {
  // Only 80 columns exist here, so there is never a 40-column mode to leave.
}

void TextConsole::setColors(int foreground, int background) {
  foreground_ = foreground & 0x0F;
  background_ = background & 0x07;
}

void TextConsole::setColors(int foreground, int background, int border) {
  setColors(foreground, background);
  border_ = border & 0x0F;
  hw_.setBorder(static_cast<uint8_t>(border_));
}

void TextConsole::selectColorTextMode() {
  if (!hw_.selectColorTextMode()) return;
  foreground_ = 7;
  background_ = 0;
  border_ = 0;
  hw_.setBorder(0);
  clearScreen();
}

void TextConsole::clearScreen() {
  const Cell blank{' ', attributeOf(foreground_, background_)};
  for (int i = 0; i < kScreenCells; ++i) hw_.writeCell(i, blank);
  row_ = 1;
  column_ = 1;
}

void TextConsole::moveCursor(int row, int column) {
  if (row >= 1 && row <= kScreenRows) row_ = row;
  moveCursorToColumn(column);
}

void TextConsole::moveCursorToColumn(int column) {
  if (column >= 1 && column <= kScreenColumns) column_ = column;
}

void TextConsole::printText(Text text, bool endLine) {
  if (column_ != 1 && text.length > 81 - column_) nextLine();
  printField(text);
  if (endLine) nextLine();
}

void TextConsole::printField(Text text) {
  const uint8_t attribute = attributeOf(foreground_, background_);
  int done = 0;
  while (done < text.length) {
    const int room = kScreenColumns - column_ + 1;
    const int count = text.length - done < room ? text.length - done : room;
    hw_.writeRun(indexOf(row_, column_), text.bytes + done, count, attribute);
    done += count;
    column_ += count;
    // Writing into column 80 moves the cursor on to the next line.
    if (column_ > kScreenColumns) nextLine();
  }
}

void TextConsole::endLine() {
  nextLine();
}

void TextConsole::finish() {
  nextLine();
  hw_.placeCursor(row_, column_);
  hw_.setCursorVisible(true);
}

void TextConsole::nextLine() {
  column_ = 1;
  if (row_ >= kScreenRows - 1) {
    scrollUp();
    row_ = kScreenRows - 1;
  } else {
    ++row_;
  }
}

// Rows 1-24 move up by one; row 24 comes up blank in the current colours and
// row 25 keeps its place.
void TextConsole::scrollUp() {
  ++scrolls_;
  for (int row = 1; row < kScreenRows - 1; ++row)
    for (int column = 1; column <= kScreenColumns; ++column)
      hw_.writeCell(indexOf(row, column), hw_.readCell(indexOf(row + 1, column)));
  const Cell blank{' ', attributeOf(foreground_, background_)};
  for (int column = 1; column <= kScreenColumns; ++column)
    hw_.writeCell(indexOf(kScreenRows - 1, column), blank);
}

}  // namespace ta
