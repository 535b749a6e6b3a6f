// Commands cut in at every step boundary of the start-up and the first
// refresh, and leave nothing of the interrupted work behind.
#include <gtest/gtest.h>

#include <ostream>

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
// refresh.
uint64_t stepsToFirstIdle() {
  SimulatedPc pc;
  queueThreeKeys(pc);
  Script script;
  return runWholeProgram(pc, script).steps;
}

// What a run leaves behind: every cell, the border, the cursor and the
// buffer's bytes.
std::string endState(const SimulatedPc& pc) {
  return wholeScreen(pc) + bufferBytes(pc) + static_cast<char>(pc.cursorRow()) +
         static_cast<char>(pc.cursorColumn()) + static_cast<char>(pc.cursorVisible());
}

struct Sweep {
  const char* name;
  MakeCode key;
  uint64_t firstStep;   // the first boundary at which the key is bound
  Script::Action then;  // at the next idle, if anything: the key that leaves the help screen
  bool endsAtOnce;
};

void PrintTo(const Sweep& c, std::ostream* out) {
  *out << c.name;
}

class Interruption : public ::testing::TestWithParam<Sweep> {};

// The command taken up at any step boundary of the start-up and the first
// refresh ends exactly as when taken up once the program waits: nothing of
// the work it cut into shows.
TEST_P(Interruption, AtEveryBoundaryEndsAsFromTheIdleProgram) {
  const Sweep& c = GetParam();
  const uint64_t last = stepsToFirstIdle();
  ASSERT_GT(last, 300u);

  SimulatedPc reference;
  queueThreeKeys(reference);
  Script plan;
  plan.atIdle(1, Script::press(c.key));
  if (c.then) plan.atIdle(2, c.then);
  runWholeProgram(reference, plan);
  const std::string expected = endState(reference);

  for (uint64_t step = c.firstStep; step <= last; ++step) {
    SCOPED_TRACE(::testing::Message() << c.name << " at step " << step);
    SimulatedPc pc;
    queueThreeKeys(pc);
    Script script;
    script.atStep(step, Script::press(c.key));
    if (c.then) script.atIdle(1, c.then);
    const RunResult r = runWholeProgram(pc, script);
    if (c.endsAtOnce) {
      ASSERT_EQ(r.end, RunEnd::kProgramEnded);
      ASSERT_LE(r.steps, step + 8) << "ended at once";
    }
    ASSERT_EQ(endState(pc), expected);
  }
}

// The help screen is up (blue border) when its key comes.
void leaveHelp(SimulatedPc& pc) {
  ASSERT_EQ(pc.borderColor(), 1);
  pc.pressKey(M::F5);
}

// Keys are bound from step 5 (F1) to step 8 (F4).
INSTANTIATE_TEST_SUITE_P(Commands, Interruption,
                         ::testing::Values(Sweep{"F1", M::F1, 6, nullptr, false},
                                           Sweep{"F2", M::F2, 7, nullptr, true},
                                           Sweep{"F4", M::F4, 9, leaveHelp, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// F4, a key, F1, over and over: each command abandons what it cut into, so
// neither the stack nor any state grows.
TEST(CommandDispatch, TenThousandCommandsKeepStackAndStateBounded) {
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
