#include "term/screen_renderer.h"

#include <algorithm>

#include "sim/code_page_437.h"
#include "term/cp437.h"

namespace ta::term {

namespace {

constexpr const char kBeginSync[] = "\x1b[?2026h";
constexpr const char kEndSync[] = "\x1b[?2026l";

// Terminals disagree about the width of some of these symbols (they are
// emoji in some fonts), so the cursor is placed afresh after one.
constexpr bool mayBeWide(uint16_t glyph) {
  return glyph >= 0x2600 && glyph <= 0x26FF;
}

// A blank looks the same in any foreground, which saves many colour
// changes: the padding of a line that changes colour stays as it is.
constexpr bool isBlank(uint16_t glyph) {
  return glyph == ' ';
}

int glyphBytes(uint16_t glyph) {
  char utf8[4];
  return encodeUtf8(glyph, utf8);
}

// A handful of cells sent again usually costs less than any move over them.
constexpr int kMostCellsResent = 4;

// Erasing a run costs ESC[nX and, when more follows on the row, a move
// past it: worth it from about six blanks on.
constexpr int kFewestBlanksErased = 6;

// ESC[nC, the count left out for one cell.
void appendForward(std::string& out, int cells) {
  out += "\x1b[";
  if (cells > 1) out += std::to_string(cells);
  out += 'C';
}

int forwardBytes(int cells) {
  return cells == 1 ? 3 : cells < 10 ? 4 : 5;
}

}  // namespace

bool ScreenRenderer::looksTheSame(const Shown& shown, const Shown& wanted) {
  return shown.glyph == wanted.glyph && shown.background == wanted.background &&
         (shown.foreground == wanted.foreground || isBlank(wanted.glyph));
}

ScreenRenderer::Shown ScreenRenderer::shownOf(const Cell* cells, int row, int column) {
  const Cell c = cells[(row - 1) * kScreenColumns + column - 1];
  return Shown{ta::sim::codePointOf(c.character), static_cast<uint8_t>(foregroundOf(c.attribute)),
               static_cast<uint8_t>(backgroundOf(c.attribute))};
}

int ScreenRenderer::wantedRow(const Cell* cells, uint8_t border, int row, Shown* line) const {
  if (layout_ == Layout::kPlain) {
    for (int column = 1; column <= kScreenColumns; ++column)
      line[column - 1] = shownOf(cells, row, column);
    return kScreenColumns;
  }
  const Shown edge{' ', 7, static_cast<uint8_t>(border & 15)};
  const bool edgeRow = row == 1 || row == kFramedRows;
  for (int column = 1; column <= kFramedColumns; ++column) {
    const bool edgeCell = edgeRow || column == 1 || column == kFramedColumns;
    line[column - 1] = edgeCell ? edge : shownOf(cells, row - 1, column - 1);
  }
  return kFramedColumns;
}

void ScreenRenderer::setTerminalSize(int columns, int rows) {
  if (columns == columns_ && rows == rows_) return;
  columns_ = columns;
  rows_ = rows;
  if (columns >= kFramedColumns && rows >= kFramedRows)
    layout_ = Layout::kFramed;
  else if (columns >= kScreenColumns && rows >= kScreenRows)
    layout_ = Layout::kPlain;
  else
    layout_ = Layout::kTooSmall;
  repaint_ = true;
}

void ScreenRenderer::clearAll(std::string& out) {
  out += "\x1b[0m\x1b[?25l\x1b[2J";
  penForeground_ = -1;
  penBackground_ = -1;
  cursorRow_ = 0;
  cursorColumn_ = 0;
  for (auto& row : shown_)
    for (Shown& cell : row) cell = Shown{};
}

void ScreenRenderer::drawTooSmall(std::string& out) {
  const std::string lines[2] = {
      "typeahead needs a terminal of at least " + std::to_string(kScreenColumns) + "x" +
          std::to_string(kScreenRows),
      "this one is " + std::to_string(columns_) + "x" + std::to_string(rows_),
  };
  const int top = std::max(1, (rows_ - 2) / 2 + 1);
  for (int i = 0; i < 2 && top + i <= std::max(rows_, 1); ++i) {
    const int width = std::max(columns_, 1);
    const std::string text = lines[i].substr(0, static_cast<size_t>(width));
    const int column = (width - static_cast<int>(text.size())) / 2 + 1;
    out += "\x1b[" + std::to_string(top + i) + ";" + std::to_string(column) + "H";
    out += text;
  }
}

void ScreenRenderer::drawRow(int row, const Shown* wanted, int width, std::string& out) {
  for (int column = 1; column <= width; ++column) {
    const Shown& cell = wanted[column - 1];
    if (looksTheSame(shown_[row - 1][column - 1], cell)) continue;
    moveTo(row, column, out);
    const int blanks = blankRunFrom(row, wanted, column, width);
    if (blanks >= kFewestBlanksErased) {
      eraseRun(row, column, blanks, cell, out);
      column += blanks - 1;
    } else {
      writeCell(row, column, cell, out);
    }
  }
}

// How many cells from column on can go in one erase: blanks on one
// background up to the last one that needs writing. Blanks the terminal
// already shows among them cost nothing extra to erase again.
int ScreenRenderer::blankRunFrom(int row, const Shown* wanted, int column, int width) const {
  const uint8_t background = wanted[column - 1].background;
  int run = 0;
  for (int c = column; c <= width; ++c) {
    const Shown& cell = wanted[c - 1];
    if (!isBlank(cell.glyph) || cell.background != background) break;
    if (!looksTheSame(shown_[row - 1][c - 1], cell)) run = c - column + 1;
  }
  return run;
}

// ESC[nX blanks n cells in the pen's background (the terminal's bce) and
// leaves the cursor where it is; the next write moves on past them.
void ScreenRenderer::eraseRun(int row, int column, int count, Shown blank, std::string& out) {
  if (penForeground_ >= 0) blank.foreground = static_cast<uint8_t>(penForeground_);
  setPen(blank.foreground, blank.background, out);
  out += "\x1b[" + std::to_string(count) + "X";
  for (int c = column; c < column + count; ++c) shown_[row - 1][c - 1] = blank;
}

// Along the row the cursor is on, a short hop is cheaper than a position:
// cells sent again, or ESC[nC; ESC[row;colH only to change rows or when
// where the cursor stands is unknown.
void ScreenRenderer::moveTo(int row, int column, std::string& out) {
  if (row == cursorRow_ && column == cursorColumn_) return;
  if (row == cursorRow_ && cursorColumn_ != 0 && column > cursorColumn_) {
    if (!resendGap(row, column, out)) appendForward(out, column - cursorColumn_);
  } else {
    out += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
  }
  cursorRow_ = row;
  cursorColumn_ = column;
}

// Crosses the gap up to column by writing again the cells the terminal
// shows there, when the pen has their colours and that is no longer than
// the move it replaces. Returns whether it did.
bool ScreenRenderer::resendGap(int row, int column, std::string& out) {
  const int gap = column - cursorColumn_;
  if (gap > kMostCellsResent || penForeground_ < 0) return false;
  Shown* cells = &shown_[row - 1][cursorColumn_ - 1];
  int bytes = 0;
  for (int i = 0; i < gap; ++i) {
    const Shown& cell = cells[i];
    const bool penColors = cell.background == penBackground_ &&
                           (cell.foreground == penForeground_ || isBlank(cell.glyph));
    if (cell.glyph == 0 || mayBeWide(cell.glyph) || !penColors) return false;
    bytes += glyphBytes(cell.glyph);
  }
  if (bytes > forwardBytes(gap)) return false;
  for (int i = 0; i < gap; ++i) {
    appendUtf8(out, cells[i].glyph);
    cells[i].foreground = static_cast<uint8_t>(penForeground_);
  }
  return true;
}

void ScreenRenderer::setPen(int foreground, int background, std::string& out) {
  if (foreground == penForeground_ && background == penBackground_) return;
  out += "\x1b[";
  if (foreground != penForeground_) appendForeground(out, foreground, mode_);
  if (background != penBackground_) {
    if (foreground != penForeground_) out += ';';
    appendBackground(out, background, mode_);
  }
  out += 'm';
  penForeground_ = foreground;
  penBackground_ = background;
}

void ScreenRenderer::writeCell(int row, int column, Shown cell, std::string& out) {
  // A blank takes the pen's foreground, so it never costs a foreground
  // change; what is kept is the foreground it really has, for the next diff.
  if (isBlank(cell.glyph) && penForeground_ >= 0)
    cell.foreground = static_cast<uint8_t>(penForeground_);
  setPen(cell.foreground, cell.background, out);
  appendUtf8(out, cell.glyph);
  shown_[row - 1][column - 1] = cell;
  // Past the last column the terminal's cursor waits to wrap; where it then
  // stands is not worth guessing.
  cursorColumn_ = (column < columns_ && !mayBeWide(cell.glyph)) ? column + 1 : 0;
}

void ScreenRenderer::render(const Cell* cells, uint8_t border, std::string& out) {
  std::string body;
  if (repaint_) {
    clearAll(body);
    repaint_ = false;
    if (layout_ == Layout::kTooSmall) drawTooSmall(body);
  }
  if (layout_ != Layout::kTooSmall) {
    const int rows = layout_ == Layout::kFramed ? kFramedRows : kScreenRows;
    for (int row = 1; row <= rows; ++row) {
      Shown line[kFramedColumns];
      const int width = wantedRow(cells, border, row, line);
      drawRow(row, line, width, body);
    }
  }
  if (body.empty()) return;
  out += kBeginSync;
  out += body;
  out += kEndSync;
}

}  // namespace ta::term
