// The function-key commands: F1 clear and restart, F2 execute, F3 quit.
#include "control/commands.h"

#include <gtest/gtest.h>

#include <ostream>

#include "control/control_state.h"
#include "platform/bios_data_area.h"
#include "support/pc_harness.h"

namespace ta::test {
namespace {

constexpr const char* kExecuting = "Executing Keyboard Buffer...";
constexpr const char* kNiceDay = "Have a nice day!";

void queueKeys(SimulatedPc& pc, int n) {
  const MakeCode makes[] = {M::A, M::B, M::C, M::D, M::E, M::F, M::G, M::H,
                            M::I, M::J, M::K, M::L, M::M, M::N, M::O};
  for (int i = 0; i < n; ++i) pc.pressKey(makes[i % 15]);
}

void expectExitScreen(const SimulatedPc& pc, const char* message) {
  const std::string line(message);
  EXPECT_EQ(screenText(pc, 1, 1, int(line.size())), line);
  for (int c = 1; c <= 80; ++c) EXPECT_EQ(pc.cell(1, c).attribute, 0x0A) << "column " << c;
  EXPECT_EQ(rightTrimmed(screenText(pc, 1)), line);
  for (int r = 2; r <= 25; ++r) EXPECT_EQ(rightTrimmed(screenText(pc, r)), "") << "row " << r;
  EXPECT_EQ(pc.borderColor(), 0);
  EXPECT_TRUE(pc.cursorVisible());
  EXPECT_EQ(pc.cursorRow(), 4);
  EXPECT_EQ(pc.cursorColumn(), 1);
}

struct ExitCase {
  const char* name;
  MakeCode make;
  uint8_t modifiers;
  int queued;
  const char* message;
  bool keysStay;
};

void PrintTo(const ExitCase& c, std::ostream* out) {
  *out << c.name;
}

class ExitCommands : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ExitCommands, EndTheProgramWithTheirScreen) {
  const ExitCase& c = GetParam();
  SimulatedPc pc;
  queueKeys(pc, c.queued);
  const std::string before = bufferBytes(pc);
  Script script;
  script.atIdle(1, Script::press(c.make, c.modifiers));
  const sim::RunResult r = runWholeProgram(pc, script);
  ASSERT_EQ(r.end, sim::RunEnd::kProgramEnded);
  EXPECT_EQ(r.exitStatus, 0);
  expectExitScreen(pc, c.message);
  if (c.keysStay) {
    EXPECT_EQ(bufferBytes(pc), before);  // every key still queued, the command key not among them
  } else {
    EXPECT_EQ(pc.peek(kHeadAddress), pc.peek(kTailAddress));
    EXPECT_TRUE(pc.readKey().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ExitCommands,
    ::testing::Values(ExitCase{"F2WithKeys", M::F2, 0, 3, kExecuting, true},
                      ExitCase{"F2WithAFullBuffer", M::F2, 0, 15, kExecuting, true},
                      ExitCase{"F2Empty", M::F2, 0, 0, kExecuting, true},
                      ExitCase{"ShiftF2", M::F2, sim::kShift, 4, kExecuting, true},
                      ExitCase{"CtrlF2", M::F2, sim::kCtrl, 4, kExecuting, true},
                      ExitCase{"AltF2", M::F2, sim::kAlt, 4, kExecuting, true},
                      ExitCase{"F3WithAFullBuffer", M::F3, 0, 15, kNiceDay, false},
                      ExitCase{"F3Empty", M::F3, 0, 0, kNiceDay, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Commands, F2LeavesTheKeysForTheNextReaderInOrder) {
  SimulatedPc pc;
  pc.pressKey(M::A, sim::kShift);
  pc.pressKey(M::Enter);
  pc.pressKey(M::Up);
  Script script;
  script.atIdle(1, Script::press(M::F2));
  runWholeProgram(pc, script);
  const KeyText a = pc.readKey(), enter = pc.readKey(), up = pc.readKey();
  EXPECT_EQ(a.bytes[0], 'A');
  EXPECT_EQ(enter.bytes[0], 13);
  EXPECT_EQ(up.length, 2);
  EXPECT_EQ(up.bytes[1], 72);
  EXPECT_TRUE(pc.readKey().empty());
}

struct ClearCase {
  const char* name;
  int queued;
};

void PrintTo(const ClearCase& c, std::ostream* out) {
  *out << c.name;
}

class ClearBuffer : public ::testing::TestWithParam<ClearCase> {};

TEST_P(ClearBuffer, EmptiesAtTheOldTailAndRestarts) {
  SimulatedPc pc;
  queueKeys(pc, GetParam().queued);
  const int oldTail = pc.peek(kTailAddress);
  Script script;
  script.atIdle(1, Script::press(M::F1));
  const sim::RunResult r = runWholeProgram(pc, script);
  EXPECT_EQ(r.end, sim::RunEnd::kIdle);
  EXPECT_EQ(pc.peek(kHeadAddress), oldTail);
  EXPECT_EQ(pc.peek(kTailAddress), oldTail);
  EXPECT_EQ(screenText(pc, 4, 17, 18), " 0");
  EXPECT_EQ(screenText(pc, 5, 33, 47), "Buffer is empty");
  EXPECT_EQ(controlState.lastSeenTail, oldTail);
  // The keys' bytes stay in their slots and show as inactive rows.
  for (int slot = 1; slot <= GetParam().queued; ++slot) {
    EXPECT_EQ(screenText(pc, 6 + slot, 62, 69), "Inactive");
    EXPECT_EQ(pc.cell(6 + slot, 62).attribute, 0x03);
    EXPECT_EQ(screenText(pc, 6 + slot, 46, 59), "Lower case    ");
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, ClearBuffer,
                         ::testing::Values(ClearCase{"Empty", 0}, ClearCase{"ThreeKeys", 3},
                                           ClearCase{"Full", 15}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Commands, AKeyStoredAfterF1StaysQueuedAfterTheRestart) {
  SimulatedPc pc;
  queueKeys(pc, 2);
  Script script;
  script.atIdle(1, Script::press(M::F1));
  // F1's first operation reads the tail; the next writes the head. A key
  // arriving in between lands where the head is set and stays queued.
  bool pressed = false;
  uint32_t tailReadsAtF1 = 0;
  struct Driver final : sim::SimDriver {
    Script* inner;
    bool* pressed;
    uint32_t* reads;
    void atStep(SimulatedPc& pc, uint64_t step) override {
      inner->atStep(pc, step);
      if (*reads == 0 && pc.functionKeys().held(1)) *reads = pc.tailReads();
      if (*reads != 0 && !*pressed && pc.tailReads() == *reads + 1) {
        *pressed = true;
        pc.pressKey(M::B);
      }
    }
    bool atIdle(SimulatedPc& pc, uint32_t k) override { return inner->atIdle(pc, k); }
  } driver;
  driver.inner = &script;
  driver.pressed = &pressed;
  driver.reads = &tailReadsAtF1;
  runWholeProgram(pc, driver);
  ASSERT_TRUE(pressed);
  EXPECT_EQ(pc.peek(kHeadAddress), 34);
  EXPECT_EQ(pc.peek(kTailAddress), 36);
  EXPECT_EQ(screenText(pc, 4, 17, 18), " 1");
}

// F1 and F4 stay live during the 50 reads of F3 and the quit does not
// complete; F3 itself is held there.
struct DuringQuitCase {
  const char* name;
  MakeCode make;
  bool ends;
  int border;  // after the run
};

void PrintTo(const DuringQuitCase& c, std::ostream* out) {
  *out << c.name;
}

class DuringQuit : public ::testing::TestWithParam<DuringQuitCase> {};

TEST_P(DuringQuit, PressAfterTheFirstReads) {
  const DuringQuitCase& c = GetParam();
  SimulatedPc pc;
  queueKeys(pc, 3);
  struct Driver final : sim::SimDriver {
    MakeCode make = M::None;
    uint64_t quitStep = 0;
    bool pressed = false;
    void atStep(SimulatedPc& pc, uint64_t step) override {
      if (quitStep == 0 && pc.functionKeys().held(3)) quitStep = step;
      if (quitStep != 0 && !pressed && step == quitStep + 10) {
        pressed = true;
        pc.pressKey(make);
      }
    }
    bool atIdle(SimulatedPc& pc, uint32_t) override {
      if (quitStep == 0) {
        pc.pressKey(M::F3);
        return true;
      }
      return false;
    }
  } driver;
  driver.make = c.make;
  const sim::RunResult r = runWholeProgram(pc, driver);
  ASSERT_TRUE(driver.pressed);
  EXPECT_EQ(r.end == sim::RunEnd::kProgramEnded, c.ends);
  EXPECT_EQ(pc.borderColor(), c.border);
  if (c.ends) expectExitScreen(pc, kNiceDay);
  if (!c.ends) {
    EXPECT_NE(rightTrimmed(screenText(pc, 1)), kNiceDay);
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, DuringQuit,
                         ::testing::Values(DuringQuitCase{"F1Restarts", M::F1, false, 0},
                                           DuringQuitCase{"F4ShowsHelp", M::F4, false, 1},
                                           DuringQuitCase{"F3IsHeld", M::F3, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The drain makes exactly kDrainReads reads: a key that comes just before
// the last of them is taken out, one that comes just after stays queued.
TEST(Commands, TheDrainReadsFiftyTimes) {
  struct Case {
    uint64_t step;  // the key comes before this platform operation
    bool drained;
  };
  const uint64_t last = kDrainReads;
  for (const Case c : {Case{1, true}, Case{last, true}, Case{last + 1, false}}) {
    SimulatedPc pc;
    Script script;
    script.atStep(c.step, Script::press(M::A));
    runPieces(
        pc, [] { drainKeys(); }, script);
    EXPECT_EQ(pc.peek(kHeadAddress) == pc.peek(kTailAddress), c.drained)
        << "a key before step " << c.step;
  }
}

TEST(Commands, F2DuringTheQuitEndsWithItsOwnScreen) {
  SimulatedPc pc;
  queueKeys(pc, 15);
  Script script;
  script.atIdle(1, [](SimulatedPc& p) {
    p.pressKey(M::F3);
    p.pressKey(M::F2);  // delivered at the quit's first read
  });
  runWholeProgram(pc, script);
  expectExitScreen(pc, kExecuting);
  EXPECT_EQ(pc.peek(kHeadAddress), 30);  // nothing was drained
}

}  // namespace
}  // namespace ta::test
