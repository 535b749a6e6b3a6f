#include "term/screen_renderer.h"

#include <algorithm>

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

void appendGlyph(std::string& out, uint16_t glyph) {
  char utf8[4];
  const int n = encodeUtf8(glyph, utf8);
  out.append(utf8, static_cast<size_t>(n));
}

}  // namespace

ScreenRenderer::Shown ScreenRenderer::shownOf(const Cell* cells, int row, int column) {
  const Cell c = cells[(row - 1) * kScreenColumns + column - 1];
  return Shown{cp437ToUnicode(c.character), static_cast<uint8_t>(foregroundOf(c.attribute)),
               static_cast<uint8_t>(backgroundOf(c.attribute))};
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

void ScreenRenderer::update(int row, int column, Shown cell, std::string& out) {
  Shown& shown = shown_[row - 1][column - 1];
  if (shown == cell) return;
  shown = cell;
  if (row != cursorRow_ || column != cursorColumn_)
    out += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
  if (cell.foreground != penForeground_ || cell.background != penBackground_) {
    out += "\x1b[";
    if (cell.foreground != penForeground_) appendForeground(out, cell.foreground, mode_);
    if (cell.background != penBackground_) {
      if (cell.foreground != penForeground_) out += ';';
      appendBackground(out, cell.background, mode_);
    }
    out += 'm';
    penForeground_ = cell.foreground;
    penBackground_ = cell.background;
  }
  appendGlyph(out, cell.glyph);
  cursorRow_ = row;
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
  if (layout_ == Layout::kPlain) {
    for (int row = 1; row <= kScreenRows; ++row)
      for (int column = 1; column <= kScreenColumns; ++column)
        update(row, column, shownOf(cells, row, column), body);
  } else if (layout_ == Layout::kFramed) {
    const Shown edge{' ', 7, static_cast<uint8_t>(border & 15)};
    for (int row = 1; row <= kFramedRows; ++row) {
      const bool edgeRow = row == 1 || row == kFramedRows;
      for (int column = 1; column <= kFramedColumns; ++column) {
        const bool edgeCell = edgeRow || column == 1 || column == kFramedColumns;
        update(row, column, edgeCell ? edge : shownOf(cells, row - 1, column - 1), body);
      }
    }
  }
  if (body.empty()) return;
  out += kBeginSync;
  out += body;
  out += kEndSync;
}

}  // namespace ta::term
