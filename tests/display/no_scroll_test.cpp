// The live display never scrolls and never writes outside its fields: with
// the head on every slot and every count from empty to full, keys arriving
// during the refreshes included.
#include <gtest/gtest.h>

#include <string>

#include "control/control_state.h"
#include "control/startup.h"
#include "display/frame.h"
#include "support/pc_harness.h"

namespace ta::test {
namespace {

// The cells a refresh may write; every other cell keeps what drawFrame put
// there, for as long as the live display stands.
bool isVariableCell(int row, int column) {
  auto in = [&](int from, int to) { return column >= from && column <= to; };
  const int bannerFrom = (81 - kBanner.length) / 2;
  switch (row) {
    case 1:
      return in(19, 22) || in(26, 31);
    case 2:
    case 3:
      return in(19, 22) || in(26, 31) || in(33, 48);
    case 4:
      return in(17, 18) || in(33, 48);
    case 5:
      return in(33, 47);
    case 23:
      return in(bannerFrom, bannerFrom + kBanner.length - 1);
    case 24:
      return in(1, 79);
    default:
      if (row < 7 || row > 22) return false;
      return in(17, 18) || in(22, 24) || in(26, 28) || column == 32 || in(36, 43) || in(46, 59) ||
             in(62, 69) || in(72, 79);
  }
}

Cell frameCells[kScreenCells];

void captureFrame() {
  SimulatedPc pc;
  runPieces(pc, [] {
    initVariables();
    setupScreen();
    drawFrame();
  });
  for (int r = 1; r <= kScreenRows; ++r)
    for (int c = 1; c <= kScreenColumns; ++c) frameCells[(r - 1) * 80 + c - 1] = pc.cell(r, c);
}

bool sameCell(Cell a, Cell b) {
  return a.character == b.character && a.attribute == b.attribute;
}

// Every cell outside the fields, against the frame; the first that differs.
std::string strayCell(const SimulatedPc& pc) {
  for (int r = 1; r <= kScreenRows; ++r)
    for (int c = 1; c <= kScreenColumns; ++c)
      if (!isVariableCell(r, c) && !sameCell(pc.cell(r, c), frameCells[(r - 1) * 80 + c - 1]))
        return "row " + std::to_string(r) + " column " + std::to_string(c);
  return "";
}

// Watches a run of the whole program: once the frame stands, a few cells a
// scroll would move are checked at every step and the whole frame at every
// pause; a key is pressed at the given steps.
class FrameWatch final : public sim::SimDriver {
 public:
  explicit FrameWatch(uint64_t pressAtStep) : pressAtStep_(pressAtStep) {}

  void atStep(SimulatedPc& pc, uint64_t step) override {
    if (step == pressAtStep_) pc.typeCharacter('k');
    if (!frameDrawn_) {
      frameDrawn_ = sameCell(pc.cell(25, 63), frameCells[24 * 80 + 62]) && pc.console().row() == 25;
      return;
    }
    for (const int index : {0, 5 * 80, 6 * 80, 21 * 80, 23 * 80 + 79, 24 * 80})
      if (!sameCell(pc.cell(index / 80 + 1, index % 80 + 1), frameCells[index]) && error.empty())
        error = "cell " + std::to_string(index) + " changed at step " + std::to_string(step);
  }
  bool atIdle(SimulatedPc& pc, uint32_t) override {
    if (error.empty()) {
      const std::string stray = strayCell(pc);
      if (!stray.empty()) error = "stray write at " + stray;
    }
    return false;
  }

  std::string error;

 private:
  uint64_t pressAtStep_;
  bool frameDrawn_ = false;
};

class NoScroll : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { captureFrame(); }
};

TEST_F(NoScroll, EveryHeadAndEveryCount) {
  for (int head = 30; head <= 60; head += 2) {
    for (int count = 0; count <= 15; ++count) {
      SimulatedPc pc;
      emptyBufferAt(pc, static_cast<uint8_t>(head));
      // Bytes of every kind, the widest texts among them.
      const uint8_t bytes[15] = {13, 0, 255, 'W', 8, 0, 254, 3, 127, ' ', 27, 0, 224, 1, '9'};
      for (int k = 0; k < count; ++k) pc.typeCharacter(bytes[k]);
      FrameWatch watch(0);
      runWholeProgram(pc, watch);
      EXPECT_EQ(watch.error, "") << "head " << head << ", " << count << " keys";
      EXPECT_EQ(pc.console().row(), 24) << "head " << head << ", " << count << " keys";
    }
  }
}

// A key landing at any step of the live display's first refresh, with the
// buffer one short of full: the second refresh shows it full.
TEST_F(NoScroll, KeysArrivingDuringARefresh) {
  SimulatedPc probe;
  emptyBufferAt(probe, 44);
  for (int k = 0; k < 14; ++k) probe.typeCharacter(static_cast<uint8_t>('a' + k));
  const sim::RunResult first = runWholeProgram(probe);

  for (uint64_t step = 1; step <= first.steps; step += 3) {
    SimulatedPc pc;
    emptyBufferAt(pc, 44);
    for (int k = 0; k < 14; ++k) pc.typeCharacter(static_cast<uint8_t>('a' + k));
    FrameWatch watch(step);
    runWholeProgram(pc, watch);
    ASSERT_EQ(watch.error, "") << "key at step " << step;
    ASSERT_EQ(screenText(pc, 5, 33, 47), "Buffer is full ") << "key at step " << step;
  }
}

}  // namespace
}  // namespace ta::test
