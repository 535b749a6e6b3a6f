// The input panel: the way in, beside the PC's screen or below it where the
// terminal has room, in the terminal's own colours. Its first row names the
// terminal and the key reporting on, the second what each line holds; then
// one line per event, newest last, each wrapped at its fields where the
// panel is narrower than it. When the newest no longer fits, the lines
// move up by half the panel at once, so that most events cost only their
// own rows. F4 shows the panel's own help in place of the lines until the
// next event.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>

namespace ta::term {

// One event's line: the milliseconds since the one before, the bytes in
// hex and as text, the key, the keyboard's codes, the outcome.
struct PanelLine {
  static constexpr int kFields = 6;
  std::string field[kFields];
};

// Where the panel goes on the terminal, 1-based; no rows for none.
struct PanelArea {
  int top = 0;
  int left = 0;
  int rows = 0;
  int columns = 0;
  bool exists() const { return rows > 0; }
  friend bool operator==(const PanelArea&, const PanelArea&) = default;
};

// At least this much room beside the picture (or below it) for a panel.
constexpr int kPanelColumnsBeside = 40;
constexpr int kPanelRowsBelow = 6;
// The panel for a terminal of `columns` x `rows` around a picture of
// pictureColumns x pictureRows at its top left: beside it, one column
// apart, where 40 columns are free; else below it, a row apart, where 6
// rows are; else none.
PanelArea panelAreaFor(int columns, int rows, int pictureColumns, int pictureRows);

class InputPanel {
 public:
  static constexpr int kLinesKept = 256;

  // The kept lines made once, with room for an event of `mostBytes` (where
  // the key reader cuts them), so that no line added later allocates and
  // the memory a long run ends with is the memory it started with.
  explicit InputPanel(size_t mostBytes);

  void setHeader(std::string_view header);
  void add(const PanelLine& line);
  // The panel's help in place of the lines, until the next line.
  void showHelp();

  // Whether the panel changed since it was last drawn.
  bool changed() const { return changed_; }
  // Appends what brings `area` up to date. `cleared`: the terminal shows
  // the area blank in its own colours (after an erase of the screen), or
  // the area is new. The pen is left in the terminal's own colours, the
  // cursor somewhere in the area.
  void draw(const PanelArea& area, bool cleared, std::string& out);

 private:
  // The panel's rows as they should look, in `wanted_`.
  void layOut(const PanelArea& area);
  // The rows of line `index` at this width, added to `wanted_` when `add`.
  int lineRows(int index, int width, bool add);
  void addRow(std::u32string& row, int width);
  // Word by word on as many rows as it takes, up to row `rows`.
  void addWrapped(std::string_view text, int width, int rows);

  std::string header_ = "asking the terminal what it is";
  PanelLine lines_[kLinesKept];
  int64_t added_ = 0;  // lines ever added; the newest is added_ - 1
  int64_t first_ = 0;  // the line shown first
  bool help_ = false;
  bool changed_ = true;
  PanelArea drawnArea_;
  std::u32string shown_[512];  // what each of the area's rows shows
  std::u32string wanted_[512];
  int wantedRows_ = 0;
};

}  // namespace ta::term
