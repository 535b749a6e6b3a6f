// What a program that redraws everything every time sends: the cursor to the
// start of each row, then all 80 cells, with a colour change only where the
// colour changes. No memory of what the terminal shows.
#include <string>

#include "frame_drawers.h"
#include "term/screen/colors.h"
#include "term/screen/utf8.h"

namespace ta::bench {

namespace {

class FullRepaintDrawer final : public FrameDrawer {
 public:
  size_t draw(const Screen& screen) override {
    std::string out;
    int pen = -1;
    for (int row = 1; row <= kScreenRows; ++row) {
      out += "\x1b[" + std::to_string(row) + ";1H";
      for (int column = 1; column <= kScreenColumns; ++column) {
        const Cell c = screen.cells[(row - 1) * kScreenColumns + column - 1];
        if (c.attribute != pen) {
          out += "\x1b[";
          term::appendForeground(out, foregroundOf(c.attribute), term::ColorMode::kAnsi16);
          out += ';';
          term::appendBackground(out, backgroundOf(c.attribute), term::ColorMode::kAnsi16);
          out += 'm';
          pen = c.attribute;
        }
        term::appendCodePage437(out, c.character);
      }
    }
    return out.size();
  }
};

}  // namespace

std::unique_ptr<FrameDrawer> makeFullRepaintDrawer() {
  return std::make_unique<FullRepaintDrawer>();
}

}  // namespace ta::bench
