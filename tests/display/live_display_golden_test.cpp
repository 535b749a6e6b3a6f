// The live display, cell for cell and colour for colour, in the buffer
// states that matter: empty, a few keys, the ring's wrap, full, and slots
// that still hold keys already taken out.
#include <gtest/gtest.h>

#include "control/startup.h"
#include "decode/key_names.h"
#include "display/frame.h"
#include "platform/bios_data_area.h"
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
  pc.pressKey(M::A, kShift);
  runWholeProgram(pc);
  EXPECT_TRUE(matchesGolden(pc, "one_key"));
}

TEST(GoldenScreen, ThreeKeysCapitalAEnterCursorUp) {
  SimulatedPc pc;
  pc.pressKey(M::A, kShift);
  pc.pressKey(M::Enter);
  pc.pressKey(M::Up);
  runWholeProgram(pc);
  EXPECT_TRUE(matchesGolden(pc, "three_keys"));
}

// Head on slot 14; the third key goes into slot 16 and the tail wraps to 30.
TEST(GoldenScreen, TailWrappedToTheRingStart) {
  SimulatedPc pc;
  emptyBufferAt(pc, 56);
  pc.pressKey(M::LeftBracket, kShift);  // '{'
  pc.pressKey(M::Up);
  pc.pressKey(M::A, kCtrl);  // SOH
  ASSERT_EQ(pc.peek(kTailAddress), 30);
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
  ASSERT_EQ(pc.peek(kTailAddress), 34);
  runWholeProgram(pc);
  EXPECT_TRUE(matchesGolden(pc, "wrapped"));
}

// Fifteen keys of every kind from slot 1; the sixteenth is refused.
TEST(GoldenScreen, FullAtTheRingStart) {
  SimulatedPc pc;
  pc.pressKey(M::A);
  pc.pressKey(M::Digit1, kShift);  // '!'
  pc.pressKey(M::Digit5);
  pc.pressKey(M::Space);
  pc.pressKey(M::Tab);
  pc.pressKey(M::Enter);
  pc.pressKey(M::Esc);
  pc.pressKey(M::Backspace);
  pc.pressKey(M::Enter, kCtrl);  // line feed
  pc.pressKey(M::F5);
  pc.pressKey(M::F6, kShift);
  pc.pressKey(M::Q, kAlt);
  pc.pressKey(M::Home);
  pc.pressKey(M::F11);           // extended code 133, the enhanced keyboard's
  pc.pressKey(M::Right, kCtrl);  // "Ctrl-Cursor Right", cut to 14
  pc.pressKey(M::Z);
  ASSERT_EQ(pc.beeps(), 1u);
  runWholeProgram(pc);
  EXPECT_TRUE(matchesGolden(pc, "full_ring_start"));
}

// The enhanced keyboard's keys, as its BIOS stores them: grey keys after
// 0xE0 (the pad's twin keeps 0), the codes above 132, and the keys only the
// extended read hands out after 0xF0; each shows as the key it is, with its
// bytes as stored. The character 224 typed on the pad stays a character.
TEST(GoldenScreen, TheEnhancedKeyboardsKeys) {
  constexpr bool kGrey = true;
  SimulatedPc pc;
  pc.pressKey(M::Up, kNoModifier, kGrey);  // 224  72
  pc.pressKey(M::Up);                      //   0  72, the pad's
  pc.pressKey(M::Home, kNoModifier, kGrey);
  pc.pressKey(M::Del, kNoModifier, kGrey);
  pc.pressKey(M::Up, kCtrl, kGrey);  // 224 141
  pc.pressKey(M::F11);               //   0 133
  pc.pressKey(M::F11, kShift);
  pc.pressKey(M::Slash, kCtrl, kGrey);  //   0 149
  pc.pressKey(M::Up, kAlt, kGrey);      //   0 152
  pc.pressKey(M::Enter, kAlt, kGrey);   //   0 166, the last code
  pc.pressKey(M::Esc, kAlt);            // 240   1
  pc.pressKey(M::LeftBracket, kAlt);
  pc.pressKey(M::Pad5);  // 240  76
  pc.typeCharacter(224);
  runWholeProgram(pc);
  EXPECT_TRUE(matchesGolden(pc, "enhanced_keys"));
}

// Head on slot 6; the fifteen keys wrap round to slot 4 and the tail stops
// on slot 5.
TEST(GoldenScreen, FullWrapped) {
  SimulatedPc pc;
  emptyBufferAt(pc, 40);
  pc.pressKey(M::T, kShift);
  const MakeCode keys[14] = {M::H,     M::E, M::Space, M::Q, M::U, M::I, M::C, M::K,
                             M::Space, M::B, M::R,     M::O, M::W, M::N};  // "The quick brown"
  for (MakeCode k : keys) pc.pressKey(k);
  ASSERT_EQ(pc.peek(kTailAddress), 38);
  runWholeProgram(pc);
  EXPECT_TRUE(matchesGolden(pc, "full_wrapped"));
}

// Three keys are taken out behind the program's back (the head moves to the
// tail, which alone shows nothing), then a new key moves the tail: the old
// keys stay in their slots, decoded, but inactive.
TEST(GoldenScreen, InactiveSlotsStillHoldingOldKeys) {
  SimulatedPc pc;
  pc.pressKey(M::H, kShift);
  pc.pressKey(M::I);
  pc.pressKey(M::Digit1, kShift);
  Script script;
  script.atIdle(1, [](SimulatedPc& p) {
    p.poke(kHeadAddress, p.peek(kTailAddress));
    p.pressKey(M::X);
  });
  runWholeProgram(pc, script);
  EXPECT_TRUE(matchesGolden(pc, "inactive_old_keys"));
}

}  // namespace
}  // namespace ta::test
