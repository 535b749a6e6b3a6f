// What the text console needs of the display adapter. The console semantics
// live in TextConsole, written once; a target only moves cells and flips the
// few hardware switches. Cells are addressed by index, never by pointer, so a
// target whose video memory lies in another segment can reach it its own way.
#pragma once
#include <stdint.h>

namespace ta {

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;
constexpr int kScreenCells = kScreenRows * kScreenColumns;

// A character cell as the colour adapter stores it: the code page 437 byte
// and the attribute, foreground in the low nibble, background above it.
struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = 0x07;
};

constexpr uint8_t attributeOf(int foreground, int background) {
  return static_cast<uint8_t>((foreground & 0x0F) | ((background & 0x07) << 4));
}
constexpr int foregroundOf(uint8_t attribute) {
  return attribute & 0x0F;
}
constexpr int backgroundOf(uint8_t attribute) {
  return (attribute >> 4) & 0x07;
}

class VideoHardware;

// The default run: one writeCell per character. Out of line on purpose: a
// loop seen here tempts the compiler into guessing it at every print, and
// the guess costs the console's fast path its registers on the targets that
// have a run of their own.
void writeCellByCell(VideoHardware& hardware, int index, const char* characters, int count,
                     uint8_t attribute);

class VideoHardware {
 public:
  // index = (row - 1) * 80 + (column - 1)
  virtual Cell readCell(int index) = 0;
  virtual void writeCell(int index, Cell cell) = 0;
  // Cells index onwards on one row, all in one attribute: what a printed
  // text becomes. A target may do it faster than cell by cell.
  virtual void writeRun(int index, const char* characters, int count, uint8_t attribute) {
    writeCellByCell(*this, index, characters, count, attribute);
  }
  virtual void setBorder(uint8_t color) = 0;
  virtual void setCursorVisible(bool visible) = 0;
  // Where the hardware cursor stands; only needed once the program ends,
  // since the cursor is hidden while it runs.
  virtual void placeCursor(int row, int column) = 0;
  // Switch to 80-column colour text with page 0 written and shown. Returns
  // true when the mode had to change, which clears the screen.
  virtual bool selectColorTextMode() = 0;

 protected:
  ~VideoHardware() = default;
};

}  // namespace ta
