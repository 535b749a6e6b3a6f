// The help screen: what ends its wait, what stays behind, what comes after.
#include <gtest/gtest.h>

#include <ostream>

#include "control/control_state.h"
#include "platform/bios_data_area.h"
#include "support/pc_harness.h"

namespace ta::test {
namespace {

constexpr const char* kReady = "Ready for you to enter keystrokes or function keys.";
// The leading blanks are part of the match, since only the right end of row 3 is trimmed before
// the comparison.
constexpr const char* kHelpRow3 = "                This program displays the contents of the";

// Both signs are needed together: the blue border (1) and the text that help puts on row 3.
bool showsHelp(const SimulatedPc& pc) {
  return pc.borderColor() == 1 && rightTrimmed(screenText(pc, 3)) == kHelpRow3;
}

// The column ranges are exactly as wide as the expected texts (33 to 47 is the 15 characters of
// "Buffer is empty"), so a stray character inside them fails the match. Rows 24 and 25 are drawn
// too, which proves a complete frame.
bool showsEmptyLiveDisplay(const SimulatedPc& pc) {
  return pc.borderColor() == 0 && screenText(pc, 5, 33, 47) == "Buffer is empty" &&
         screenText(pc, 4, 17, 18) == " 0" && screenText(pc, 24, 15, 65) == kReady &&
         rightTrimmed(screenText(pc, 25)) ==
             "F1 - Clear Buffer   F2 - Execute Buffer   F3 - Quit   F4 - Help";
}

// Opens help at the first idle, does `inside` at the second (the wait), and
// looks at the result once the program is idle again.
sim::RunResult runHelp(SimulatedPc& pc, const Script::Action& inside) {
  Script script;
  script.atIdle(1, Script::press(M::F4));
  // Help and the drained buffer are checked before `inside` presses anything, because a new key
  // would move the tail. Capturing by reference works since the script runs before this function
  // returns.
  script.atIdle(2, [&](SimulatedPc& p) {
    EXPECT_TRUE(showsHelp(p));
    EXPECT_EQ(p.peek(kHeadAddress), p.peek(kTailAddress)) << "keys queued at F4 are drained";
    inside(p);
  });
  return runWholeProgram(pc, script);
}

TEST(HelpScreen, KeysQueuedAtF4DoNotEndTheWait) {
  SimulatedPc pc;
  for (int i = 0; i < 5; ++i) pc.pressKey(M::A);
  runHelp(pc, [](SimulatedPc&) {});
  EXPECT_TRUE(showsHelp(pc));  // still waiting
}

struct WaitCase {
  const char* name;
  std::function<void(SimulatedPc&)> press;
  // False for presses that queue nothing: the bare modifiers, and F4, which is held while help
  // shows.
  bool endsWait;
};

void PrintTo(const WaitCase& c, std::ostream* out) {
  *out << c.name;
}

class HelpWait : public ::testing::TestWithParam<WaitCase> {};

TEST_P(HelpWait, EndsOnAnyKeyTheBiosQueues) {
  SimulatedPc pc;
  runHelp(pc, GetParam().press);
  if (GetParam().endsWait) {
    EXPECT_TRUE(showsEmptyLiveDisplay(pc));
    // The key that ended the wait must not stay behind as a queued keystroke.
    EXPECT_EQ(pc.peek(kHeadAddress), pc.peek(kTailAddress));
  } else {
    EXPECT_TRUE(showsHelp(pc));
  }
}

INSTANTIATE_TEST_SUITE_P(
    HelpScreen, HelpWait,
    ::testing::Values(WaitCase{"Shift", [](SimulatedPc& p) { p.pressKey(M::LeftShift); }, false},
                      WaitCase{"Ctrl", [](SimulatedPc& p) { p.pressKey(M::Ctrl); }, false},
                      WaitCase{"Alt", [](SimulatedPc& p) { p.pressKey(M::Alt); }, false},
                      WaitCase{"HeldF4", [](SimulatedPc& p) { p.pressKey(M::F4); }, false},
                      WaitCase{"F5", [](SimulatedPc& p) { p.pressKey(M::F5); }, true},
                      WaitCase{"CursorUp", [](SimulatedPc& p) { p.pressKey(M::Up); }, true},
                      WaitCase{"Letter", [](SimulatedPc& p) { p.pressKey(M::A); }, true},
                      WaitCase{"CtrlBreak", [](SimulatedPc& p) { p.pressCtrlBreak(); }, true},
                      WaitCase{"Burst",
                               [](SimulatedPc& p) {
                                 // Twelve consecutive make codes starting at Q fit in the fifteen
                                 // places of the ring. One wait must take them all out, or the
                                 // display would not be empty afterwards.
                                 for (int i = 0; i < 12; ++i)
                                   p.pressKey(static_cast<MakeCode>(codeOf(M::Q) + i));
                               },
                               true}),
    [](const auto& info) { return std::string(info.param.name); });

// F4 stays pending while help waits. The A ends that wait, F4 is then delivered and opens help
// again at the third idle, and the second A leads back to the live display.
TEST(HelpScreen, F4DuringHelpShowsItOnceMoreAfterTheKey) {
  SimulatedPc pc2;
  Script script;
  script.atIdle(1, Script::press(M::F4));
  script.atIdle(2, [](SimulatedPc& p) {
    p.pressKey(M::F4);
    p.pressKey(M::A);
  });
  script.atIdle(3, [](SimulatedPc& p) {
    EXPECT_TRUE(showsHelp(p)) << "help shown once more";
    p.pressKey(M::A);
  });
  runWholeProgram(pc2, script);
  EXPECT_TRUE(showsEmptyLiveDisplay(pc2));
}

// Unlike F4, F1 is live during the wait and cuts straight into it.
TEST(HelpScreen, F1DuringHelpRestartsWithoutAKey) {
  SimulatedPc pc;
  runHelp(pc, Script::press(M::F1));
  EXPECT_TRUE(showsEmptyLiveDisplay(pc));
}

TEST(HelpScreen, F2AndF3DuringHelpEndTheProgram) {
  for (MakeCode make : {M::F2, M::F3}) {
    SimulatedPc pc;
    const sim::RunResult r = runHelp(pc, Script::press(make));
    EXPECT_EQ(r.end, sim::RunEnd::kProgramEnded);
    // Leaving through F2 or F3 must also take the blue border away.
    EXPECT_EQ(pc.borderColor(), 0);
  }
}

TEST(HelpScreen, TheLiveDisplayAfterwardsIsFullyDrawnThoughTheTailStood) {
  // The key that ends the wait is taken out again, so the tail moves but
  // nothing is queued; controlState.lastSeenTail starts from 0 and forces the refresh.
  SimulatedPc pc;
  // -1 means nothing recorded yet; a recorded value is 0 or more, which stops further sampling.
  int16_t lastSeenAtFrame = -1;
  struct Driver final : sim::SimDriver {
    Script script;
    // A local struct cannot use the enclosing function's automatic variables, so the result goes
    // out through this pointer.
    int16_t* seen;
    void atStep(SimulatedPc& pc, uint64_t step) override {
      script.atStep(pc, step);
      // Samples once, when help is gone, F4 is armed again and printing has reached row 25.
      if (pc.borderColor() == 0 && pc.functionKeys().armed(4) && *seen < 0 &&
          pc.console().row() == 25)
        *seen = controlState.lastSeenTail;  // the frame's legend is being printed
    }
    bool atIdle(SimulatedPc& pc, uint32_t k) override { return script.atIdle(pc, k); }
  } driver;
  driver.seen = &lastSeenAtFrame;
  driver.script.atIdle(1, [&](SimulatedPc& p) {
    p.pressKey(M::F4);
    // The start-up frame may already have recorded a value, so it is cleared to let the frame
    // after help be sampled.
    lastSeenAtFrame = -1;
  });
  driver.script.atIdle(2, Script::press(M::A));
  runWholeProgram(pc, driver);
  EXPECT_TRUE(showsEmptyLiveDisplay(pc));
  // Ring offsets begin at 30, so 0 equals no real tail and the poll loop must see a difference,
  // wherever the tail stands after the A.
  EXPECT_EQ(lastSeenAtFrame, 0);
}

}  // namespace
}  // namespace ta::test
