#include "vterm_terminal.h"

#include <vterm.h>

#include "term/screen/colors.h"

namespace ta::bench {

namespace {

// The PC colour a terminal colour stands for, or -1 for its default. The
// ANSI numbering swaps the PC's red and blue bits, so the same exchange
// maps it back.
int pcColorOf(const VTermColor& color) {
  if (!VTERM_COLOR_IS_INDEXED(&color) || color.indexed.idx > 15) return -1;
  return term::ansiIndexOf(color.indexed.idx);
}

}  // namespace

VtermTerminal::VtermTerminal(int columns, int rows) : columns_(columns), rows_(rows) {
  vt_ = vterm_new(rows, columns);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_reset(screen_, 1);
  state_ = vterm_obtain_state(vt_);
}

VtermTerminal::~VtermTerminal() {
  vterm_free(vt_);
}

void VtermTerminal::feed(const std::string& bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
}

std::vector<Look> VtermTerminal::looks() const {
  std::vector<Look> cells;
  cells.reserve(static_cast<size_t>(columns_ * rows_));
  for (int row = 0; row < rows_; ++row)
    for (int column = 0; column < columns_; ++column) {
      VTermScreenCell c;
      vterm_screen_get_cell(screen_, VTermPos{row, column}, &c);
      const bool defaultFg = VTERM_COLOR_IS_DEFAULT_FG(&c.fg);
      const bool defaultBg = VTERM_COLOR_IS_DEFAULT_BG(&c.bg);
      cells.push_back(Look{c.chars[0] == 0 ? ' ' : c.chars[0], defaultFg ? -1 : pcColorOf(c.fg),
                           defaultBg ? -1 : pcColorOf(c.bg)});
    }
  return cells;
}

TerminalStart VtermTerminal::state() const {
  TerminalStart s;
  VTermValue fg, bg;
  vterm_state_get_penattr(state_, VTERM_ATTR_FOREGROUND, &fg);
  vterm_state_get_penattr(state_, VTERM_ATTR_BACKGROUND, &bg);
  s.penForeground = VTERM_COLOR_IS_DEFAULT_FG(&fg.color) ? -1 : pcColorOf(fg.color);
  s.penBackground = VTERM_COLOR_IS_DEFAULT_BG(&bg.color) ? -1 : pcColorOf(bg.color);
  VTermPos at;
  vterm_state_get_cursorpos(state_, &at);
  // At the last column the cursor may be waiting to wrap, which libvterm
  // does not tell: taken as not known.
  if (at.col < columns_ - 1) {
    s.cursorRow = at.row + 1;
    s.cursorColumn = at.col + 1;
  }
  return s;
}

}  // namespace ta::bench
