#include "term/screen/renderer.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "sim/code_page_437.h"
#include "term/screen/escapes.h"
#include "term/screen/utf8.h"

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
  return glyph < 0x80 ? 1 : glyph < 0x800 ? 2 : 3;
}

// A handful of cells sent again usually costs less than any move over them.
constexpr int kMostCellsResent = 4;

// What crossing cells already shown about costs: sent again when few,
// else ESC[nC.
int hopBytes(int cells) {
  return cells <= 0 ? 0 : std::min(cells <= kMostCellsResent ? cells : 99, countedBytes(cells));
}

// Room for the largest frame and a trial of another way beside it: a
// whole screen in 24-bit colour comes to about 3 KB.
constexpr size_t kFrameRoom = 16 * 1024;

// Erasing a row's changed part first costs ESC[K or ESC[nX and often a
// colour change, and saves about a byte per blank it writes: worth a trial
// from about six blanks on.
constexpr int kFewestBlanksForErasingFirst = 6;

}  // namespace

ScreenRenderer::ScreenRenderer(ColorMode mode) : mode_(mode) {
  for (int b = 0; b < 256; ++b) glyphs_[b] = ta::sim::codePointOf(static_cast<uint8_t>(b));
  // Written once now, so that a long run's frames use the memory the
  // first one did.
  frame_.assign(kFrameRoom, '\0');
  frame_.clear();
}

bool ScreenRenderer::looksTheSame(const Shown& shown, const Shown& wanted) {
  return shown.glyph == wanted.glyph && shown.background == wanted.background &&
         (shown.foreground == wanted.foreground || isBlank(wanted.glyph));
}

ScreenRenderer::Shown ScreenRenderer::shownOf(Cell c) const {
  return Shown{glyphs_[c.character], static_cast<uint8_t>(foregroundOf(c.attribute)),
               static_cast<uint8_t>(backgroundOf(c.attribute))};
}

// The row as it should look. Where the terminal is known to show the last
// frame, only the cells the simulated screen changed since are looked up;
// the rest already look as they should.
void ScreenRenderer::wantedRow(const Cell* cells, uint8_t border, int row, bool sinceLast,
                               Shown* line) const {
  const bool framed = layout_ == Layout::kFramed;
  const int width = pictureColumns();
  const int screenRow = framed ? row - 1 : row;
  if (framed && (row == 1 || row == kFramedRows)) {
    const Shown edge{' ', 7, static_cast<uint8_t>(border & 15)};
    for (int column = 1; column <= width; ++column) line[column - 1] = edge;
    return;
  }
  const Cell* now = cells + (screenRow - 1) * kScreenColumns;
  Shown* screen = framed ? line + 1 : line;
  if (sinceLast) {
    memcpy(line, shown_[row - 1], static_cast<size_t>(width) * sizeof(Shown));
    const Cell* was = drawn_ + (screenRow - 1) * kScreenColumns;
    for (int i = 0; i < kScreenColumns; ++i)
      if (now[i].character != was[i].character || now[i].attribute != was[i].attribute)
        screen[i] = shownOf(now[i]);
    return;
  }
  for (int i = 0; i < kScreenColumns; ++i) screen[i] = shownOf(now[i]);
  if (framed) line[0] = line[width - 1] = Shown{' ', 7, static_cast<uint8_t>(border & 15)};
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
  placePanel();
  repaint_ = true;
}

void ScreenRenderer::setPanel(InputPanel* panel) {
  panel_ = panel;
  placePanel();
  repaint_ = true;
}

void ScreenRenderer::placePanel() {
  panelArea_ = panel_ != nullptr && layout_ != Layout::kTooSmall
                   ? panelAreaFor(columns_, rows_, pictureColumns(), pictureRows())
                   : PanelArea{};
}

// Whether the row of the picture may look different from the last frame:
// its cells on the simulated screen, or the border around them, changed.
bool ScreenRenderer::rowChanged(const Cell* cells, uint8_t border, int row) const {
  int screenRow = row;
  if (layout_ == Layout::kFramed) {
    if (border != drawnBorder_) return true;
    if (row == 1 || row == kFramedRows) return false;
    screenRow = row - 1;
  }
  const size_t at = static_cast<size_t>((screenRow - 1) * kScreenColumns);
  return memcmp(cells + at, drawn_ + at, kScreenColumns * sizeof(Cell)) != 0;
}

// What is wrong and what to do: the program goes on by itself once the
// terminal is large enough, and F3 ends it meanwhile.
void ScreenRenderer::drawTooSmall() {
  char needs[64];
  char size[32];
  snprintf(needs, sizeof needs, "typeahead needs a terminal of at least %dx%d", kScreenColumns,
           kScreenRows);
  snprintf(size, sizeof size, "this one is %dx%d", columns_, rows_);
  const char* const lines[] = {needs, size, "",
                               "Make the window larger and it goes on at once; F3 ends it."};
  const int count = static_cast<int>(sizeof lines / sizeof lines[0]);
  const int top = std::max(1, (rows_ - count) / 2 + 1);
  for (int i = 0; i < count && top + i <= std::max(rows_, 1); ++i) {
    const int width = std::max(columns_, 1);
    const int length = std::min(static_cast<int>(strlen(lines[i])), width);
    if (length == 0) continue;
    appendPosition(frame_, top + i, (width - length) / 2 + 1);
    frame_.append(lines[i], static_cast<size_t>(length));
  }
}

const std::string& ScreenRenderer::render(const Cell* cells, uint8_t border) {
  frame_.clear();
  frame_ += kBeginSync;
  const size_t begun = frame_.size();
  if (layout_ == Layout::kTooSmall) {
    if (repaint_) {
      frame_ += "\x1b[0m\x1b[?25l\x1b[2J";
      pen_ = Pen{};
      drawTooSmall();
    }
  } else {
    const bool repainted = repaint_;
    draw(cells, border);
    if (panelArea_.exists() && (repainted || panel_->changed())) {
      const size_t before = frame_.size();
      panel_->draw(panelArea_, repainted, frame_);
      // The panel leaves the terminal's own colours and the cursor in it.
      if (frame_.size() != before) pen_ = Pen{};
    }
  }
  repaint_ = false;
  if (frame_.size() == begun)
    frame_.clear();
  else
    frame_ += kEndSync;
  return frame_;
}

void ScreenRenderer::draw(const Cell* cells, uint8_t border) {
  const int rows = pictureRows();
  bool changed[kFramedRows];
  int changedRows = 0;
  for (int row = 1; row <= rows; ++row) {
    changed[row - 1] = repaint_ || rowChanged(cells, border, row);
    changedRows += changed[row - 1];
  }
  if (changedRows == 0) return;
  // The terminal shows the last frame's picture: only its changes need
  // looking up.
  const bool sinceLast = !repaint_ && (layout_ == Layout::kPlain || border == drawnBorder_);
  if (repaint_) {
    frame_ += "\x1b[0m\x1b[?25l";
    pen_ = Pen{};
    for (auto& row : shown_)
      for (Shown& cell : row) cell = Shown{};
    // Where the picture leaves part of the terminal uncovered, that part
    // is cleared in the terminal's own colours.
    if (!fillsTheTerminal()) frame_ += "\x1b[2J";
  }
  if (fillsTheTerminal() && (repaint_ || 2 * changedRows >= rows)) {
    // Most of the screen changes: erasing all of it in the commonest
    // background first may cost less. Drawn both ways; the shorter goes.
    bool all[kFramedRows];
    std::fill(all, all + rows, true);
    if (repaint_) {
      eraseScreen(cells, border, frame_);
      drawRows(cells, border, all, false, frame_);
    } else {
      // The trial goes after the first way in the frame; the longer of
      // the two is then cut out.
      const size_t mark = frame_.size();
      memcpy(shownBefore_, shown_, sizeof shown_);
      const Pen penBefore = pen_;
      drawRows(cells, border, changed, sinceLast, frame_);
      const size_t trial = frame_.size();
      memcpy(shownDrawn_, shown_, sizeof shown_);
      const Pen penDrawn = pen_;
      memcpy(shown_, shownBefore_, sizeof shown_);
      pen_ = penBefore;
      eraseScreen(cells, border, frame_);
      drawRows(cells, border, all, false, frame_);
      if (frame_.size() - trial < trial - mark) {
        frame_.erase(mark, trial - mark);
      } else {
        frame_.resize(trial);
        memcpy(shown_, shownDrawn_, sizeof shown_);
        pen_ = penDrawn;
      }
    }
  } else {
    drawRows(cells, border, changed, sinceLast, frame_);
  }
  memcpy(drawn_, cells, sizeof drawn_);
  drawnBorder_ = border;
}

void ScreenRenderer::drawRows(const Cell* cells, uint8_t border, const bool* changed,
                              bool sinceLast, std::string& out) {
  for (int row = 1; row <= pictureRows(); ++row) {
    if (!changed[row - 1]) continue;
    Shown line[kFramedColumns];
    wantedRow(cells, border, row, sinceLast, line);
    drawRow(row, line, out);
  }
}

// ESC[2J in the background most of the picture's blanks have: it relies on
// the terminal erasing in the pen's background (bce), as ESC[nX does.
void ScreenRenderer::eraseScreen(const Cell* cells, uint8_t border, std::string& out) {
  int blanks[16] = {};
  for (int i = 0; i < kScreenCells; ++i)
    if (isBlank(glyphs_[cells[i].character])) ++blanks[backgroundOf(cells[i].attribute)];
  if (layout_ == Layout::kFramed) blanks[border & 15] += 2 * kFramedColumns + 2 * kScreenRows;
  const int background = static_cast<int>(std::max_element(blanks, blanks + 16) - blanks);
  if (blanks[background] == 0) {
    out += "\x1b[2J";  // nothing will stay erased: in whatever the pen has
    for (auto& row : shown_)
      for (Shown& cell : row) cell = Shown{};
    return;
  }
  const RowDraw d{0, 0, nullptr, nullptr, &pen_, &out};
  setPen(d, -1, background);
  out += "\x1b[2J";
  const Shown blank{' ', static_cast<uint8_t>(pen_.foreground < 0 ? 7 : pen_.foreground),
                    static_cast<uint8_t>(background)};
  for (auto& row : shown_)
    for (Shown& cell : row) cell = blank;
}

// The row drawn cell by cell; and where it has blanks to write, a trial of
// erasing its changed part first, which wins when it costs less.
void ScreenRenderer::drawRow(int row, const Shown* wanted, std::string& out) {
  const int width = pictureColumns();
  Shown* shown = shown_[row - 1];
  int first = 0;
  for (int column = 1; column <= width && first == 0; ++column)
    if (!looksTheSame(shown[column - 1], wanted[column - 1])) first = column;
  if (first == 0) return;
  // The blanks to be written, in the background of the last of them.
  int background = -1, blanks = 0, lastBlank = 0;
  for (int column = width; column >= first; --column) {
    const Shown& w = wanted[column - 1];
    if (!isBlank(w.glyph) || looksTheSame(shown[column - 1], w)) continue;
    if (background < 0) {
      background = w.background;
      lastBlank = column;
    }
    if (w.background == background) ++blanks;
  }
  const bool eraseFirst = blanks >= kFewestBlanksForErasingFirst;
  const Pen penBefore = pen_;
  if (eraseFirst) memcpy(rowTrial_, shown, static_cast<size_t>(width) * sizeof(Shown));
  const size_t mark = out.size();
  drawFrom(RowDraw{row, width, wanted, shown, &pen_, &out}, first);
  if (!eraseFirst) return;

  // The trial goes after the first way; the longer is then cut out.
  const size_t trial = out.size();
  Pen pen = penBefore;
  const RowDraw t{row, width, wanted, rowTrial_, &pen, &out};
  moveTo(t, first);
  const Shown blank{' ', 7, static_cast<uint8_t>(background)};
  if (rowsReachTheEdge())
    eraseLine(t, first, blank);
  else
    eraseRun(t, first, lastBlank - first + 1, blank);
  drawFrom(t, first);
  if (out.size() - trial >= trial - mark) {
    out.resize(trial);
    return;
  }
  out.erase(mark, trial - mark);
  memcpy(shown, rowTrial_, static_cast<size_t>(width) * sizeof(Shown));
  pen_ = pen;
}

// Left to right from column: every cell that looks different is written,
// or erased with the blanks after it when that costs less.
void ScreenRenderer::drawFrom(const RowDraw& d, int column) const {
  for (int c = column; c <= d.width; ++c) {
    const Shown& cell = d.wanted[c - 1];
    if (looksTheSame(d.shown[c - 1], cell)) continue;
    moveTo(d, c);
    if (isBlank(cell.glyph)) {
      // The blanks on this background from here, up to the last that
      // needs a write; blanks the terminal already shows among them cost
      // nothing extra to erase again.
      int last = c, end = c;
      for (; end <= d.width; ++end) {
        const Shown& w = d.wanted[end - 1];
        if (!isBlank(w.glyph) || w.background != cell.background) break;
        if (!looksTheSame(d.shown[end - 1], w)) last = end;
      }
      const int count = last - c + 1;
      // To the end of the row: ESC[K, three bytes whatever the count.
      if (end > d.width && rowsReachTheEdge() && count > 3) {
        eraseLine(d, c, cell);
        return;
      }
      if (count > 1) {
        // ESC[nX leaves the cursor where it is; writing moves it past.
        int next = 0;
        for (int k = last + 1; k <= d.width && next == 0; ++k)
          if (!looksTheSame(d.shown[k - 1], d.wanted[k - 1])) next = k;
        const int erase = countedBytes(count) + (next != 0 ? hopBytes(next - c) : 0);
        const int write = count + (next != 0 ? hopBytes(next - c - count) : 0);
        if (erase < write) {
          eraseRun(d, c, count, cell);
          c = last;
          continue;
        }
      }
    }
    writeCell(d, c, cell);
  }
}

// ESC[nX blanks n cells in the pen's background (the terminal's bce) and
// leaves the cursor where it is; the next write moves on past them.
void ScreenRenderer::eraseRun(const RowDraw& d, int column, int count, Shown blank) const {
  setPen(d, -1, blank.background);
  if (d.pen->foreground >= 0) blank.foreground = static_cast<uint8_t>(d.pen->foreground);
  appendCounted(*d.out, count, 'X');
  for (int c = column; c < column + count; ++c) d.shown[c - 1] = blank;
}

// ESC[K, the same to the end of the row, which is the terminal's last
// column.
void ScreenRenderer::eraseLine(const RowDraw& d, int column, Shown blank) const {
  setPen(d, -1, blank.background);
  if (d.pen->foreground >= 0) blank.foreground = static_cast<uint8_t>(d.pen->foreground);
  *d.out += "\x1b[K";
  for (int c = column; c <= d.width; ++c) d.shown[c - 1] = blank;
}

// Along the row the cursor is on, a short hop is cheaper than a position:
// cells sent again, or ESC[nC; ESC[row;colH only to change rows or when
// where the cursor stands is unknown.
void ScreenRenderer::moveTo(const RowDraw& d, int column) const {
  Pen& pen = *d.pen;
  if (d.row == pen.row && column == pen.column) return;
  if (d.row == pen.row && pen.column != 0 && column > pen.column) {
    if (!resendGap(d, column)) appendCounted(*d.out, column - pen.column, 'C');
  } else {
    appendPosition(*d.out, d.row, column);
  }
  pen.row = d.row;
  pen.column = column;
}

// Crosses the gap up to column by writing again the cells the terminal
// shows there, when the pen has their colours and that is no longer than
// the move it replaces. Returns whether it did.
bool ScreenRenderer::resendGap(const RowDraw& d, int column) const {
  const Pen& pen = *d.pen;
  const int gap = column - pen.column;
  if (gap > kMostCellsResent || pen.foreground < 0) return false;
  Shown* cells = &d.shown[pen.column - 1];
  int bytes = 0;
  for (int i = 0; i < gap; ++i) {
    const Shown& cell = cells[i];
    const bool penColors = cell.background == pen.background &&
                           (cell.foreground == pen.foreground || isBlank(cell.glyph));
    if (cell.glyph == 0 || mayBeWide(cell.glyph) || !penColors) return false;
    bytes += glyphBytes(cell.glyph);
  }
  if (bytes > countedBytes(gap)) return false;
  for (int i = 0; i < gap; ++i) {
    appendUtf8(*d.out, cells[i].glyph);
    cells[i].foreground = static_cast<uint8_t>(pen.foreground);
  }
  return true;
}

// Sends what differs of the two colours; a foreground of -1 leaves the
// pen's as it is.
void ScreenRenderer::setPen(const RowDraw& d, int foreground, int background) const {
  Pen& pen = *d.pen;
  const bool newForeground = foreground >= 0 && foreground != pen.foreground;
  const bool newBackground = background != pen.background;
  if (!newForeground && !newBackground) return;
  std::string& out = *d.out;
  out += "\x1b[";
  if (newForeground) appendForeground(out, foreground, mode_);
  if (newBackground) {
    if (newForeground) out += ';';
    appendBackground(out, background, mode_);
  }
  out += 'm';
  if (newForeground) pen.foreground = foreground;
  pen.background = background;
}

void ScreenRenderer::writeCell(const RowDraw& d, int column, Shown cell) const {
  Pen& pen = *d.pen;
  // A blank takes the pen's foreground, so it never costs a foreground
  // change; what is kept is the foreground it really has, for the next diff.
  const bool blank = isBlank(cell.glyph);
  setPen(d, blank ? -1 : cell.foreground, cell.background);
  if (blank && pen.foreground >= 0) cell.foreground = static_cast<uint8_t>(pen.foreground);
  appendUtf8(*d.out, cell.glyph);
  d.shown[column - 1] = cell;
  // Past the last column the terminal's cursor waits to wrap; where it then
  // stands is not worth guessing.
  pen.column = (column < columns_ && !mayBeWide(cell.glyph)) ? column + 1 : 0;
}

}  // namespace ta::term
