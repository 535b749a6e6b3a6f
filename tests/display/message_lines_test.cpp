// Rows 5, 23 and 24: the texts, their columns and colours, and that row 24
// is blanked in full except its last column.
#include "display/message_lines.h"

#include <gtest/gtest.h>

#include <string>

#include "buffer/buffer_state.h"
#include "control/control_state.h"
#include "display/display_state.h"
#include "support/pc_harness.h"

namespace ta::test {
namespace {

constexpr const char* kUpdating = "Updating the screen.  I'll catch up with you.";
constexpr const char* kReady = "Ready for you to enter keystrokes or function keys.";
constexpr const char* kSelect = "Select function key";
constexpr Cell kSentinel{'#', 0x4E};

struct Row {
  std::string text;
  std::string colors;  // foreground of each cell as a hex digit
};

Row rowOf(const SimulatedPc& pc, int row) {
  Row r;
  for (int c = 1; c <= 80; ++c) {
    r.text += static_cast<char>(pc.cell(row, c).character);
    r.colors += "0123456789ABCDEF"[foregroundOf(pc.cell(row, c).attribute)];
    EXPECT_EQ(backgroundOf(pc.cell(row, c).attribute), c == 80 && row == 24 ? 4 : 0)
        << "row " << row << " column " << c;
  }
  return r;
}

// The expected row 24: 79 blanks in normalColor with the message at its
// column in its colour, and column 80 untouched.
Row messageRow(const std::string& message, int column, char color) {
  Row r{std::string(79, ' '), std::string(79, '7')};
  r.text.replace(column - 1, message.size(), message);
  r.colors.replace(column - 1, message.size(), std::string(message.size(), color));
  r.text += '#';
  r.colors += 'E';
  return r;
}

// Runs the message operations with `count` keys queued and a sentinel in
// column 80 of row 24, which must survive every one of them.
void runMessages(SimulatedPc& pc, int16_t count, const std::function<void()>& body) {
  runPieces(pc, [&] {
    pc.writeCell(23 * 80 + 79, kSentinel);
    bufferState.pointers.count = count;
    body();
  });
}

TEST(MessageLines, UpdatingAtColumn18InAlertColor) {
  SimulatedPc pc;
  runMessages(pc, 3, [] { announceUpdating(kBanner); });
  const Row want = messageRow(kUpdating, 18, 'F');
  const Row got = rowOf(pc, 24);
  EXPECT_EQ(got.text, want.text);
  EXPECT_EQ(got.colors, want.colors);
}

TEST(MessageLines, ReadyAtColumn15InNormalColorWithNothingOfTheUpdateLeft) {
  SimulatedPc pc;
  int16_t colorAfter = -1;
  runMessages(pc, 3, [&] {
    announceUpdating(kBanner);
    announceReady(kBanner);
    colorAfter = displayState.palette.messageColor;
  });
  const Row want = messageRow(kReady, 15, '7');
  const Row got = rowOf(pc, 24);
  EXPECT_EQ(got.text, want.text);
  EXPECT_EQ(got.colors, want.colors);
  EXPECT_EQ(colorAfter, 7);
}

TEST(MessageLines, FullBufferAsksForAFunctionKeyWhateverWasAnnounced) {
  for (bool ready : {false, true}) {
    SimulatedPc pc;
    int16_t colorAfter = -1;
    std::string messageAfter;
    runMessages(pc, 15, [&] {
      if (ready) {
        announceReady(kBanner);
      } else {
        announceUpdating(kBanner);
      }
      colorAfter = displayState.palette.messageColor;
      messageAfter.assign(displayState.statusMessage.bytes, displayState.statusMessage.length);
    });
    const Row want = messageRow(kSelect, 31, 'F');
    const Row got = rowOf(pc, 24);
    EXPECT_EQ(got.text, want.text) << ready;
    EXPECT_EQ(got.colors, want.colors) << ready;
    EXPECT_EQ(colorAfter, 15) << ready;
    EXPECT_EQ(messageAfter, kSelect) << ready;
  }
}

TEST(MessageLines, BannerCentredOnRow23InNormalColor) {
  SimulatedPc pc;
  runMessages(pc, 0, [] { announceReady(kBanner); });
  const std::string banner(kBanner.bytes, kBanner.length);
  const int column = (81 - static_cast<int>(banner.size())) / 2;
  Row want{std::string(80, ' '), std::string(80, '7')};
  want.text.replace(column - 1, banner.size(), banner);
  // Cells the banner does not cover keep the colours of the start-up clear.
  const Row got = rowOf(pc, 23);
  EXPECT_EQ(got.text, want.text);
  EXPECT_EQ(got.colors.substr(column - 1, banner.size()), std::string(banner.size(), '7'));
}

struct StateCase {
  int16_t count;
  const char* shown;
};

TEST(BufferState, Row5Columns33To47InAlertColor) {
  const StateCase cases[] = {{0, "Buffer is empty"},
                             {1, "               "},
                             {14, "               "},
                             {15, "Buffer is full "}};
  for (const StateCase& c : cases) {
    SimulatedPc pc;
    runPieces(pc, [&] {
      // An earlier message underneath, which must not show through.
      bufferState.pointers.count = 0;
      showBufferState();
      bufferState.pointers.count = c.count;
      showBufferState();
    });
    const Row got = rowOf(pc, 5);
    EXPECT_EQ(got.text.substr(32, 15), c.shown) << c.count;
    EXPECT_EQ(got.colors.substr(32, 15), std::string(15, 'F')) << c.count;
    EXPECT_EQ(got.text.substr(0, 32) + got.text.substr(47), std::string(65, ' ')) << c.count;
  }
}

TEST(MessageLines, ResetLeavesTheStatusMessageEmpty) {
  SimulatedPc pc;
  uint8_t length = 99;
  runPieces(pc, [&] {
    announceReady(kBanner);
    displayState.reset();
    length = displayState.statusMessage.length;
  });
  EXPECT_EQ(length, 0);
}

}  // namespace
}  // namespace ta::test
