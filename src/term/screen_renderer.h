// Draws the simulated 80x25 screen on the terminal. It keeps what the
// terminal shows and writes only the cells that look different, changing
// colour only when the next cell needs another and moving the cursor only
// when the next cell is not where the last write left it. A terminal of
// 82x27 or more gets a one-cell frame in the border colour; one smaller
// than 80x25 gets a message saying so instead.
#pragma once
#include <stdint.h>

#include <string>

#include "platform/video_hardware.h"
#include "term/terminal_colors.h"

namespace ta::term {

constexpr int kFramedColumns = kScreenColumns + 2;
constexpr int kFramedRows = kScreenRows + 2;

class ScreenRenderer {
 public:
  enum class Layout : uint8_t { kFramed, kPlain, kTooSmall };

  explicit ScreenRenderer(ColorMode mode) : mode_(mode) {}

  // A new size repaints everything at the next frame.
  void setTerminalSize(int columns, int rows);
  // What the terminal shows is unknown (after a suspend, say).
  void invalidate() { repaint_ = true; }

  // Appends the bytes of one frame, wrapped in synchronized output so the
  // terminal shows it all at once; appends nothing when the terminal already
  // shows this screen.
  void render(const Cell* cells, uint8_t border, std::string& out);

  Layout layout() const { return layout_; }

 private:
  struct Shown {
    uint16_t glyph = 0;  // 0: unknown
    uint8_t foreground = 0;
    uint8_t background = 0;
  };

  // Whether the terminal needs no write to show wanted where shown is.
  static bool looksTheSame(const Shown& shown, const Shown& wanted);
  // The simulated cell at row, column (from 1) as the terminal shows it.
  static Shown shownOf(const Cell* cells, int row, int column);
  // One row of the picture as it should look: returns its width.
  int wantedRow(const Cell* cells, uint8_t border, int row, Shown* line) const;

  void clearAll(std::string& out);
  void drawTooSmall(std::string& out);
  void drawRow(int row, const Shown* wanted, int width, std::string& out);
  int blankRunFrom(int row, const Shown* wanted, int column, int width) const;
  void moveTo(int row, int column, std::string& out);
  bool resendGap(int row, int column, std::string& out);
  void setPen(int foreground, int background, std::string& out);
  void writeCell(int row, int column, Shown cell, std::string& out);
  void eraseRun(int row, int column, int count, Shown blank, std::string& out);

  ColorMode mode_;
  Layout layout_ = Layout::kTooSmall;
  int columns_ = 0;
  int rows_ = 0;
  bool repaint_ = true;
  Shown shown_[kFramedRows][kFramedColumns];
  // The terminal's pen and cursor; -1 and 0 stand for unknown.
  int penForeground_ = -1;
  int penBackground_ = -1;
  int cursorRow_ = 0;
  int cursorColumn_ = 0;
};

}  // namespace ta::term
