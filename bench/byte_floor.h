// The fewest bytes that bring a terminal from one screen to the next with
// the escapes the renderer may use, found by searching all the ways they
// can do it, for the output benchmark to hold the renderer against.
//
// What a frame may send (ANSI colours, as the benchmark's terminal has
// them): the glyphs themselves in UTF-8; SGR setting the foreground, the
// background or both; ESC[row;colH (ESC[H, ESC[rowH and ESC[;colH where a
// 1 can go); ESC[nC; ESC[nX, ESC[K and ESC[J or ESC[2J, which erase in
// the pen's background (bce). Synchronized output around it, as the
// renderer sends it, when it sends anything.
//
// The search works row by row from the top and along each row from the
// left, the way any of these escapes lets a frame go without coming back:
// for every cell it weighs leaving it, writing it, or erasing from it (a
// run up to where a run of wanted blanks ends, or to the end of the row),
// every pen the row and the next one can use, every hop (cells sent again,
// ESC[nC, a new position) and, at the start of any row, erasing from there
// to the end of the screen. The cursor is not known after a glyph some
// terminals draw twice as wide, nor past the last column, as the renderer
// assumes.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace ta::bench {

// A cell as the terminal shows it, colours as PC colour numbers; -1 for a
// colour that is none of them (the terminal's default), glyph 0 for a cell
// whose look is not known.
struct Look {
  uint32_t glyph = 0;
  int foreground = -1;
  int background = -1;
};

// The terminal's pen and cursor when the frame starts; 0 for a cursor
// whose place is not known (or that waits to wrap past the last column).
struct TerminalStart {
  int penForeground = -1;
  int penBackground = -1;
  int cursorRow = 0;
  int cursorColumn = 0;
};

struct Floor {
  size_t bytes = 0;
  std::string frame;  // a frame that costs that many bytes
};

// before and after hold rows x columns cells, row by row; the screen fills
// the terminal.
Floor fewestBytes(const std::vector<Look>& before, const std::vector<Look>& after, int columns,
                  int rows, const TerminalStart& start);

}  // namespace ta::bench
