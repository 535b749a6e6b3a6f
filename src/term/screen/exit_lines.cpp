#include "term/screen/exit_lines.h"

#include "sim/code_page_437.h"
#include "term/screen/utf8.h"

namespace ta::term {

void appendExitLines(const Cell* cells, int cursorRow, ColorMode mode, std::string& out) {
  for (int row = 1; row < cursorRow && row <= kScreenRows; ++row) {
    const Cell* line = cells + (row - 1) * kScreenColumns;
    int end = kScreenColumns;
    // A blank on black is the terminal's own background; a coloured blank
    // still shows.
    while (end > 0 && ta::sim::codePointOf(line[end - 1].character) == ' ' &&
           backgroundOf(line[end - 1].attribute) == 0)
      --end;
    int pen = -1;
    for (int i = 0; i < end; ++i) {
      if (line[i].attribute != pen) {
        pen = line[i].attribute;
        out += "\x1b[";
        appendForeground(out, foregroundOf(line[i].attribute), mode);
        out += ';';
        // Black stays the terminal's background, so the message does not
        // sit in a black box on a light terminal.
        if (backgroundOf(line[i].attribute) == 0)
          out += "49";
        else
          appendBackground(out, backgroundOf(line[i].attribute), mode);
        out += 'm';
      }
      appendCodePage437(out, line[i].character);
    }
    if (pen >= 0) out += "\x1b[0m";
    out += "\r\n";
  }
}

}  // namespace ta::term
