// Start-up, the polling loop and the delivery of function-key commands.
#include <gtest/gtest.h>

#include <ostream>

#include "buffer/buffer_state.h"
#include "control/control_state.h"
#include "platform/bios_data_area.h"
#include "support/pc_harness.h"

namespace ta::test {
namespace {

constexpr const char* kReady = "Ready for you to enter keystrokes or function keys.";
constexpr const char* kExecuting = "Executing Keyboard Buffer...";
constexpr const char* kNiceDay = "Have a nice day!";

TEST(PollLoop, FirstPassRefreshesAlsoWithAnEmptyBuffer) {
  SimulatedPc pc;
  Script script;
  const sim::RunResult r = runWholeProgram(pc, script);
  EXPECT_EQ(r.end, sim::RunEnd::kIdle);
  EXPECT_EQ(screenText(pc, 5, 33, 47), "Buffer is empty");
  EXPECT_EQ(screenText(pc, 24, 15, 65), kReady);
  EXPECT_EQ(screenText(pc, 4, 17, 18), " 0");
  EXPECT_EQ(controlState.lastSeenTail, 30);
}

TEST(PollLoop, KeysQueuedBeforeTheStartShowAtTheFirstRefresh) {
  SimulatedPc pc;
  pc.pressKey(M::A, sim::kShift);
  pc.pressKey(M::Enter);
  Script script;
  runWholeProgram(pc, script);
  EXPECT_EQ(screenText(pc, 2, 33, 34), "A.");
  EXPECT_EQ(screenText(pc, 4, 17, 18), " 2");
}

// Moves the head once the program is idle, then watches it spin.
class HeadMover final : public sim::SimDriver {
 public:
  void atStep(SimulatedPc&, uint64_t) override {}
  bool atIdle(SimulatedPc& pc, uint32_t) override {
    if (movedAtStep == 0) {
      pc.poke(kHeadAddress, 34);  // a key taken out behind the program's back
      writesAfterMove = pc.screenWrites();
      movedAtStep = pc.steps();
      return true;
    }
    return pc.steps() < movedAtStep + 10'000;
  }
  uint64_t movedAtStep = 0;
  uint32_t writesAfterMove = 0;
};

TEST(PollLoop, AMovementOfTheHeadAloneStartsNoRefresh) {
  SimulatedPc pc;
  for (int i = 0; i < 3; ++i) pc.pressKey(M::A);
  HeadMover driver;
  const sim::RunResult r = runWholeProgram(pc, driver);
  EXPECT_EQ(r.end, sim::RunEnd::kIdle);
  EXPECT_GT(r.steps, driver.movedAtStep + 9'000);
  EXPECT_EQ(pc.screenWrites(), driver.writesAfterMove);
  EXPECT_EQ(screenText(pc, 4, 17, 18), " 3");  // still the old count
}

struct UnarmedCase {
  const char* name;
  MakeCode make;
  uint8_t modifiers;
  int storedScan;
};

void PrintTo(const UnarmedCase& c, std::ostream* out) {
  *out << c.name;
}

class UnarmedFunctionKeys : public ::testing::TestWithParam<UnarmedCase> {};

TEST_P(UnarmedFunctionKeys, EnterTheBufferBeforeTheyAreArmedAndNeverAfter) {
  const UnarmedCase& c = GetParam();
  SimulatedPc pc;
  pc.pressKey(c.make, c.modifiers);  // before the program starts
  Script script;
  script.atStep(1, Script::press(c.make, c.modifiers));  // before F1 is armed
  runWholeProgram(pc, script);
  EXPECT_EQ(pc.peek(kTailAddress), 34);
  EXPECT_EQ(pc.peek(0x41F), c.storedScan);
  EXPECT_EQ(pc.peek(0x421), c.storedScan);

  // Armed now: the same press is a command, the buffer stays as it was.
  SimulatedPc again;
  Script armed;
  armed.atIdle(1, Script::press(M::F2, c.modifiers));
  const sim::RunResult r = runWholeProgram(again, armed);
  EXPECT_EQ(r.end, sim::RunEnd::kProgramEnded);
  EXPECT_EQ(again.peek(kTailAddress), 30);
}

INSTANTIATE_TEST_SUITE_P(PollLoop, UnarmedFunctionKeys,
                         ::testing::Values(UnarmedCase{"F1", M::F1, sim::kNoModifier, 59},
                                           UnarmedCase{"ShiftF2", M::F2, sim::kShift, 85},
                                           UnarmedCase{"CtrlF3", M::F3, sim::kCtrl, 96},
                                           UnarmedCase{"AltF4", M::F4, sim::kAlt, 107}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Events, APressOfAnArmedButUnboundKeyIsDeliveredOnceBound) {
  // installKeyTraps: steps 1-4 arm F1-F4, steps 5-8 bind them.
  SimulatedPc pc;
  Script script;
  script.atStep(3, Script::press(M::F2));
  const sim::RunResult r = runWholeProgram(pc, script);
  EXPECT_EQ(r.end, sim::RunEnd::kProgramEnded);
  EXPECT_EQ(r.steps > 6 && r.steps < 20, true) << r.steps;  // right after the binding
  EXPECT_EQ(rightTrimmed(screenText(pc, 1)), kExecuting);
}

TEST(Events, DeliveredOnePerBoundaryInPressOrder) {
  // Both keys are live while the other's command runs, so the second press
  // cuts into the first command at the very next boundary.
  struct Order {
    MakeCode first, second;
    const char* message;
  };
  for (const Order& o : {Order{M::F3, M::F2, kExecuting}, Order{M::F2, M::F3, kNiceDay}}) {
    SimulatedPc pc;
    pc.pressKey(M::A);
    Script script;
    script.atIdle(1, [&](SimulatedPc& p) {
      p.pressKey(o.first);
      p.pressKey(o.second);
    });
    const sim::RunResult r = runWholeProgram(pc, script);
    EXPECT_EQ(r.end, sim::RunEnd::kProgramEnded);
    EXPECT_EQ(rightTrimmed(screenText(pc, 1)), o.message);
  }
}

TEST(Events, SeveralPressesOfAHeldKeyCountAsOne) {
  // F4 is held while help shows: three presses bring help back once.
  SimulatedPc pc;
  Script script;
  script.atIdle(1, Script::press(M::F4));
  script.atIdle(2, [](SimulatedPc& p) {
    for (int i = 0; i < 3; ++i) p.pressKey(M::F4);
    p.pressKey(M::A);  // ends the wait; F4 is re-armed and delivered
  });
  script.atIdle(3, [](SimulatedPc& p) {
    EXPECT_EQ(p.borderColor(), 1);  // help again
    p.pressKey(M::A);
  });
  runWholeProgram(pc, script);
  EXPECT_EQ(pc.borderColor(), 0);  // and not a third time
  EXPECT_EQ(screenText(pc, 24, 15, 65), kReady);
}

TEST(ComputePointers, AKeyArrivingAfterTheSnapshotMakesAnotherPass) {
  // The program's own reads of the tail tell where the snapshot is: after
  // the poll loop's read, the catch-up test and the snapshot's read.
  struct Driver final : sim::SimDriver {
    void atStep(SimulatedPc& pc, uint64_t) override {
      if (!pressed && pc.tailReads() == 3) {
        pressed = true;
        pc.pressKey(M::B);
      }
      if (pressed && !seen && pc.tailReads() == 5) {
        seen = true;
        lastSeenAfterSecondPass = controlState.lastSeenTail;
        headFieldAtSecondPass = screenText(pc, 1, 19, 22);
      }
    }
    bool atIdle(SimulatedPc&, uint32_t) override { return false; }
    bool pressed = false, seen = false;
    int16_t lastSeenAfterSecondPass = 0;
    std::string headFieldAtSecondPass;
  } driver;
  SimulatedPc pc;
  pc.pressKey(M::A);
  runWholeProgram(pc, driver);
  EXPECT_TRUE(driver.seen);
  EXPECT_EQ(driver.lastSeenAfterSecondPass, 34);
  EXPECT_EQ(driver.headFieldAtSecondPass, "    ");  // still before the first refresh
  EXPECT_EQ(bufferState.pointers.count, 2);
  EXPECT_EQ(screenText(pc, 2, 33, 34), "ab");
}

}  // namespace
}  // namespace ta::test

namespace ta::test {
namespace {

// After a Ctrl-Break the screen shows what the buffer holds, also where the
// tail ends where it stood before the break (the ring emptied, 0, 0 stored
// at 30 and the tail moved on to 32): the same screen as a start on that
// very buffer.
struct BreakCase {
  const char* name;
  uint8_t startOffset;
  int keys;
};

void PrintTo(const BreakCase& c, std::ostream* out) {
  *out << c.name;
}

class CtrlBreakShown : public ::testing::TestWithParam<BreakCase> {};

TEST_P(CtrlBreakShown, TheScreenMatchesTheBufferAfterTheBreak) {
  const BreakCase& c = GetParam();
  SimulatedPc pc;
  emptyBufferAt(pc, c.startOffset);
  for (int i = 0; i < c.keys; ++i) pc.pressKey(M::A, kShift);
  Script script;
  script.atIdle(1, Script::ctrlBreak());
  runWholeProgram(pc, script);
  ASSERT_EQ(pc.peek(kHeadAddress), 30);
  ASSERT_EQ(pc.peek(kTailAddress), 32);

  SimulatedPc reference;
  for (uint16_t a = kHeadAddress; a < kFirstSlotAddress + 2 * kSlotCount; ++a)
    reference.poke(a, pc.peek(a));
  runWholeProgram(reference);
  EXPECT_EQ(wholeScreen(pc), wholeScreen(reference));
  EXPECT_EQ(screenText(pc, 7, 46, 59), "Ctrl-Break    ");
}

INSTANTIATE_TEST_SUITE_P(PollLoop, CtrlBreakShown,
                         ::testing::Values(BreakCase{"TailBackWhereItWas", 30, 1},
                                           BreakCase{"FifteenWrappedHeadAt34", 34, 15},
                                           BreakCase{"TailElsewhere", 30, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ta::test
