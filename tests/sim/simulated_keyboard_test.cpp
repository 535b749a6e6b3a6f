#include <gtest/gtest.h>

#include <string>

#include "platform/keyboard_data_area.h"
#include "support/pc_harness.h"

namespace ta::test {
namespace {

int head(const SimulatedPc& pc) {
  return pc.peek(kHeadAddress);
}
int tail(const SimulatedPc& pc) {
  return pc.peek(kTailAddress);
}
std::pair<int, int> slotAt(const SimulatedPc& pc, int offset) {
  return {pc.peek(kBiosDataStart + offset), pc.peek(kBiosDataStart + offset + 1)};
}

struct StoreCase {
  MakeCode make;
  uint8_t modifiers;
  int character, scan;
};

class BiosStores : public ::testing::TestWithParam<StoreCase> {};

TEST_P(BiosStores, TheTwoBytesOfAKeyPress) {
  const StoreCase& c = GetParam();
  SimulatedPc pc;
  pc.pressKey(c.make, c.modifiers);
  EXPECT_EQ(tail(pc), 32);
  EXPECT_EQ(slotAt(pc, 30), std::make_pair(c.character, c.scan));
}

INSTANTIATE_TEST_SUITE_P(
    SimulatedPc, BiosStores,
    ::testing::Values(
        StoreCase{M::A, kNoModifier, 97, 30}, StoreCase{M::A, kShift, 65, 30},
        StoreCase{M::A, kCtrl, 1, 30}, StoreCase{M::A, kAlt, 0, 30},
        StoreCase{M::F1, kNoModifier, 0, 59}, StoreCase{M::F1, kShift, 0, 84},
        StoreCase{M::F1, kCtrl, 0, 94}, StoreCase{M::F1, kAlt, 0, 104},
        StoreCase{M::Left, kNoModifier, 0, 75}, StoreCase{M::Left, kCtrl, 0, 115},
        StoreCase{M::F11, kNoModifier, 0, 133}, StoreCase{M::Digit2, kCtrl, 0, 3},
        StoreCase{M::Digit6, kCtrl, 30, 7}, StoreCase{M::Minus, kCtrl, 31, 12},
        StoreCase{M::Enter, kNoModifier, 13, 28}, StoreCase{M::Backspace, kNoModifier, 8, 14},
        StoreCase{M::Tab, kShift, 0, 15}, StoreCase{M::Esc, kNoModifier, 27, 1},
        StoreCase{M::Space, kNoModifier, 32, 57}, StoreCase{M::Digit1, kAlt, 0, 120},
        StoreCase{M::Equals, kAlt, 0, 131}, StoreCase{M::PgUp, kCtrl, 0, 132},
        StoreCase{M::Backslash, kCtrl, 28, 43}, StoreCase{M::RightBracket, kCtrl, 29, 27},
        StoreCase{M::F10, kAlt, 0, 113},
        // Alt wins over Ctrl and Shift, Ctrl over Shift.
        StoreCase{M::A, kCtrl | kShift, 1, 30}, StoreCase{M::A, kAlt | kCtrl | kShift, 0, 30},
        // Keys only the enhanced keyboard's extended read hands out: 0xF0.
        StoreCase{M::Esc, kAlt, 0xF0, 1}, StoreCase{M::Backspace, kAlt, 0xF0, 14},
        StoreCase{M::LeftBracket, kAlt, 0xF0, 26}, StoreCase{M::RightBracket, kAlt, 0xF0, 27},
        StoreCase{M::Semicolon, kAlt, 0xF0, 39}, StoreCase{M::Grave, kAlt, 0xF0, 41},
        StoreCase{M::Backslash, kAlt, 0xF0, 43}, StoreCase{M::Slash, kAlt, 0xF0, 53},
        StoreCase{M::PadStar, kAlt, 0xF0, 55}, StoreCase{M::PadMinus, kAlt, 0xF0, 74},
        StoreCase{M::PadPlus, kAlt, 0xF0, 78}, StoreCase{M::Pad5, kNoModifier, 0xF0, 76},
        // Alt-Space stays a space; the enhanced codes of the pad and the 102nd key.
        StoreCase{M::Space, kAlt, 32, 57}, StoreCase{M::PadStar, kCtrl, 0, 150},
        StoreCase{M::Pad5, kCtrl, 0, 143}, StoreCase{M::Extra102, kShift, '|', 86},
        StoreCase{M::F11, kAlt, 0, 139}));

// Combinations the BIOS has no code for. Alt with a pad digit stores
// nothing on the press: the number is stored when Alt goes up.
class BiosStoresNothing : public ::testing::TestWithParam<StoreCase> {};

TEST_P(BiosStoresNothing, TheTailStays) {
  const StoreCase& c = GetParam();
  SimulatedPc pc;
  pc.pressKey(c.make, c.modifiers);
  EXPECT_EQ(tail(pc), 30);
  EXPECT_EQ(pc.beeps(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    SimulatedPc, BiosStoresNothing,
    ::testing::Values(StoreCase{M::Tab, kAlt, 0, 0}, StoreCase{M::Extra102, kCtrl, 0, 0},
                      StoreCase{M::Extra102, kAlt, 0, 0}, StoreCase{M::Semicolon, kCtrl, 0, 0},
                      StoreCase{M::Equals, kCtrl, 0, 0}, StoreCase{M::Home, kAlt, 0, 0},
                      StoreCase{M::Ins, kAlt, 0, 0}, StoreCase{M::Del, kAlt, 0, 0}));

TEST(SimulatedPc, ModifierKeysAloneStoreNothing) {
  SimulatedPc pc;
  for (MakeCode make : {M::LeftShift, M::RightShift, M::Ctrl, M::Alt, M::CapsLock, M::NumLock})
    pc.pressKey(make);
  pc.pressKey(M::Digit1, kCtrl);  // Ctrl-1 has no code
  EXPECT_EQ(tail(pc), 30);
}

TEST(SimulatedPc, TheRingWrapsFrom60To30AndRefusesTheSixteenthKey) {
  SimulatedPc pc;
  pc.poke(kHeadAddress, 56);
  pc.poke(kTailAddress, 56);
  for (int i = 0; i < 14; ++i) pc.pressKey(M::A);
  EXPECT_EQ(tail(pc), 52);  // 56, 58, 60, 30 ... 50 hold keys
  EXPECT_EQ(pc.beeps(), 0u);
  pc.pressKey(M::B);  // 15th: the buffer is full after it
  EXPECT_EQ(tail(pc), 54);
  pc.pressKey(M::C);
  EXPECT_EQ(tail(pc), 54);
  EXPECT_EQ(pc.beeps(), 1u);
  EXPECT_EQ(slotAt(pc, 54).first, 0);  // nothing stored in the tail slot
}

TEST(SimulatedPc, AltNumericPadEntryStoresTheCharacterWithScanCodeZero) {
  SimulatedPc pc;
  pc.typeCharacter(130);
  EXPECT_EQ(slotAt(pc, 30), std::make_pair(130, 0));
}

// A keyboard that reports whole presses never says when Alt goes up: its
// Alt + pad entry ends at the next other key or report, or when told.
TEST(SimulatedPc, WholePressAltPadEntryEndsAtTheNextOtherKeyOrWhenTold) {
  struct Case {
    const char* what;
    void (*presses)(SimulatedPc&);
    const char* queued;
    uint8_t soFar;  // what the entry has come to before it ends
  };
  const Case cases[] = {
      {"pad 6, pad 5, then x",
       [](SimulatedPc& pc) {
         pc.pressKey(M::Right, kAlt);
         pc.pressKey(M::Pad5, kAlt);
         pc.pressKey(M::X);
       },
       "65/0 120/45", 0},
      {"pad 6, pad 6, then told",
       [](SimulatedPc& pc) {
         pc.pressKey(M::Right, kAlt);
         pc.pressKey(M::Right, kAlt);
       },
       "66/0", 66},
      {"ended by a key going down",
       [](SimulatedPc& pc) {
         pc.pressKey(M::Up, kAlt);
         pc.keyDown(M::B);
       },
       "8/0 98/48", 0},
      {"ended by a character",
       [](SimulatedPc& pc) {
         pc.pressKey(M::Up, kAlt);
         pc.typeCharacter(130);
       },
       "8/0 130/0", 0},
      {"the grey Alt-Home is no digit", [](SimulatedPc& pc) { pc.pressKey(M::Home, kAlt, true); },
       "0/151", 0},
      {"nor is Ctrl-Alt with the pad", [](SimulatedPc& pc) { pc.pressKey(M::Home, kCtrl | kAlt); },
       "", 0},
  };
  for (const Case& c : cases) {
    SimulatedPc pc;
    c.presses(pc);
    EXPECT_EQ(pc.altEntrySoFar(), c.soFar) << c.what;
    EXPECT_EQ(pc.endAltEntry(), c.soFar != 0) << c.what;
    EXPECT_FALSE(pc.endAltEntry()) << c.what << ": ended twice";
    EXPECT_EQ(queued(pc), c.queued) << c.what;
  }
}

void capsLockPressed(SimulatedPc& pc) {
  pc.keyDown(M::CapsLock);
  pc.keyUp(M::CapsLock);
}

// A keyboard that reports with each key what is held and which locks are
// on: the keyboard's own state follows the report before the key counts.
TEST(SimulatedPc, KeysReportedWithWhatIsHeldBringTheKeyboardInStep) {
  using ta::sim::HeldReport;
  using ta::sim::LockReport;
  struct Case {
    const char* what;
    void (*before)(SimulatedPc&);
    HeldReport held;
    const char* queued;
  };
  const Case cases[] = {
      {"Shift held that the keyboard missed", [](SimulatedPc&) {}, {kShift}, "65/30"},
      {"Shift let go unseen", [](SimulatedPc& pc) { pc.keyDown(M::RightShift); }, {}, "97/30"},
      {"Ctrl let go unseen on the right",
       [](SimulatedPc& pc) { pc.keyDown(M::Ctrl, true); },
       {},
       "97/30"},
      {"Alt let go unseen stores its pad entry",
       [](SimulatedPc& pc) {
         pc.keyDown(M::Alt);
         pc.keyDown(M::Right);
         pc.keyUp(M::Right);
       },
       {},
       "6/0 97/30"},
      {"Caps Lock on", [](SimulatedPc&) {}, {0, LockReport::kOn}, "65/30"},
      {"Caps Lock off", capsLockPressed, {0, LockReport::kOff}, "97/30"},
      {"Caps Lock unknown", capsLockPressed, {}, "65/30"},
  };
  for (const Case& c : cases) {
    SimulatedPc pc;
    c.before(pc);
    pc.keyDown(M::A, false, c.held);
    EXPECT_EQ(queued(pc), c.queued) << c.what;
  }
  // Num Lock too; and a lock key itself is the news, whatever came with it.
  SimulatedPc pc;
  pc.keyDown(M::Home, false, HeldReport{0, LockReport::kUnknown, LockReport::kOn});
  pc.keyDown(M::NumLock, false, HeldReport{0, LockReport::kUnknown, LockReport::kOn});
  pc.keyDown(M::Home, false, HeldReport{});
  EXPECT_EQ(queued(pc), "55/71 0/71");
}

TEST(SimulatedPc, ArmedFunctionKeysNeverReachTheBuffer) {
  SimulatedPc pc;
  pc.functionKeys().arm(2);
  for (uint8_t mods : {kNoModifier, kShift, kCtrl, kAlt}) pc.pressKey(M::F2, mods);
  EXPECT_EQ(tail(pc), 30);
  EXPECT_TRUE(pc.functionKeys().pending(2));
  pc.pressKey(M::F3);  // F3 is not armed
  EXPECT_EQ(slotAt(pc, 30), std::make_pair(0, 61));
}

TEST(SimulatedPc, ReadKeyRemovesTheOldestKeystroke) {
  SimulatedPc pc;
  pc.pressKey(M::A, kShift);
  pc.pressKey(M::Up);
  KeyText k = pc.readKey();
  ASSERT_EQ(k.length, 1);
  EXPECT_EQ(k.bytes[0], 'A');
  k = pc.readKey();
  ASSERT_EQ(k.length, 2);
  EXPECT_EQ(k.bytes[0], 0);
  EXPECT_EQ(k.bytes[1], 72);
  EXPECT_TRUE(pc.readKey().empty());
  EXPECT_EQ(head(pc), 34);
}

TEST(SimulatedPc, CtrlBreakEmptiesTheRingQueuesZeroZeroAndReadsAsCharacter3) {
  SimulatedPc pc;
  pc.poke(kHeadAddress, 44);
  pc.poke(kTailAddress, 44);
  pc.pressKey(M::A);
  pc.pressKey(M::S);
  pc.pressCtrlBreak();
  EXPECT_EQ(head(pc), 30);
  EXPECT_EQ(tail(pc), 32);
  EXPECT_EQ(slotAt(pc, 30), std::make_pair(0, 0));
  KeyText k = pc.readKey();
  ASSERT_EQ(k.length, 1);
  EXPECT_EQ(k.bytes[0], 3);
  EXPECT_EQ(head(pc), 30);  // removed nothing
  k = pc.readKey();
  ASSERT_EQ(k.length, 2);
  EXPECT_EQ(k.bytes[1], 0);
  EXPECT_TRUE(pc.readKey().empty());
}

TEST(SimulatedPc, CtrlScrollLockIsCtrlBreak) {
  SimulatedPc pc;
  pc.pressKey(M::ScrollLock, kCtrl);
  EXPECT_EQ(tail(pc), 32);
  EXPECT_EQ(pc.readKey().bytes[0], 3);
}

TEST(SimulatedPc, GarbagePointersNeverWriteOutsideTheDataArea) {
  SimulatedPc pc;
  pc.poke(kHeadAddress, 0);
  pc.poke(kTailAddress, 255);
  pc.pressKey(M::A);  // must not crash; the byte past 0x4FF does not exist
  EXPECT_EQ(pc.peek(0x4FF), 97);
  EXPECT_EQ(pc.peek(0x500), 0);
}

}  // namespace
}  // namespace ta::test
