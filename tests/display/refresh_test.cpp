// The refresh as a sequence: what it paints in which order, and what a key
// that arrives in the middle of it does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/golden_screen.h"
#include "support/pc_harness.h"

namespace ta::test {
namespace {

// The part of the screen a print ended in, named after what lives there.
std::string regionOf(int row, int column) {
  switch (row) {
    case 1:
      return column <= 32 ? "head" : "?";
    case 2:
      return column <= 32 ? "last" : "window";
    case 3:
      return column <= 32 ? "tail" : "ranks";
    case 4:
      return column <= 32 ? "count" : "markers";
    case 5:
      return "state";
    case 23:
      return "banner";
    case 24:
      return "message";
    default:
      return row >= 7 && row <= 22 ? "table" : "?";
  }
}

// Notes, after every platform operation that wrote to the screen, where the
// cursor stood, from the moment the frame is complete.
class PaintRecorder final : public sim::SimDriver {
 public:
  void atStep(SimulatedPc& pc, uint64_t) override {
    const bool wrote = pc.screenWrites() != lastWrites_;
    lastWrites_ = pc.screenWrites();
    if (!wrote) return;
    const int row = pc.console().row(), column = pc.console().column();
    if (!frameDone_) {
      // The legend, ending in column 63, is the frame's last print.
      frameDone_ = row == 25 && column == 64;
      return;
    }
    const std::string region = regionOf(row, column);
    if (regions.empty() || regions.back() != region) regions.push_back(region);
    if (region == "table") tableRows.push_back(row);
  }
  bool atIdle(SimulatedPc&, uint32_t) override { return false; }

  std::vector<std::string> regions;
  std::vector<int> tableRows;

 private:
  uint32_t lastWrites_ = 0;
  bool frameDone_ = false;
};

TEST(Refresh, PaintsInItsFixedOrder) {
  SimulatedPc pc;
  pc.pressKey(M::A, sim::kShift);
  PaintRecorder recorder;
  runWholeProgram(pc, recorder);
  const std::vector<std::string> expected = {
      // computePointers: the update notice, then the empty/full state
      "banner", "message", "state",
      // refreshDisplay
      "head", "last", "window", "tail", "ranks", "count", "markers", "table", "banner", "message"};
  EXPECT_EQ(recorder.regions, expected);
  ASSERT_FALSE(recorder.tableRows.empty());
  for (size_t i = 1; i < recorder.tableRows.size(); ++i)
    EXPECT_LE(recorder.tableRows[i - 1], recorder.tableRows[i]);
  EXPECT_EQ(recorder.tableRows.front(), 7);
  EXPECT_EQ(recorder.tableRows.back(), 22);
}

// Presses 'b' once the slot table has begun (after the window was drawn),
// and keeps the screen as that refresh leaves it.
class KeyDuringTable final : public sim::SimDriver {
 public:
  void atStep(SimulatedPc& pc, uint64_t) override {
    const int row = pc.console().row(), column = pc.console().column();
    if (!pressed && row == 7 && column == 17) {
      pc.pressKey(M::B);
      pressed = true;
    }
    // The ready message ends at column 66; only announceReady leaves the
    // cursor there.
    if (pressed && !captured && row == 24 && column == 66) {
      afterFirstRefresh = renderScreen(pc);
      windowCell = pc.cell(2, 34);
      tableRow = screenText(pc, 8, 17, 79);
      tableAttribute = pc.cell(8, 22).attribute;
      captured = true;
    }
  }
  bool atIdle(SimulatedPc&, uint32_t) override { return false; }

  bool pressed = false, captured = false;
  std::string afterFirstRefresh, tableRow;
  Cell windowCell;
  uint8_t tableAttribute = 0;
};

TEST(Refresh, AKeyArrivingMidWayShowsInTheTableFirstAndTheNextPassAgrees) {
  SimulatedPc pc;
  pc.pressKey(M::A, sim::kShift);
  KeyDuringTable driver;
  runWholeProgram(pc, driver);
  ASSERT_TRUE(driver.captured);

  // The window was classified before the key came: slot 2 still shows the
  // empty tail slot. The table read slot 2 afterwards and shows the key,
  // judged by the old pointers: inactive, the tail slot, light magenta.
  EXPECT_EQ(driver.windowCell.character, 254);
  EXPECT_EQ(driver.windowCell.attribute, attributeOf(13, 0));
  EXPECT_EQ(driver.tableRow, "      98  48   b   Standard  Lower case      Inactive  Tail    ");
  EXPECT_EQ(driver.tableAttribute, attributeOf(13, 0));

  // The moved tail brings a second pass, after which the screen is that of
  // both keys typed before the start.
  SimulatedPc reference;
  reference.pressKey(M::A, sim::kShift);
  reference.pressKey(M::B);
  runWholeProgram(reference);
  EXPECT_EQ(renderScreen(pc), renderScreen(reference));
  EXPECT_NE(driver.afterFirstRefresh, renderScreen(reference));
}

// Whatever step of the start-up, the frame or the first refresh a key lands
// on, the display settles on the same screen.
TEST(Refresh, SettlesWhereverTheKeyLands) {
  SimulatedPc reference;
  reference.pressKey(M::A, sim::kShift);
  reference.pressKey(M::Enter);
  const sim::RunResult first = runWholeProgram(reference);
  const std::string settled = renderScreen(reference);

  for (uint64_t step = 1; step <= first.steps; ++step) {
    SimulatedPc pc;
    pc.pressKey(M::A, sim::kShift);
    Script script;
    script.atStep(step, Script::press(M::Enter));
    runWholeProgram(pc, script);
    ASSERT_EQ(renderScreen(pc), settled) << "key at step " << step;
  }
}

}  // namespace
}  // namespace ta::test
