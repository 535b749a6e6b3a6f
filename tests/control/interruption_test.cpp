// Commands cut in at every step boundary of the start-up and the first
// refresh, and leave nothing of the interrupted work behind.
#include <gtest/gtest.h>

#include "control/command_dispatch.h"
#include "platform/bios_data_area.h"
#include "support/pc_harness.h"

namespace ta::test {
namespace {

void queueThreeKeys(SimulatedPc& pc) {
  pc.pressKey(M::A, sim::kShift);
  pc.pressKey(M::Enter);
  pc.pressKey(M::Up);
}

// The steps up to the first idle: the start-up sequence and the first
// refresh. Keys are bound from step 5 (F1) to step 8 (F4).
uint64_t stepsToFirstIdle() {
  SimulatedPc pc;
  queueThreeKeys(pc);
  Script script;
  return runWholeProgram(pc, script).steps;
}

// The screen after a command taken up at the first idle, then `after`.
std::string referenceScreen(MakeCode make, const Script::Action& after) {
  SimulatedPc pc;
  queueThreeKeys(pc);
  Script script;
  script.atIdle(1, Script::press(make));
  if (after) script.atIdle(2, after);
  runWholeProgram(pc, script);
  return wholeScreen(pc);
}

TEST(Interruption, F2AtEveryBoundaryEndsAtOnceLeavingTheBuffer) {
  const uint64_t last = stepsToFirstIdle();
  ASSERT_GT(last, 300u);
  for (uint64_t step = 7; step <= last; ++step) {
    SCOPED_TRACE(::testing::Message() << "F2 at step " << step);
    SimulatedPc pc;
    queueThreeKeys(pc);
    const std::string before = bufferBytes(pc);
    Script script;
    script.atStep(step, Script::press(M::F2));
    const sim::RunResult r = runWholeProgram(pc, script);
    ASSERT_EQ(r.end, sim::RunEnd::kProgramEnded);
    ASSERT_LE(r.steps, step + 8) << "ended at once";
    ASSERT_EQ(rightTrimmed(screenText(pc, 1)), "Executing Keyboard Buffer...");
    for (int row = 2; row <= 25; ++row) ASSERT_EQ(rightTrimmed(screenText(pc, row)), "");
    ASSERT_EQ(pc.cursorRow(), 4);
    ASSERT_EQ(pc.cursorColumn(), 1);
    ASSERT_EQ(bufferBytes(pc), before);
  }
}

TEST(Interruption, F4AtEveryBoundaryShowsHelpThenAFullyRedrawnDisplay) {
  const uint64_t last = stepsToFirstIdle();
  const std::string expected = referenceScreen(M::F4, Script::press(M::F5));
  for (uint64_t step = 9; step <= last; ++step) {
    SCOPED_TRACE(::testing::Message() << "F4 at step " << step);
    SimulatedPc pc;
    queueThreeKeys(pc);
    Script script;
    script.atStep(step, Script::press(M::F4));
    script.atIdle(1, [](SimulatedPc& p) {
      ASSERT_EQ(p.borderColor(), 1);
      p.pressKey(M::F5);
    });
    runWholeProgram(pc, script);
    ASSERT_EQ(wholeScreen(pc), expected);
  }
}

TEST(Interruption, F1AtEveryBoundaryRestartsEmptyAtTheOldTail) {
  const uint64_t last = stepsToFirstIdle();
  const std::string expected = referenceScreen(M::F1, nullptr);
  for (uint64_t step = 6; step <= last; ++step) {
    SCOPED_TRACE(::testing::Message() << "F1 at step " << step);
    SimulatedPc pc;
    queueThreeKeys(pc);
    Script script;
    script.atStep(step, Script::press(M::F1));
    runWholeProgram(pc, script);
    ASSERT_EQ(pc.peek(kHeadAddress), 36);
    ASSERT_EQ(pc.peek(kTailAddress), 36);
    ASSERT_EQ(wholeScreen(pc), expected);
  }
}

// F4, a key, F1, over and over: each command abandons what it cut into, so
// neither the stack nor any state grows.
TEST(Interruption, TenThousandCommandsKeepStackAndStateBounded) {
  struct Driver final : sim::SimDriver {
    int commands = 0;
    const void* firstFrame = nullptr;
    bool frameMoved = false;
    std::string screenAt112, stateAt112;
    void atStep(SimulatedPc&, uint64_t) override {}
    bool atIdle(SimulatedPc& pc, uint32_t) override {
      if (commands > 0) {
        if (firstFrame == nullptr) firstFrame = lastCommandFrame();
        frameMoved = frameMoved || lastCommandFrame() != firstFrame;
      }
      // 16 rounds of three bring the head round the ring once.
      if (commands == 16 * 3 * 7) {
        screenAt112 = wholeScreen(pc);
        stateAt112 = bufferBytes(pc);
      }
      if (commands == 16 * 3 * 208) {
        EXPECT_EQ(wholeScreen(pc), screenAt112);
        EXPECT_EQ(bufferBytes(pc), stateAt112);
      }
      if (commands >= 10'000) return false;
      const MakeCode makes[3] = {M::F4, M::B, M::F1};
      pc.pressKey(makes[commands % 3]);
      ++commands;
      return true;
    }
  } driver;
  SimulatedPc pc;
  const sim::RunResult r = pc.run(&runProgram, driver, 500'000'000);
  EXPECT_EQ(r.end, sim::RunEnd::kIdle);
  EXPECT_EQ(driver.commands, 10'000);
  EXPECT_FALSE(driver.frameMoved);
  EXPECT_FALSE(driver.screenAt112.empty());
}

}  // namespace
}  // namespace ta::test
