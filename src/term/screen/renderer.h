// Draws the simulated 80x25 screen on the terminal. It keeps what the
// terminal shows (the front buffer) and the simulated screen it last drew;
// a row of the picture the simulated screen did not change is skipped
// before any cell is looked at. Along a changed row it writes only the
// cells that look different, changing colour only when the next cell needs
// another and moving the cursor the cheapest way; blanks go out as erases
// where that costs fewer bytes, and a frame that changes most of the
// screen may erase all of it first. A terminal of 82x27 or more gets a
// one-cell frame in the border colour; one smaller than 80x25 gets a
// notice instead, saying so and what to do. Where the terminal has room
// beside the picture or below it, the input panel goes there
// (term/screen/input_panel.h).
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "platform/video_hardware.h"
#include "term/screen/colors.h"
#include "term/screen/input_panel.h"

namespace ta::term {

constexpr int kFramedColumns = kScreenColumns + 2;
constexpr int kFramedRows = kScreenRows + 2;

class ScreenRenderer {
 public:
  enum class Layout : uint8_t { kFramed, kPlain, kTooSmall };

  explicit ScreenRenderer(ColorMode mode);

  // A new size repaints everything at the next frame.
  void setTerminalSize(int columns, int rows);
  // What the terminal shows is unknown (after a suspend, say).
  void invalidate() { repaint_ = true; }
  // The input panel to draw where there is room; none by default.
  void setPanel(InputPanel* panel);
  // Where it goes at this size; no rows for nowhere.
  const PanelArea& panelArea() const { return panelArea_; }

  // The bytes of one frame, wrapped in synchronized output so the terminal
  // shows it all at once; empty when the terminal already shows this
  // screen. They are in the renderer's own buffer, reused from frame to
  // frame, and stay valid until the next call.
  const std::string& render(const Cell* cells, uint8_t border);

  Layout layout() const { return layout_; }

 private:
  struct Shown {
    uint16_t glyph = 0;  // 0: unknown
    uint8_t foreground = 0;
    uint8_t background = 0;
  };
  // The terminal's pen and cursor; -1 and 0 stand for unknown.
  struct Pen {
    int foreground = -1;
    int background = -1;
    int row = 0;
    int column = 0;
  };
  // One row being drawn: what it should show, what the terminal shows
  // there, the pen, and where the bytes go. A trial of another way to draw
  // it works on copies.
  struct RowDraw {
    int row;
    int width;
    const Shown* wanted;
    Shown* shown;
    Pen* pen;
    std::string* out;
  };

  // Whether the terminal needs no write to show wanted where shown is.
  static bool looksTheSame(const Shown& shown, const Shown& wanted);
  // A simulated cell as the terminal shows it.
  Shown shownOf(Cell c) const;
  void wantedRow(const Cell* cells, uint8_t border, int row, bool sinceLast, Shown* line) const;
  int pictureRows() const { return layout_ == Layout::kFramed ? kFramedRows : kScreenRows; }
  int pictureColumns() const {
    return layout_ == Layout::kFramed ? kFramedColumns : kScreenColumns;
  }
  // Erases to the end of a row reach only the picture when its rows end
  // at the terminal's last column, and erases of the screen only when it
  // fills the terminal.
  bool rowsReachTheEdge() const { return pictureColumns() == columns_; }
  bool fillsTheTerminal() const { return rowsReachTheEdge() && pictureRows() == rows_; }
  void placePanel();
  bool rowChanged(const Cell* cells, uint8_t border, int row) const;

  void draw(const Cell* cells, uint8_t border);
  void drawRows(const Cell* cells, uint8_t border, const bool* changed, bool sinceLast,
                std::string& out);
  void eraseScreen(const Cell* cells, uint8_t border, std::string& out);
  void drawTooSmall();
  void drawRow(int row, const Shown* wanted, std::string& out);
  void drawFrom(const RowDraw& d, int column) const;
  void moveTo(const RowDraw& d, int column) const;
  bool resendGap(const RowDraw& d, int column) const;
  void setPen(const RowDraw& d, int foreground, int background) const;
  void writeCell(const RowDraw& d, int column, Shown cell) const;
  void eraseRun(const RowDraw& d, int column, int count, Shown blank) const;
  void eraseLine(const RowDraw& d, int column, Shown blank) const;

  ColorMode mode_;
  uint16_t glyphs_[256];  // code page 437 as the terminal draws it
  Layout layout_ = Layout::kTooSmall;
  InputPanel* panel_ = nullptr;
  PanelArea panelArea_;
  int columns_ = 0;
  int rows_ = 0;
  bool repaint_ = true;
  // The front buffer: what the terminal shows, as far as the renderer
  // knows, with its pen and cursor.
  Shown shown_[kFramedRows][kFramedColumns];
  Pen pen_;
  // The simulated screen the terminal shows.
  Cell drawn_[kScreenCells] = {};
  uint8_t drawnBorder_ = 0;
  // The frame, in one buffer made at the start and reused, so a frame
  // allocates nothing; and the terminal as a trial of another way of
  // drawing a row or the whole screen would leave it.
  std::string frame_;
  Shown rowTrial_[kFramedColumns];
  Shown shownBefore_[kFramedRows][kFramedColumns];
  Shown shownDrawn_[kFramedRows][kFramedColumns];
};

}  // namespace ta::term
