// The live display, cell for cell and colour for colour, in the buffer
// states that matter: empty, a few keys, the ring's wrap, full, and slots
// that still hold keys already taken out.
#include <gtest/gtest.h>

#include "control/program_state.h"
#include "control/startup.h"
#include "decode/key_names.h"
#include "display/frame.h"
#include "support/golden_screen.h"
#include "support/pc_harness.h"

namespace ta::test {
namespace {

using sim::kAlt;
using sim::kCtrl;
using sim::kShift;

TEST(GoldenScreen, FrameRightAfterDrawFrame) {
  SimulatedPc pc;
  runPieces(pc, [] {
    initVariables();
    setupScreen();
    loadKeyNames();
    drawFrame();
  });
  EXPECT_TRUE(matchesGolden(pc, "frame"));
}

TEST(GoldenScreen, EmptyBufferAfterStart) {
  SimulatedPc pc;
  runWholeProgram(pc);
  EXPECT_TRUE(matchesGolden(pc, "empty_start"));
}

TEST(GoldenScreen, OneKey) {
  SimulatedPc pc;
  pc.pressKey(kMakeA, kShift);
  runWholeProgram(pc);
  EXPECT_TRUE(matchesGolden(pc, "one_key"));
}

TEST(GoldenScreen, ThreeKeysCapitalAEnterCursorUp) {
  SimulatedPc pc;
  pc.pressKey(kMakeA, kShift);
  pc.pressKey(kMakeEnter);
  pc.pressKey(kMakeUp);
  runWholeProgram(pc);
  EXPECT_TRUE(matchesGolden(pc, "three_keys"));
}

// Head on slot 14; the third key goes into slot 16 and the tail wraps to 30.
TEST(GoldenScreen, TailWrappedToTheRingStart) {
  SimulatedPc pc;
  emptyBufferAt(pc, 56);
  pc.pressKey(kMakeLeftBracket, kShift);  // '{'
  pc.pressKey(kMakeUp);
  pc.pressKey(kMakeA, kCtrl);  // SOH
  ASSERT_EQ(pc.peek(0x41C), 30);
  runWholeProgram(pc);
  EXPECT_TRUE(matchesGolden(pc, "tail_wrapped"));
}

// Head on slot 15, keys in 15, 16, 1 and 2: characters typed on the numeric
// pad, which only the upper half of the character set has names for.
TEST(GoldenScreen, WrappedBuffer) {
  SimulatedPc pc;
  emptyBufferAt(pc, 58);
  pc.typeCharacter(130);  // e acute
  pc.typeCharacter(201);  // double-line corner
  pc.typeCharacter(227);  // pi
  pc.typeCharacter(255);
  ASSERT_EQ(pc.peek(0x41C), 34);
  runWholeProgram(pc);
  EXPECT_TRUE(matchesGolden(pc, "wrapped"));
}

// Fifteen keys of every kind from slot 1; the sixteenth is refused.
TEST(GoldenScreen, FullAtTheRingStart) {
  SimulatedPc pc;
  pc.pressKey(kMakeA);
  pc.pressKey(kMake1, kShift);  // '!'
  pc.pressKey(kMake5);
  pc.pressKey(kMakeSpace);
  pc.pressKey(kMakeTab);
  pc.pressKey(kMakeEnter);
  pc.pressKey(kMakeEsc);
  pc.pressKey(kMakeBackspace);
  pc.pressKey(kMakeEnter, kCtrl);  // line feed
  pc.pressKey(kMakeF5);
  pc.pressKey(kMakeF6, kShift);
  pc.pressKey(kMakeQ, kAlt);
  pc.pressKey(kMakeHome);
  pc.pressKey(kMakeF11);           // extended code 133, beyond the names
  pc.pressKey(kMakeRight, kCtrl);  // "Ctrl-Cursor Right", cut to 14
  pc.pressKey(kMakeZ);
  ASSERT_EQ(pc.beeps(), 1u);
  runWholeProgram(pc);
  EXPECT_TRUE(matchesGolden(pc, "full_ring_start"));
}

// Head on slot 6; the fifteen keys wrap round to slot 4 and the tail stops
// on slot 5.
TEST(GoldenScreen, FullWrapped) {
  SimulatedPc pc;
  emptyBufferAt(pc, 40);
  const uint8_t keys[15][2] = {{20, kShift}, {35, 0}, {18, 0}, {57, 0}, {16, 0}, {22, 0},
                               {23, 0},      {46, 0}, {37, 0}, {57, 0}, {48, 0}, {19, 0},
                               {24, 0},      {17, 0}, {49, 0}};  // "The quick brown"
  for (const auto& k : keys) pc.pressKey(k[0], k[1]);
  ASSERT_EQ(pc.peek(0x41C), 38);
  runWholeProgram(pc);
  EXPECT_TRUE(matchesGolden(pc, "full_wrapped"));
}

// Three keys are taken out behind the program's back (the head moves to the
// tail, which alone shows nothing), then a new key moves the tail: the old
// keys stay in their slots, decoded, but inactive.
TEST(GoldenScreen, InactiveSlotsStillHoldingOldKeys) {
  SimulatedPc pc;
  pc.pressKey(kMakeH, kShift);
  pc.pressKey(kMakeI);
  pc.pressKey(kMake1, kShift);
  Script script;
  script.atIdle(1, [](SimulatedPc& p) {
    p.poke(0x41A, p.peek(0x41C));
    p.pressKey(kMakeX);
  });
  runWholeProgram(pc, script);
  EXPECT_TRUE(matchesGolden(pc, "inactive_old_keys"));
}

}  // namespace
}  // namespace ta::test
