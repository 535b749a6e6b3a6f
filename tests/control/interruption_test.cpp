// Commands cut in at every step boundary of the start-up and the first
// refresh, and leave nothing of the interrupted work behind.
#include <gtest/gtest.h>

#include "control/program_run.h"
#include "control/program_state.h"
#include "control/startup.h"

namespace ta::testing {
namespace {

void queueThreeKeys(SimulatedPc& pc) {
  pc.pressKey(kMakeA, sim::kShift);
  pc.pressKey(kMakeEnter);
  pc.pressKey(kMakeUp);
}

// The steps up to the first idle: the start-up sequence and the first
// refresh. Keys are bound from step 5 (F1) to step 8 (F4).
uint64_t stepsToFirstIdle() {
  SimulatedPc pc;
  queueThreeKeys(pc);
  Script script;
  return runProgramOn(pc, script).steps;
}

// The screen after a command taken up at the first idle, then `after`.
std::string referenceScreen(uint8_t make, const Script::Action& after) {
  SimulatedPc pc;
  queueThreeKeys(pc);
  Script script;
  script.atIdle(1, Script::press(make));
  if (after) script.atIdle(2, after);
  runProgramOn(pc, script);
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
    script.atStep(step, Script::press(kMakeF2));
    const sim::RunResult r = runProgramOn(pc, script);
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
  const std::string expected = referenceScreen(kMakeF4, Script::press(kMakeF5));
  for (uint64_t step = 9; step <= last; ++step) {
    SCOPED_TRACE(::testing::Message() << "F4 at step " << step);
    SimulatedPc pc;
    queueThreeKeys(pc);
    Script script;
    script.atStep(step, Script::press(kMakeF4));
    script.atIdle(1, [](SimulatedPc& p) {
      ASSERT_EQ(p.borderColour(), 1);
      p.pressKey(kMakeF5);
    });
    runProgramOn(pc, script);
    ASSERT_EQ(wholeScreen(pc), expected);
  }
}

TEST(Interruption, F1AtEveryBoundaryRestartsEmptyAtTheOldTail) {
  const uint64_t last = stepsToFirstIdle();
  const std::string expected = referenceScreen(kMakeF1, nullptr);
  for (uint64_t step = 6; step <= last; ++step) {
    SCOPED_TRACE(::testing::Message() << "F1 at step " << step);
    SimulatedPc pc;
    queueThreeKeys(pc);
    Script script;
    script.atStep(step, Script::press(kMakeF1));
    runProgramOn(pc, script);
    ASSERT_EQ(pc.peek(0x41A), 36);
    ASSERT_EQ(pc.peek(0x41C), 36);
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
      const uint8_t makes[3] = {kMakeF4, kMakeB, kMakeF1};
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
}  // namespace ta::testing
