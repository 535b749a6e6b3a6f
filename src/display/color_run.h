// One screen row painted cell by cell in changing colours, sent to the
// console as runs: one colour change and one print per run of cells that
// share a colour, instead of a change and a print for every cell. The screen
// ends up exactly as with the cell-by-cell version, colour left in effect
// included.
#pragma once
#include <stdint.h>

namespace ta {

class ColorRun {
 public:
  // Cursor to the row and column of the first cell.
  ColorRun(int row, int column);

  // The colour of the cells that follow. Cells put before any call take the
  // colour already in effect.
  void color(int foreground, int background);
  void put(uint8_t character);
  // Prints what is still held; the last call for the row.
  void finish();

 private:
  static constexpr int kInEffect = -1;
  void flush();

  char cells_[80];
  int length_ = 0;
  int foreground_ = kInEffect;
  int background_ = 0;
};

}  // namespace ta
