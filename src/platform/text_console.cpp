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
  attribute_ = attributeOf(7, 0);
  border_ = 0;
  scrolls_ = 0;
  hw_.setBorder(0);
  clearScreen();
}

void TextConsole::setTextWidth(int) {
  // Only 80 columns exist here, so there is never a 40-column mode to leave.
}

void TextConsole::setColors(int foreground, int background) {
  attribute_ = attributeOf(foreground, background);
}

void TextConsole::setColors(int foreground, int background, int border) {
  setColors(foreground, background);
  border_ = border & 0x0F;
  hw_.setBorder(static_cast<uint8_t>(border_));
}

void TextConsole::selectColorTextMode() {
  if (!hw_.selectColorTextMode()) return;
  attribute_ = attributeOf(7, 0);
  border_ = 0;
  hw_.setBorder(0);
  clearScreen();
}

void TextConsole::clearScreen() {
  const Cell blank{' ', attribute_};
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
  // Nearly every print ends before column 80: one run, no wrap, and none of
  // the bookkeeping of the general case.
  if (column_ + text.length <= kScreenColumns) {
    const int index = indexOf(row_, column_);
    column_ += text.length;
    hw_.writeRun(index, text.bytes, text.length, attribute_);
    return;
  }
  printWrapping(text);
}

void TextConsole::printWrapping(Text text) {
  int done = 0;
  while (done < text.length) {
    const int room = kScreenColumns - column_ + 1;
    const int count = text.length - done < room ? text.length - done : room;
    hw_.writeRun(indexOf(row_, column_), text.bytes + done, count, attribute_);
    done += count;
    column_ += count;
    // Writing into column 80 moves the cursor on to the next line.
    if (column_ > kScreenColumns) nextLine();
  }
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
  const Cell blank{' ', attribute_};
  for (int column = 1; column <= kScreenColumns; ++column)
    hw_.writeCell(indexOf(kScreenRows - 1, column), blank);
}

}  // namespace ta
