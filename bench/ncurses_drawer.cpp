// The peer: ncursesw drawing the same screens onto a file, as a C program
// built on curses would draw them on an xterm. One colour pair per
// foreground/background combination, the cells as wide characters, one
// doupdate per frame; ncurses itself decides what to send.
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <wchar.h>

#include <stdexcept>

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

#include "frame_drawers.h"
#include "sim/code_page_437.h"
#include "term/screen/colors.h"

namespace ta::bench {

namespace {

short pairOf(uint8_t attribute) {
  return static_cast<short>(1 + foregroundOf(attribute) * 8 + backgroundOf(attribute));
}

class NcursesDrawer final : public FrameDrawer {
 public:
  explicit NcursesDrawer(size_t* setupBytes) {
    // ncurses sends UTF-8 only under a UTF-8 locale; the size comes from
    // the environment since the output is not a terminal.
    if (setlocale(LC_ALL, "C.UTF-8") == nullptr) throw std::runtime_error("no C.UTF-8 locale");
    setenv("LINES", "25", 1);
    setenv("COLUMNS", "80", 1);
    out_ = tmpfile();
    in_ = fopen("/dev/null", "r");
    if (out_ == nullptr || in_ == nullptr) throw std::runtime_error("no temporary file");
    screen_ = newterm("xterm-256color", out_, in_);
    if (screen_ == nullptr) throw std::runtime_error("newterm failed for xterm-256color");
    set_term(screen_);
    start_color();
    curs_set(0);
    for (int fg = 0; fg < 16; ++fg)
      for (int bg = 0; bg < 8; ++bg)
        init_pair(pairOf(static_cast<uint8_t>(fg | bg << 4)),
                  static_cast<short>(term::ansiIndexOf(fg)),
                  static_cast<short>(term::ansiIndexOf(bg)));
    *setupBytes = written();
  }
  ~NcursesDrawer() override {
    endwin();
    delscreen(screen_);
    fclose(out_);
    fclose(in_);
  }

  size_t draw(const Screen& screen) override {
    const size_t before = written();
    for (int row = 0; row < kScreenRows; ++row)
      for (int column = 0; column < kScreenColumns; ++column) {
        const Cell c = screen.cells[row * kScreenColumns + column];
        const wchar_t glyph[2] = {static_cast<wchar_t>(ta::sim::codePointOf(c.character)), 0};
        cchar_t cell;
        setcchar(&cell, glyph, A_NORMAL, pairOf(c.attribute), nullptr);
        // The bottom right cell reports an error (the cursor cannot move
        // on without scrolling) but is placed all the same.
        mvwadd_wch(stdscr, row, column, &cell);
      }
    wnoutrefresh(stdscr);
    doupdate();
    return written() - before;
  }

 private:
  size_t written() {
    fflush(out_);
    struct stat st;
    fstat(fileno(out_), &st);
    return static_cast<size_t>(st.st_size);
  }

  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
  SCREEN* screen_ = nullptr;
};

}  // namespace

std::unique_ptr<FrameDrawer> makeNcursesDrawer(size_t* setupBytes) {
  return std::make_unique<NcursesDrawer>(setupBytes);
}

}  // namespace ta::bench
