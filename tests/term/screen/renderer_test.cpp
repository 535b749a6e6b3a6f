// What the renderer writes, byte by byte: frames are diffs, colours and
// cursor moves go out only when needed, and a frame is one synchronized
// update. (That the bytes draw the right picture is checked on libvterm.)
#include "term/screen/renderer.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <tuple>
#include <vector>

namespace ta::term {
namespace {

int count(const std::string& text, const char* pattern) {
  const std::regex re(pattern);
  return static_cast<int>(
      std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}
// ESC[row;colH in all its forms: ESC[H, ESC[rowH, ESC[;colH.
int cursorMoves(const std::string& frame) {
  return count(frame, "\x1b\\[[0-9;]*H");
}
// Colour changes, leaving out the reset that starts a full repaint.
int colorChanges(const std::string& frame) {
  return count(frame, "\x1b\\[[0-9][0-9;]*m") - count(frame, "\x1b\\[0m");
}

// A frame's bytes between the synchronized output marks; none for "".
std::string synchronized(const char* body) {
  return *body ? std::string("\x1b[?2026h") + body + "\x1b[?2026l" : std::string();
}

class RendererOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    for (Cell& c : cells_) c = Cell{'x', 0x1E};
    renderer_.setTerminalSize(80, 25);
    frame();  // the first, full frame
  }
  std::string frame() { return renderer_.render(cells_, border_); }
  Cell& at(int row, int column) { return cells_[(row - 1) * 80 + column - 1]; }

  Cell cells_[kScreenCells];
  uint8_t border_ = 0;
  ScreenRenderer renderer_{ColorMode::kAnsi16};
};

TEST_F(RendererOutput, FullFrameOfOneColorSetsTheColorOnceAndMovesOncePerRow) {
  renderer_.invalidate();
  const std::string full = frame();
  EXPECT_EQ(full.rfind("\x1b[?2026h", 0), 0u);
  EXPECT_EQ(full.substr(full.size() - 8), "\x1b[?2026l");
  EXPECT_NE(full.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(colorChanges(full), 1);
  EXPECT_NE(full.find("\x1b[93;44m"), std::string::npos) << "yellow on blue";
  EXPECT_EQ(cursorMoves(full), 25);
  EXPECT_EQ(count(full, "x"), kScreenCells);
}

TEST_F(RendererOutput, UnchangedScreenWritesNothing) {
  EXPECT_EQ(frame(), "");
  at(3, 3) = Cell{'x', 0x1E};  // written, but the same as before
  EXPECT_EQ(frame(), "");
}

TEST_F(RendererOutput, OnlyChangedCellsAreWritten) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> changed;
    const char* frame;  // between the synchronized output marks
  };
  const Case cases[] = {
      {"one cell", {{5, 10}}, "\x1b[5;10Ha"},
      {"neighbours share one move", {{5, 10}, {5, 11}, {5, 12}}, "\x1b[5;10Hbbb"},
      {"a cell between is sent again", {{5, 10}, {5, 12}}, "\x1b[5;10Hcbc"},
      {"a longer gap is a move along the row", {{5, 10}, {5, 20}}, "\x1b[5;10Hd\x1b[9Cd"},
      {"the next row needs a position, a 1 left out", {{6, 80}, {7, 1}}, "\x1b[6;80He\x1b[7He"},
      {"far apart", {{1, 1}, {25, 80}}, "\x1b[Hf\x1b[25;80Hf"},
      {"the first row", {{1, 7}}, "\x1b[;7Hg"},
  };
  char next = 'a';
  for (const Case& c : cases) {
    for (auto [row, column] : c.changed) at(row, column).character = static_cast<uint8_t>(next);
    EXPECT_EQ(frame(), synchronized(c.frame)) << c.what;
    ++next;
  }
}

// Across unchanged cells on the row the cursor is on: the cells sent again
// when the pen has their colours and that is shorter, else ESC[nC. Row 8
// of the first frame holds the cells to be crossed; the diff then changes
// column 2 and one further along.
TEST(RendererMotion, GapsOnARowAreCrossedTheCheapestWay) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, Cell>> between;  // column, cell in the first frame
    int second;                                 // the second changed column
    Cell changed;
    const char* frame;  // between the synchronized output marks
  };
  const Cell z{'z', 0x1E};
  const Cell blank{' ', 0x1E};
  const Cell line{0xC4, 0x1E};  // U+2500, three bytes
  const Case cases[] = {
      {"one cell sent again", {}, 4, z, "\x1b[8;2Hzxz"},
      {"four cells sent again", {}, 7, z, "\x1b[8;2Hzxxxxz"},
      {"five cells are a move", {}, 8, z, "\x1b[8;2Hz\x1b[5Cz"},
      {"a cell in other colours is moved over", {{4, {'x', 0x4E}}}, 5, z, "\x1b[8;2Hz\x1b[2Cz"},
      {"a blank goes again in any foreground",
       {{3, blank}, {4, blank}},
       5,
       {'z', 0x14},
       "\x1b[8;2H\x1b[31mz  z"},
      {"a blank on another background is moved over",
       {{3, {' ', 0x2E}}},
       4,
       z,
       "\x1b[8;2Hz\x1b[Cz"},
      {"a symbol that may be wide is moved over", {{3, {0x01, 0x1E}}}, 4, z, "\x1b[8;2Hz\x1b[Cz"},
      {"longer in UTF-8 than the move", {{3, line}, {4, line}}, 5, z, "\x1b[8;2Hz\x1b[2Cz"},
  };
  for (const Case& c : cases) {
    Cell cells[kScreenCells];
    for (Cell& cell : cells) cell = Cell{'x', 0x1E};
    for (auto [column, cell] : c.between) cells[7 * 80 + column - 1] = cell;
    ScreenRenderer renderer(ColorMode::kAnsi16);
    renderer.setTerminalSize(80, 25);
    renderer.render(cells, 0);
    cells[7 * 80 + 1] = c.changed;
    cells[7 * 80 + c.second - 1] = c.changed;
    EXPECT_EQ(renderer.render(cells, 0), synchronized(c.frame)) << c.what;
  }
}

TEST_F(RendererOutput, ColorGoesOutOnlyWhenItChanges) {
  at(2, 1) = Cell{'r', 0x04};
  at(2, 2) = Cell{'r', 0x04};
  at(2, 3) = Cell{'g', 0x02};
  at(2, 4) = Cell{'g', 0x42};  // same foreground, new background
  const std::string out = frame();
  EXPECT_EQ(colorChanges(out), 3);
  EXPECT_NE(out.find("\x1b[31;40mrr\x1b[32mg\x1b[41mg"), std::string::npos);
  // A colour change alone is a change of the cell.
  at(2, 1).attribute = 0x05;
  EXPECT_NE(frame().find("\x1b[35;40mr"), std::string::npos);
}

// A blank looks the same in any foreground: it is rewritten only for a new
// background, and always in the pen's foreground, so it never costs a
// foreground change. One cell in turn, frame by frame.
TEST_F(RendererOutput, BlanksAreRewrittenOnlyForANewBackground) {
  struct Case {
    const char* what;
    Cell cell;
    const char* frame;  // between the synchronized output marks
  };
  const Case cases[] = {
      {"a blank in another foreground is written in the pen's", {' ', 0x14}, "\x1b[7;5H "},
      {"only the foreground of a blank changes", {' ', 0x1E}, ""},
      {"a blank on a new background", {' ', 0x24}, "\x1b[7;5H\x1b[42m "},
      {"a letter where the blank was takes its own colours", {'k', 0x24}, "\x1b[7;5H\x1b[31mk"},
      {"a blank on the pen's background", {' ', 0x22}, "\x1b[7;5H "},
      {"a letter in the colours of the pen", {'m', 0x24}, "\x1b[7;5Hm"},
  };
  for (const Case& c : cases) {
    at(7, 5) = c.cell;
    EXPECT_EQ(frame(), synchronized(c.frame)) << c.what;
  }
}

TEST_F(RendererOutput, SymbolsSomeTerminalsDrawWideGetTheirOwnMove) {
  at(9, 1) = Cell{0x01, 0x1E};  // smiling face, U+263A
  at(9, 2) = Cell{'y', 0x1E};
  EXPECT_EQ(cursorMoves(frame()), 2);
}

TEST_F(RendererOutput, TooSmallShowsTheSizesThenRecovers) {
  renderer_.setTerminalSize(60, 20);
  EXPECT_EQ(renderer_.layout(), ScreenRenderer::Layout::kTooSmall);
  const std::string message = frame();
  EXPECT_NE(message.find("80x25"), std::string::npos);
  EXPECT_NE(message.find("60x20"), std::string::npos);
  EXPECT_EQ(count(message, "x{10}"), 0) << "no cells drawn";
  at(1, 1).character = 'q';
  EXPECT_EQ(frame(), "") << "nothing to draw while too small";

  renderer_.setTerminalSize(80, 25);
  const std::string back = frame();
  EXPECT_NE(back.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(count(back, "x"), kScreenCells - 1);
  EXPECT_EQ(count(back, "q"), 1);
}

TEST_F(RendererOutput, TinyTerminalStillGetsAMessageThatFits) {
  renderer_.setTerminalSize(10, 1);
  const std::string message = frame();
  EXPECT_NE(message.find("\x1b[H"), std::string::npos);
  EXPECT_EQ(count(message, "[a-z0-9 ]{11}"), 0) << "no line wider than the terminal";
}

TEST_F(RendererOutput, LayoutFollowsTheTerminalSize) {
  struct Case {
    int columns, rows;
    ScreenRenderer::Layout layout;
  };
  const Case cases[] = {
      {80, 25, ScreenRenderer::Layout::kPlain},    {81, 27, ScreenRenderer::Layout::kPlain},
      {82, 26, ScreenRenderer::Layout::kPlain},    {82, 27, ScreenRenderer::Layout::kFramed},
      {200, 60, ScreenRenderer::Layout::kFramed},  {79, 25, ScreenRenderer::Layout::kTooSmall},
      {80, 24, ScreenRenderer::Layout::kTooSmall}, {0, 0, ScreenRenderer::Layout::kTooSmall},
  };
  for (const Case& c : cases) {
    renderer_.setTerminalSize(c.columns, c.rows);
    EXPECT_EQ(renderer_.layout(), c.layout) << c.columns << "x" << c.rows;
  }
}

TEST_F(RendererOutput, BorderChangeRedrawsOnlyTheFrame) {
  renderer_.setTerminalSize(82, 27);
  frame();
  border_ = 2;
  const std::string out = frame();
  EXPECT_EQ(count(out, "x"), 0);
  EXPECT_EQ(count(out, "\x1b\\[K"), 2) << "the top and bottom rows erased whole";
  EXPECT_EQ(count(out, " "), 2 * 25) << "a blank at each end of the other rows";
  EXPECT_EQ(colorChanges(out), 1);
  EXPECT_NE(out.find("\x1b[42m"), std::string::npos) << "green";
}

// Blanks in one background go out as one ESC[nX where that costs fewer
// bytes than writing them, counting the move past the run that writing
// saves; a run to the terminal's last column as ESC[K. Both erase in the
// pen's background and leave the cursor at the start of the run. One frame
// after another, on the fixture's screen of yellow on blue.
TEST_F(RendererOutput, BlankRunsAreErasedWhereThatIsShorter) {
  struct Case {
    const char* what;
    std::vector<std::tuple<int, int, int, Cell>> changed;  // row, from, to column
    const char* frame;                                     // between the synchronized output marks
  };
  const Cell blue{' ', 0x1E};
  const Cell red{' ', 0x40};
  const Cell green{' ', 0x20};
  const Case cases[] = {
      {"five blanks on the pen's background", {{10, 5, 9, blue}}, "\x1b[10;5H\x1b[5X"},
      {"four blanks cost as much as ESC[4X: sent", {{11, 5, 8, blue}}, "\x1b[11;5H    "},
      {"a run on another background, then a letter after it",
       {{12, 5, 16, red}, {12, 17, 17, {'y', 0x4E}}},
       "\x1b[12;5H\x1b[41m\x1b[12X\x1b[12Cy"},
      {"a run", {{13, 5, 10, red}}, "\x1b[13;5H\x1b[6X"},
      {"blanks already shown join the run",
       {{13, 3, 4, red}, {13, 11, 12, red}},
       "\x1b[13;3H\x1b[10X"},
      {"blanks the move past would cost more than are sent",
       {{14, 1, 6, blue}, {14, 7, 12, green}},
       "\x1b[14H\x1b[44m      \x1b[42m\x1b[6X"},
      {"a run up to the last column", {{15, 75, 80, green}}, "\x1b[15;75H\x1b[K"},
      {"the cursor stayed at the start of that run", {{15, 80, 80, {'q', 0x2E}}}, "\x1b[5Cq"},
  };
  for (const Case& c : cases) {
    for (auto [row, from, to, cell] : c.changed)
      for (int column = from; column <= to; ++column) at(row, column) = cell;
    EXPECT_EQ(frame(), synchronized(c.frame)) << c.what;
  }
}

// ESC[K erases to the terminal's edge: used only where the row of the
// picture ends there, else ESC[nX.
TEST(RendererErase, ToTheEndOfTheRowOnlyAtTheTerminalsEdge) {
  for (int columns : {80, 81}) {
    Cell cells[kScreenCells];
    for (Cell& c : cells) c = Cell{'x', 0x1E};
    ScreenRenderer renderer(ColorMode::kAnsi16);
    renderer.setTerminalSize(columns, 25);
    renderer.render(cells, 0);
    for (int column = 71; column <= 80; ++column) cells[4 * 80 + column - 1] = Cell{' ', 0x1E};
    EXPECT_EQ(renderer.render(cells, 0),
              synchronized(columns == 80 ? "\x1b[5;71H\x1b[K" : "\x1b[5;71H\x1b[10X"))
        << columns << " columns";
  }
}

TEST(RendererTrueColor, UsesThePcPalette) {
  Cell cells[kScreenCells];
  for (Cell& c : cells) c = Cell{'b', 0x06};  // brown on black
  ScreenRenderer renderer(ColorMode::kTrueColor);
  renderer.setTerminalSize(80, 25);
  EXPECT_NE(renderer.render(cells, 0).find("\x1b[38;2;170;85;0;48;2;0;0;0m"), std::string::npos);
}

}  // namespace
}  // namespace ta::term
