// The input panel and the log on the real binary in a pseudo-terminal
// played by libvterm: the whole terminal after the usual keys at 80x25 (no
// panel), 130x30 (beside) and 80x40 (below) against golden screens; at
// 80x25 and 82x27 the very frames of a run without the panel; a storm of
// resizes across the room the panel needs; and the log, to a file, to a
// full disk, to a directory and where it may not be written.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "pty_terminal.h"
#include "support/golden_screen.h"

namespace ta::term {
namespace {

using test::PtyTerminal;
using json = nlohmann::json;

PtyTerminal::Options xterm(int columns, int rows) {
  PtyTerminal::Options o;
  o.columns = columns;
  o.rows = rows;
  o.version = "XTerm(379)";
  return o;
}

// Where the PC's picture ends and the panel goes at a size: framed from
// 82x27 on; the panel beside where 40 columns are left, else below where
// 6 rows are. Columns and rows of 0: no panel.
struct Layout {
  int pictureColumns, pictureRows;
  int panelRow, panelColumn;
};
Layout layoutAt(int columns, int rows) {
  const bool framed = columns >= 82 && rows >= 27;
  Layout l{framed ? 82 : 80, framed ? 27 : 25, 0, 0};
  if (columns - l.pictureColumns >= 40) {
    l.panelRow = 1;
    l.panelColumn = l.pictureColumns + 2;
  } else if (rows - l.pictureRows >= 6) {
    l.panelRow = l.pictureRows + 2;
    l.panelColumn = 1;
  }
  return l;
}

constexpr char kLegend[] = "ms  bytes  as text  key  codes  outcome";

// The row's text from a column on (1-based), as UTF-8.
std::string from(const std::string& row, int column) {
  size_t at = 0;
  for (int c = 1; c < column && at < row.size(); ++c) {
    ++at;
    while (at < row.size() && (static_cast<uint8_t>(row[at]) & 0xC0) == 0x80) ++at;
  }
  return row.substr(at);
}

// The whole terminal, each row framed by '|'; the milliseconds of each
// event, which the clock decides, as "#".
std::string terminalText(const PtyTerminal& term, int columns, int rows) {
  const Layout l = layoutAt(columns, rows);
  const std::regex milliseconds("^( *)[0-9]+(  )");
  std::string text;
  for (int r = 1; r <= rows; ++r) {
    std::string row = term.row(r);
    if (l.panelRow != 0 && r >= l.panelRow) {
      const std::string panel = from(row, l.panelColumn);
      row =
          row.substr(0, row.size() - panel.size()) +
          std::regex_replace(panel, milliseconds, "$1#$2", std::regex_constants::format_first_only);
    }
    char label[16];
    snprintf(label, sizeof label, "%02d|", r);
    text += label + row + "|\n";
  }
  return text;
}

void typeAndWait(PtyTerminal& term, const std::string& bytes, int count) {
  term.type(bytes);
  char text[64];
  snprintf(text, sizeof text, "Buffer contains %2d characters", count);
  ASSERT_TRUE(term.waitForText(text)) << term.screenText();
}

size_t bells(const std::string& out) {
  return static_cast<size_t>(std::count(out.begin(), out.end(), '\a'));
}

// A letter, a grey key, a function key, Alt with pad 6 and pad 5 (the
// application keypad's) ended by x, keys up to a full buffer, and one it
// refuses.
void typeTheUsualKeys(PtyTerminal& term) {
  typeAndWait(term, "T", 1);
  typeAndWait(term, "y", 2);
  typeAndWait(term, "\x1b[A", 3);
  typeAndWait(term, "\x1b[15~", 4);
  typeAndWait(term, "\x1bO3v\x1bO3ux", 6);
  typeAndWait(term, "abcdefghi", 15);
  const size_t before = bells(term.output());
  term.type("j");
  ASSERT_TRUE(term.waitFor([&] { return bells(term.output()) > before; })) << term.screenText();
}

struct Size {
  const char* name;
  int columns, rows;
};

class PanelGolden : public ::testing::TestWithParam<Size> {};

TEST_P(PanelGolden, AfterTheUsualKeys) {
  const Size size = GetParam();
  PtyTerminal term(xterm(size.columns, size.rows));
  ASSERT_TRUE(term.start(TA_TYPEAHEAD_BINARY));
  ASSERT_TRUE(term.waitForReady()) << term.screenText();
  typeTheUsualKeys(term);
  const Layout l = layoutAt(size.columns, size.rows);
  if (l.panelRow != 0) {
    // The refused key's line is the last to come.
    ASSERT_TRUE(term.waitForText("refused: buffer full")) << term.screenText();
  }
  EXPECT_TRUE(test::matchesGoldenText(terminalText(term, size.columns, size.rows),
                                      std::string("panel_") + size.name));
  if (l.panelRow == 0) return;
  // F4: the help screen, and the panel says what it is.
  term.type("\x1bOS");
  ASSERT_TRUE(term.waitForText("This panel is the way in")) << term.screenText();
  EXPECT_TRUE(test::matchesGoldenText(terminalText(term, size.columns, size.rows),
                                      std::string("panel_") + size.name + "_help"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, PanelGolden,
                         ::testing::Values(Size{"80x25", 80, 25}, Size{"130x30", 130, 30},
                                           Size{"80x40", 80, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

// The frames a run writes, each between the synchronized output's begin
// and end.
std::vector<std::string> framesOf(const std::string& out) {
  std::vector<std::string> frames;
  const std::string begin = "\x1b[?2026h", end = "\x1b[?2026l";
  for (size_t at = out.find(begin); at != std::string::npos; at = out.find(begin, at + 1)) {
    const size_t stop = out.find(end, at);
    if (stop == std::string::npos) break;
    frames.push_back(out.substr(at, stop - at));
  }
  return frames;
}

// Where there is no room for it, the panel changes nothing: the same keys
// make the very same frames with it and without it.
TEST(PanelWithoutRoom, ChangesNoFrameByteForByte) {
  for (const Size size : {Size{"80x25", 80, 25}, Size{"82x27", 82, 27}}) {
    SCOPED_TRACE(size.name);
    std::vector<std::vector<std::string>> runs;
    for (const bool panel : {true, false}) {
      PtyTerminal term(xterm(size.columns, size.rows));
      std::vector<std::string> argv{TA_TYPEAHEAD_BINARY};
      if (!panel) argv.push_back("--no-panel");
      ASSERT_TRUE(term.start(argv));
      ASSERT_TRUE(term.waitForReady()) << term.screenText();
      typeTheUsualKeys(term);
      typeAndWait(term, "\x1bOP", 0);  // F1
      term.type("\x1bOR");             // F3
      ASSERT_NE(term.waitForExit(), -1) << term.screenText();
      runs.push_back(framesOf(term.output()));
    }
    EXPECT_GT(runs[0].size(), 8u);
    EXPECT_EQ(runs[0], runs[1]);
  }
}

// --no-panel: the PC's screen alone, whatever the room.
TEST(PanelWithoutRoom, NoPanelKeepsThePcScreenAloneAtAnySize) {
  PtyTerminal term(xterm(130, 40));
  ASSERT_TRUE(term.start(std::vector<std::string>{TA_TYPEAHEAD_BINARY, "--no-panel"}));
  ASSERT_TRUE(term.waitForReady()) << term.screenText();
  typeAndWait(term, "ab", 2);
  for (int r = 1; r <= 40; ++r) {
    const std::string outside = r <= 27 ? from(term.row(r), 83) : term.row(r);
    EXPECT_EQ(outside, "") << "row " << r << ": " << term.row(r);
  }
}

// The panel shows where there is room and nowhere else, at once after
// each resize, and never leaves a trace where it was.
TEST(PanelOnResizes, ShowsAndHidesAtOnce) {
  PtyTerminal term(xterm(130, 30));
  ASSERT_TRUE(term.start(TA_TYPEAHEAD_BINARY));
  ASSERT_TRUE(term.waitForReady()) << term.screenText();
  typeAndWait(term, "ab", 2);
  // Exactly where the layout says: the PC's first row, the panel's legend
  // or nothing at all outside the picture.
  const auto shows = [&](int columns, int rows) {
    const Layout l = layoutAt(columns, rows);
    const int offset = l.pictureColumns == 82 ? 1 : 0;
    if (from(term.row(1 + offset), 1 + offset).rfind("Buffer head is at", 0) != 0) return false;
    for (int r = 1; r <= rows; ++r) {
      const std::string row = term.row(r);
      const bool inPanelRows = l.panelRow != 0 && r >= l.panelRow;
      // The legend under the header's one or two rows.
      if (l.panelRow != 0 && r == l.panelRow + 1 && from(row, l.panelColumn) != kLegend &&
          from(term.row(r + 1), l.panelColumn) != kLegend)
        return false;
      // Outside the picture and the panel, nothing.
      if (!inPanelRows && r > l.pictureRows && !row.empty()) return false;
      if (!(inPanelRows && l.panelColumn != 1) && r <= l.pictureRows &&
          !from(row, l.pictureColumns + 1).empty())
        return false;
    }
    return true;
  };
  const Size sizes[] = {{"", 121, 30}, {"", 122, 30}, {"", 80, 25},  {"", 80, 31},
                        {"", 80, 30},  {"", 82, 33},  {"", 200, 60}, {"", 79, 24},
                        {"", 82, 32},  {"", 123, 27}, {"", 130, 30}};
  for (const Size& s : sizes) {
    SCOPED_TRACE(std::to_string(s.columns) + "x" + std::to_string(s.rows));
    term.resize(s.columns, s.rows);
    if (s.columns < 80 || s.rows < 25) {
      ASSERT_TRUE(term.waitForText("typeahead needs a terminal of at least 80x25"));
      continue;
    }
    ASSERT_TRUE(term.waitFor([&] { return shows(s.columns, s.rows); })) << term.screenText();
  }
  // A storm: one size after the other with no wait, keys among them; the
  // last size counts.
  for (int i = 0; i < 40; ++i) {
    const Size& s = sizes[i % (sizeof sizes / sizeof *sizes)];
    term.resize(s.columns + i % 3, s.rows + i % 2);
    if (i % 10 == 0) term.type("c");
  }
  term.resize(125, 28);
  ASSERT_TRUE(term.waitFor([&] { return shows(125, 28); })) << term.screenText();
  typeAndWait(term, "d", 7);
  EXPECT_TRUE(shows(125, 28)) << term.screenText();
}

std::filesystem::path scratchDirectory() {
  std::string name = (std::filesystem::temp_directory_path() / "typeahead-log-XXXXXX").string();
  return mkdtemp(name.data());
}

std::vector<json> logLines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<json> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
  return lines;
}

// The log: the terminal and its reporting first, then an object a line for
// each event with the bytes as they were sent.
TEST(Log, HoldsEveryEventWithTheTerminalFirst) {
  const std::filesystem::path dir = scratchDirectory();
  const std::filesystem::path log = dir / "keys.json";
  PtyTerminal term(xterm(80, 25));
  ASSERT_TRUE(term.start({TA_TYPEAHEAD_BINARY, "--log", log.string()}));
  ASSERT_TRUE(term.waitForReady()) << term.screenText();
  typeAndWait(term, "a", 1);
  typeAndWait(term, "\x1b[A", 2);
  term.type("\x1bOR");
  ASSERT_EQ(term.waitForExit(), 0) << term.screenText();
  const std::vector<json> lines = logLines(log);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0],
            json::parse(R"j({"terminal":"XTerm(379)",)j"
                        R"j("reporting":"modifyOtherKeys 2, metaSendsEscape, keypad"})j"));
  std::vector<json> keys;
  for (size_t i = 1; i < lines.size(); ++i) {
    EXPECT_TRUE(lines[i]["t_ms"].is_number());
    EXPECT_GE(lines[i]["t_ms"], i > 1 ? lines[i - 1]["t_ms"].get<int>() : 0);
    if (lines[i]["event"] != "answer") keys.push_back(lines[i]);
  }
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0]["bytes"], "61");
  EXPECT_EQ(keys[0]["stored"], "61 1E");
  EXPECT_EQ(keys[0]["slot"], 1054);
  EXPECT_EQ(keys[1]["bytes"], "1b 5b 41");
  EXPECT_EQ(keys[1]["outcome"], "stored E0 48 at 1056");
  EXPECT_EQ(keys[2]["bytes"], "1b 4f 52");
  EXPECT_EQ(keys[2]["outcome"], "command F3");
  std::filesystem::remove_all(dir);
}

// A disk that fills: the run goes on as ever, and one line at the end says
// how many lines the log lost.
TEST(Log, ToAFullDiskSaysSoOnceAtTheEnd) {
  PtyTerminal term(xterm(80, 25));
  ASSERT_TRUE(term.start({TA_TYPEAHEAD_BINARY, "--log", "/dev/full"}));
  ASSERT_TRUE(term.waitForReady()) << term.screenText();
  typeAndWait(term, "ab", 2);
  term.type("\x1bOR");
  const int status = term.waitForExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string& out = term.output();
  const std::regex line(
      "typeahead: the log /dev/full lost its last [0-9]+ lines: No space left "
      "on device\r\n");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, line)) << out;
  EXPECT_EQ(out.find("typeahead: the log", static_cast<size_t>(m.position(0)) + 1),
            std::string::npos)
      << "said once";
  // After the program has given the terminal back.
  EXPECT_GT(static_cast<size_t>(m.position(0)), out.rfind("\x1b[?1049l"));
}

// A log that cannot be written: said with the path, status 2, and the
// terminal never touched.
TEST(Log, ThatCannotBeWrittenEndsBeforeTheTerminalIsTouched) {
  const std::filesystem::path dir = scratchDirectory();
  const std::filesystem::path closed = dir / "closed";
  std::filesystem::create_directory(closed);
  chmod(closed.c_str(), 0500);
  struct Case {
    const char* what;
    std::vector<std::string> argv;
    std::string said;
  };
  // Root may write anywhere its own: the path is tried as nobody then.
  std::vector<std::string> asUser;
  if (geteuid() == 0) {
    chmod(dir.c_str(), 0700);
    asUser = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
  }
  std::vector<std::string> denied = asUser;
  for (const std::string& a :
       {std::string(TA_TYPEAHEAD_BINARY), std::string("--log"), (closed / "keys.json").string()})
    denied.push_back(a);
  const Case cases[] = {
      {"a directory",
       {TA_TYPEAHEAD_BINARY, "--log", dir.string()},
       "typeahead: cannot write the log " + dir.string() + ": Is a directory\r\n"},
      {"a path without permission", denied,
       "typeahead: cannot write the log " + (closed / "keys.json").string() +
           ": Permission denied\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PtyTerminal term(xterm(80, 25));
    ASSERT_TRUE(term.start(c.argv));
    const int status = term.waitForExit();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(term.output(), c.said);
  }
  chmod(closed.c_str(), 0700);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ta::term
