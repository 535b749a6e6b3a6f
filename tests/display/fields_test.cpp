// The field templates print at exactly their width, and the centring rule.
#include "display/fields.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "support/pc_harness.h"

namespace ta::test {
namespace {

// Table-driven checks of the numeric field, string field, hex formatter and centring function.
// Each field case goes through printAt, which prints on a fresh simulated PC and reads back the
// text, the neighbouring cells, the cursor and the colours. The tests then compare that snapshot
// with the expected row of the table. The hex and centring cases need no screen and compare return
// values directly.
constexpr int kRow = 10, kColumn = 20;

// What a field printed at row 10, column 20 put on the screen, plus one cell
// either side to show it stayed inside its width.
struct Printed {
  std::string before, field, after;
  int cursorColumn;
  bool allInColor;
};

// The position and colours are set before print runs, so the callback must only print the field.
// With width 4 the field is read from columns 20 to 23, and the neighbours from 19 and 24.
Printed printAt(int width, const std::function<void()>& print) {
  SimulatedPc pc;
  runPieces(pc, [&] {
    moveCursor(kRow, kColumn);
    setColors(14, 0);
    print();
  });
  Printed p;
  p.before = screenText(pc, kRow, kColumn - 1, kColumn - 1);
  p.field = screenText(pc, kRow, kColumn, kColumn + width - 1);
  p.after = screenText(pc, kRow, kColumn + width, kColumn + width);
  p.cursorColumn = pc.console().column();
  p.allInColor = true;
  for (int c = kColumn; c < kColumn + width; ++c)
    if (pc.cell(kRow, c).attribute != attributeOf(14, 0)) p.allInColor = false;
  // The cell after the field must still be 7 on 0. A surplus blank would look right as text, and
  // only its colour would give it away.
  if (pc.cell(kRow, kColumn + width).attribute != attributeOf(7, 0)) p.allInColor = false;
  return p;
}

struct NumericCase {
  int width;
  int16_t value;
  const char* shown;
};

TEST(NumericField, RightAlignedInExactlyItsWidth) {
  const NumericCase cases[] = {
      {4, 1054, "1054"},
      {4, 1084, "1084"},
      {3, 0, "  0"},
      {3, 65, " 65"},
      {3, 255, "255"},
      {2, 0, " 0"},
      {2, 1, " 1"},
      {2, 9, " 9"},
      {2, 15, "15"},
      {2, 16, "16"},
      // Too wide for the field (only garbage pointers give these): the
      // rightmost characters, never a wider field.
      {2, 123, "23"},
      {4, -5, "  -5"},
      {2, -111, "11"},
      {4, 32767, "2767"},
      // The sign takes a column of its own and is the first to go.
      {2, -5, "-5"},
      {1, -5, "5"},
      {3, -99, "-99"},
      {6, -32768, "-32768"},
      {5, -32768, "32768"},
  };
  for (const NumericCase& c : cases) {
    const Printed p = printAt(c.width, [&] { numericField(c.width, c.value); });
    EXPECT_EQ(p.field, c.shown) << c.width << " " << c.value;
    EXPECT_EQ(p.before + p.after, "  ") << c.width << " " << c.value;
    // The cursor must stop just past the field, at column 24 for width 4, so that whatever is
    // printed next follows on directly.
    EXPECT_EQ(p.cursorColumn, kColumn + c.width) << c.width << " " << c.value;
    EXPECT_TRUE(p.allInColor) << c.width << " " << c.value;
  }
}

struct StringCase {
  int width;
  const char* text;
  const char* shown;
};

// Short text is filled with blanks on the right and long text loses its end: the 17 characters of
// "Ctrl-Cursor Right" become "Ctrl-Cursor Ri" in width 14.
TEST(StringField, LeftAlignedPaddedOrCut) {
  const StringCase cases[] = {
      {4, "41E", "41E "},
      {4, "", "    "},
      {8, "Control", "Control "},
      {8, "Standard", "Standard"},
      {8, " ", "        "},
      {14, "Capital letter", "Capital letter"},
      {14, "Lower case ", "Lower case    "},
      {14, "CR - Carriage return", "CR - Carriage "},
      {14, "Ctrl-Cursor Right", "Ctrl-Cursor Ri"},
      {14, "Ctrl-Cursor Left", "Ctrl-Cursor Le"},
      {14, "-- Undefined --", "-- Undefined -"},
      {15, "Buffer is full", "Buffer is full "},
      {15, "Buffer is empty", "Buffer is empty"},
  };
  for (const StringCase& c : cases) {
    const Text text(c.text, static_cast<uint8_t>(std::string(c.text).size()));
    const Printed p = printAt(c.width, [&] { stringField(c.width, text); });
    EXPECT_EQ(p.field, c.shown) << c.width << " '" << c.text << "'";
    EXPECT_EQ(p.before + p.after, "  ") << c.width << " '" << c.text << "'";
    EXPECT_EQ(p.cursorColumn, kColumn + c.width) << c.text;
    // Padding counts too: the blanks after "41E" must be printed in the current colour, not
    // skipped over.
    EXPECT_TRUE(p.allInColor) << c.text;
  }
}

TEST(FormatHex, UpperCaseWithoutLeadingZeros) {
  const struct {
    uint16_t value;
    const char* shown;
  } cases[] = {{1054, "41E"}, {1084, "43C"}, {1060, "424"}, {0, "0"}, {15, "F"}, {0xFFFF, "FFFF"}};
  for (const auto& c : cases) {
    // Four digits are the most a 16-bit value needs, as FFFF shows. That leaves no room for a
    // terminator, so the string is built from the returned length.
    char out[4];
    const Text t = formatHex(c.value, out);
    EXPECT_EQ(std::string(t.bytes, t.length), c.shown) << c.value;
  }
}

// The expected column is 40 less half the length, with a half rounded up: length 15 gives 32.5 and
// so 33, the same as length 14.
TEST(CentredColumn, HalvesRoundUp) {
  const struct {
    int length, column;
  } cases[] = {{14, 33}, {15, 33}, {19, 31}, {45, 18}, {51, 15}, {57, 12},
               {0, 40},  {1, 40},  {2, 39},  {78, 1},  {79, 1}};
  for (const auto& c : cases) EXPECT_EQ(centredColumn(c.length), c.column) << c.length;
}

}  // namespace
}  // namespace ta::test
