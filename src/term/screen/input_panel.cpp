#include "term/screen/input_panel.h"

#include <algorithm>

#include "term/screen/escapes.h"
#include "term/screen/utf8.h"

namespace ta::term {

namespace {

constexpr int kMostRows = 512;
// A line's later rows start under its bytes.
constexpr int kIndent = 6;
constexpr int kMillisecondColumns = 5;

constexpr const char kLegend[] = "ms  bytes  as text  key  codes  outcome";
constexpr char kHelpWhat[] =
    "This panel is the way in: one line per event, newest last. The "
    "milliseconds since the event before, the bytes the terminal sent (in hex, "
    "then as text), the key the key reader made of them, the make and break "
    "codes that went into the PC's keyboard, and what the BIOS did with them.";
constexpr char kHelpOptions[] =
    "typeahead --log FILE keeps the same as JSON lines; typeahead --no-panel "
    "leaves the terminal to the PC's screen alone.";
constexpr char kHelpBack[] = "The lines come back with the next key.";
constexpr const char* kHelp[] = {kHelpWhat, kHelpOptions, kHelpBack};

// UTF-8 into code points; what is not UTF-8 shows as '?'.
void appendText(std::u32string& row, std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const uint8_t b = static_cast<uint8_t>(text[i]);
    const int length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
    if (length == 0 || i + length > text.size()) {
      row += U'?';
      ++i;
      continue;
    }
    char32_t c = length == 1 ? b : b & (0x7F >> length);
    for (int k = 1; k < length; ++k) c = (c << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
    row += c;
    i += static_cast<size_t>(length);
  }
}

// Cut to `width` cells, a cut shown by '~' in the last.
void cutTo(std::u32string& row, int width) {
  if (static_cast<int>(row.size()) <= width) return;
  row.resize(static_cast<size_t>(std::max(width, 1)));
  row.back() = U'~';
}

}  // namespace

InputPanel::InputPanel(size_t mostBytes) {
  // The milliseconds, the bytes in hex (" ..." where cut) and as text, the
  // key, the codes, the outcome.
  const size_t room[PanelLine::kFields] = {24, 3 * mostBytes + 8, 2 * mostBytes, 64, 64, 96};
  for (PanelLine& line : lines_)
    for (int i = 0; i < PanelLine::kFields; ++i) {
      line.field[i].assign(room[i], ' ');  // touched now, not by the first long line
      line.field[i].clear();
    }
}

PanelArea panelAreaFor(int columns, int rows, int pictureColumns, int pictureRows) {
  if (columns - pictureColumns >= kPanelColumnsBeside)
    return PanelArea{1, pictureColumns + 2, std::min(rows, kMostRows),
                     columns - pictureColumns - 1};
  if (rows - pictureRows >= kPanelRowsBelow)
    return PanelArea{pictureRows + 2, 1, std::min(rows - pictureRows - 1, kMostRows), columns};
  return PanelArea{};
}

void InputPanel::setHeader(std::string_view header) {
  if (header == header_) return;
  header_ = header;
  changed_ = true;
}

void InputPanel::add(const PanelLine& line) {
  PanelLine& slot = lines_[added_ % kLinesKept];
  for (int i = 0; i < PanelLine::kFields; ++i) slot.field[i].assign(line.field[i]);
  ++added_;
  help_ = false;
  changed_ = true;
}

void InputPanel::showHelp() {
  help_ = true;
  changed_ = true;
}

void InputPanel::addRow(std::u32string& row, int width) {
  if (wantedRows_ >= kMostRows) return;
  cutTo(row, width);
  row.resize(static_cast<size_t>(width), U' ');
  wanted_[wantedRows_++].swap(row);
  row.clear();
}

int InputPanel::lineRows(int index, int width, bool add) {
  const PanelLine& line = lines_[index % kLinesKept];
  std::u32string row;
  int rows = 1;
  const std::string& ms = line.field[0];
  row.append(static_cast<size_t>(std::max(0, kMillisecondColumns - static_cast<int>(ms.size()))),
             U' ');
  appendText(row, ms);
  std::u32string field;
  for (int i = 1; i < PanelLine::kFields; ++i) {
    field.clear();
    appendText(field, line.field[i]);
    if (field.empty()) {
      if (i == 2) continue;  // no text without bytes
      field.push_back(U'-');
    }
    cutTo(field, width - kIndent);
    if (static_cast<int>(row.size() + 2 + field.size()) > width) {
      if (add) addRow(row, width);
      row.assign(kIndent, U' ');
      ++rows;
    } else {
      row += U"  ";
    }
    row += field;
  }
  if (add) addRow(row, width);
  return rows;
}

void InputPanel::addWrapped(std::string_view text, int width, int rows) {
  std::u32string row;
  while (!text.empty() && wantedRows_ < rows) {
    size_t cut = text.size();
    if (static_cast<int>(cut) > width) {
      cut = text.rfind(' ', static_cast<size_t>(width));
      if (cut == std::string_view::npos || cut == 0) cut = static_cast<size_t>(width);
    }
    appendText(row, text.substr(0, cut));
    addRow(row, width);
    text.remove_prefix(std::min(text.size(), cut + (cut < text.size() && text[cut] == ' ')));
  }
}

void InputPanel::layOut(const PanelArea& area) {
  wantedRows_ = 0;
  const int width = area.columns;
  addWrapped(header_, width, area.rows);
  std::u32string row;
  appendText(row, kLegend);
  addRow(row, width);
  const int room = area.rows - wantedRows_;
  if (help_) {
    for (const char* paragraph : kHelp) addWrapped(paragraph, width, area.rows);
  } else if (room > 0) {
    first_ = std::max(first_, added_ - kLinesKept);
    int rows = 0;
    for (int64_t i = first_; i < added_; ++i) rows += lineRows(static_cast<int>(i), width, false);
    if (rows > room) {
      // Up by half the panel at once: the newest lines that fit in half
      // of it stay, at the top.
      int kept = 0;
      first_ = added_;
      while (first_ > added_ - kLinesKept && first_ > 0) {
        const int more = lineRows(static_cast<int>(first_ - 1), width, false);
        if (kept > 0 && kept + more > std::max(room / 2, 1)) break;
        kept += more;
        --first_;
      }
    }
    for (int64_t i = first_; i < added_ && wantedRows_ < area.rows; ++i)
      lineRows(static_cast<int>(i), width, true);
  }
  if (wantedRows_ > area.rows) wantedRows_ = area.rows;
  while (wantedRows_ < area.rows) addRow(row, width);
}

void InputPanel::draw(const PanelArea& area, bool cleared, std::string& out) {
  if (!area.exists()) return;
  if (!(area == drawnArea_)) cleared = true;
  if (cleared)
    for (int r = 0; r < area.rows; ++r) shown_[r].assign(static_cast<size_t>(area.columns), U' ');
  layOut(area);
  bool penSet = false;
  for (int r = 0; r < area.rows; ++r) {
    const std::u32string& want = wanted_[r];
    std::u32string& shown = shown_[r];
    int first = 0;
    while (first < area.columns && want[first] == shown[first]) ++first;
    if (first == area.columns) continue;
    int last = area.columns - 1;
    while (want[last] == shown[last]) --last;
    int lastText = area.columns - 1;
    while (lastText >= 0 && want[lastText] == U' ') --lastText;
    if (!penSet) {
      out += "\x1b[m";  // the terminal's own colours
      penSet = true;
    }
    appendPosition(out, area.top + r, area.left + first);
    // Blanks to the end of the row: the panel reaches the terminal's last
    // column, so ESC[K erases them.
    const int end = last > lastText ? lastText : last;
    for (int c = first; c <= end; ++c) appendUtf8(out, want[c]);
    if (last > lastText) out += "\x1b[K";
    shown = want;
  }
  drawnArea_ = area;
  changed_ = false;
}

}  // namespace ta::term
