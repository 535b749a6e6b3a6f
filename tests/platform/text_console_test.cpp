/*
 * Runs a TextConsole on a simulated PC and reads back where characters, colors and the cursor
 * ended up. The fixture starts the console before a test body runs, so a test moves the cursor,
 * prints, and compares the cells held by pc with the position the console reports. printText takes
 * a flag for ending the line and moves a text that does not fit, while printField prints from
 * where the cursor stands. The scrolling tests expect rows 1 to 24 to move and row 25 to stay.
 */
#include "platform/text_console.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "sim/simulated_pc.h"

namespace ta {
namespace {

class TextConsoleTest : public ::testing::Test {
 protected:
  TextConsoleTest() { console.start(); }

  // Returns all 80 characters, trailing blanks included, so callers compare a prefix.
  std::string row(int r) const {
    std::string s;
    for (int c = 1; c <= kScreenColumns; ++c) s += static_cast<char>(pc.cell(r, c).character);
    return s;
  }
  // Each row gets its own moveCursor and no line end, so filling row 24 scrolls nothing. A first
  // row that reads "row2" afterwards shows that exactly one scroll took place.
  void fill(int rows) {
    for (int r = 1; r <= rows; ++r) {
      std::string line = "row" + std::to_string(r);
      console.moveCursor(r, 1);
      console.printText(Text(line.c_str(), uint8_t(line.size())), false);
    }
  }

  sim::SimulatedPc pc;
  // Must stay below pc: members are constructed in order of declaration, and the console is built
  // on pc.
  TextConsole console{pc};
};

TEST_F(TextConsoleTest, StartHidesTheCursorAndClearsInWhiteOnBlack) {
  EXPECT_FALSE(pc.cursorVisible());
  EXPECT_EQ(pc.cell(25, 80).attribute, attributeOf(7, 0));
  EXPECT_EQ(console.row(), 1);
  EXPECT_EQ(console.column(), 1);
}

TEST_F(TextConsoleTest, ClearScreenUsesTheCurrentColors) {
  console.setColors(10, 1);
  console.clearScreen();
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(pc.cell(r, c).attribute, attributeOf(10, 1));
}

TEST_F(TextConsoleTest, PrintingAdvancesAndWrapsAtColumn80) {
  console.moveCursor(3, 79);
  console.printField("abc");
  EXPECT_EQ(pc.cell(3, 79).character, 'a');
  EXPECT_EQ(pc.cell(3, 80).character, 'b');
  EXPECT_EQ(pc.cell(4, 1).character, 'c');
  EXPECT_EQ(console.row(), 4);
  EXPECT_EQ(console.column(), 2);
}

struct ScrollCase {
  const char* name;
  int column;  // where printing starts on row 24
  int length;  // characters printed
  bool scrolls;
};

// GoogleTest finds this overload and prints a parameter by its name instead of as raw bytes.
void PrintTo(const ScrollCase& c, std::ostream* out) {
  *out << c.name;
}

class Row24 : public TextConsoleTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(Row24, ScrollsOnlyWhenColumn80IsWritten) {
  const ScrollCase& c = GetParam();
  fill(24);
  console.moveCursor(25, 1);
  console.printField("legend");
  // The last character lands in column + length - 1: 1 + 79 - 1 = 79 leaves the screen alone, 1 +
  // 80 - 1 = 80 scrolls it.
  console.moveCursor(24, c.column);
  const std::string text(c.length, 'x');
  console.printField(Text(text.c_str(), uint8_t(text.size())));
  EXPECT_EQ(row(1).substr(0, 4), c.scrolls ? "row2" : "row1");
  EXPECT_EQ(row(25).substr(0, 6), "legend");
  if (c.scrolls) {
    EXPECT_EQ(console.row(), 24);
    EXPECT_EQ(console.column(), 1);
    EXPECT_EQ(row(24), std::string(80, ' '));  // comes up blank
  }
}

INSTANTIATE_TEST_SUITE_P(TextConsole, Row24,
                         ::testing::Values(ScrollCase{"SeventyNineFromColumn1", 1, 79, false},
                                           ScrollCase{"EightyFromColumn1", 1, 80, true},
                                           ScrollCase{"OneIntoColumn80", 80, 1, true},
                                           ScrollCase{"OneIntoColumn79", 79, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextConsoleTest, TwentyThreeLineEndsFromTheTopNeverScroll) {
  console.moveCursor(25, 1);
  console.printField("legend");
  console.clearScreen();
  for (int i = 1; i <= 23; ++i) {
    const std::string line = "line" + std::to_string(i);
    console.printText(Text(line.c_str(), uint8_t(line.size())), true);
  }
  EXPECT_EQ(row(1).substr(0, 5), "line1");
  EXPECT_EQ(row(23).substr(0, 6), "line23");
  EXPECT_EQ(console.row(), 24);
  EXPECT_EQ(console.column(), 1);
}

TEST_F(TextConsoleTest, LineEndOnRow25ScrollsRows1To24AndKeepsRow25) {
  fill(24);
  console.moveCursor(25, 1);
  console.printText("legend", true);
  EXPECT_EQ(row(1).substr(0, 4), "row2");
  EXPECT_EQ(row(25).substr(0, 6), "legend");
  EXPECT_EQ(console.row(), 24);
}

TEST_F(TextConsoleTest, FitRuleMovesALongTextToTheNextLine) {
  // Columns 75 to 80 leave 6 places, too few for 8 characters, so the whole text moves and column
  // 75 stays blank.
  console.moveCursor(2, 75);
  console.printText("too long", false);  // 8 > 81 - 75
  EXPECT_EQ(pc.cell(2, 75).character, ' ');
  EXPECT_EQ(pc.cell(3, 1).character, 't');
  console.moveCursor(5, 73);
  console.printText("fits in8", false);  // 8 = 81 - 73
  EXPECT_EQ(pc.cell(5, 73).character, 'f');
  console.moveCursor(7, 75);
  console.printField("field is");  // templates have their own width
  EXPECT_EQ(pc.cell(7, 75).character, 'f');
}

TEST_F(TextConsoleTest, MoveCursorCanKeepTheRow) {
  console.moveCursor(9, 5);
  console.moveCursorToColumn(40);
  EXPECT_EQ(console.row(), 9);
  EXPECT_EQ(console.column(), 40);
}

TEST_F(TextConsoleTest, ColorsAndBorder) {
  console.setColors(14, 2, 1);
  console.printField("y");
  EXPECT_EQ(pc.cell(1, 1).attribute, attributeOf(14, 2));
  EXPECT_EQ(pc.borderColor(), 1);
  console.setColors(3, 0);  // border kept
  EXPECT_EQ(pc.borderColor(), 1);
}

TEST_F(TextConsoleTest, FinishEndsTheLineAndShowsTheCursorThere) {
  console.printText("Bye", true);
  // "Bye" ends row 1, this empty text ends row 2, and finish() ends row 3, which leaves the cursor
  // on row 4.
  console.printText(Text(), true);
  console.finish();
  EXPECT_TRUE(pc.cursorVisible());
  EXPECT_EQ(pc.cursorRow(), 4);
  EXPECT_EQ(pc.cursorColumn(), 1);
}

}  // namespace
}  // namespace ta
