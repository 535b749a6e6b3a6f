// What the renderer writes, byte by byte: frames are diffs, colours and
// cursor moves go out only when needed, and a frame is one synchronized
// update. (That the bytes draw the right picture is checked on libvterm.)
#include "term/screen_renderer.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace ta::term {
namespace {

int count(const std::string& text, const char* pattern) {
  const std::regex re(pattern);
  return static_cast<int>(
      std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}
int cursorMoves(const std::string& frame) {
  return count(frame, "\x1b\\[[0-9]+;[0-9]+H");
}
// Colour changes, leaving out the reset that starts a full repaint.
int colourChanges(const std::string& frame) {
  return count(frame, "\x1b\\[[0-9][0-9;]*m") - count(frame, "\x1b\\[0m");
}

class RendererOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    for (Cell& c : cells_) c = Cell{'x', 0x1E};
    renderer_.setTerminalSize(80, 25);
    frame();  // the first, full frame
  }
  std::string frame() {
    std::string out;
    renderer_.render(cells_, border_, out);
    return out;
  }
  Cell& at(int row, int column) { return cells_[(row - 1) * 80 + column - 1]; }

  Cell cells_[kScreenCells];
  uint8_t border_ = 0;
  ScreenRenderer renderer_{ColourMode::kAnsi16};
};

TEST_F(RendererOutput, FullFrameOfOneColourSetsTheColourOnceAndMovesOncePerRow) {
  renderer_.invalidate();
  const std::string full = frame();
  EXPECT_EQ(full.rfind("\x1b[?2026h", 0), 0u);
  EXPECT_EQ(full.substr(full.size() - 8), "\x1b[?2026l");
  EXPECT_NE(full.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(colourChanges(full), 1);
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
    int moves;
  };
  const Case cases[] = {
      {"one cell", {{5, 10}}, 1},
      {"neighbours share one move", {{5, 10}, {5, 11}, {5, 12}}, 1},
      {"a gap needs a move", {{5, 10}, {5, 12}}, 2},
      {"the next row needs a move", {{5, 80}, {6, 1}}, 2},
      {"far apart", {{1, 1}, {25, 80}}, 2},
  };
  char next = 'a';
  for (const Case& c : cases) {
    for (auto [row, column] : c.changed) at(row, column).character = static_cast<uint8_t>(next);
    const std::string out = frame();
    EXPECT_EQ(count(out, std::string(1, next).c_str()), static_cast<int>(c.changed.size()))
        << c.what;
    EXPECT_EQ(cursorMoves(out), c.moves) << c.what;
    EXPECT_EQ(colourChanges(out), 0) << c.what << ": the colour stayed the same";
    ++next;
  }
}

TEST_F(RendererOutput, ColourGoesOutOnlyWhenItChanges) {
  at(2, 1) = Cell{'r', 0x04};
  at(2, 2) = Cell{'r', 0x04};
  at(2, 3) = Cell{'g', 0x02};
  at(2, 4) = Cell{'g', 0x42};  // same foreground, new background
  const std::string out = frame();
  EXPECT_EQ(colourChanges(out), 3);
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
    const std::string out = frame();
    const std::string want = *c.frame ? std::string("\x1b[?2026h") + c.frame + "\x1b[?2026l" : "";
    EXPECT_EQ(out, want) << c.what;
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
  EXPECT_NE(message.find("\x1b[1;1H"), std::string::npos);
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
  border_ = 1;
  const std::string out = frame();
  EXPECT_EQ(count(out, "x"), 0);
  EXPECT_EQ(count(out, " "), 2 * 82 + 2 * 25);
  EXPECT_NE(out.find("\x1b[44m"), std::string::npos) << "blue";
}

TEST(RendererTrueColour, UsesThePcPalette) {
  Cell cells[kScreenCells];
  for (Cell& c : cells) c = Cell{'b', 0x06};  // brown on black
  ScreenRenderer renderer(ColourMode::kTrueColour);
  renderer.setTerminalSize(80, 25);
  std::string out;
  renderer.render(cells, 0, out);
  EXPECT_NE(out.find("\x1b[38;2;170;85;0;48;2;0;0;0m"), std::string::npos);
}

}  // namespace
}  // namespace ta::term
