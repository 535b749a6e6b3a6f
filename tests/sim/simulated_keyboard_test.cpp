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
  const char* key;  // the make code's name
  uint8_t modifiers;
  int character, scan;
};
#define KEY(name) M::name, #name

// The case's name: the modifiers held, then the key, as "CtrlShiftA".
std::string caseName(const StoreCase& c) {
  std::string name;
  if (c.modifiers & kAlt) name += "Alt";
  if (c.modifiers & kCtrl) name += "Ctrl";
  if (c.modifiers & kShift) name += "Shift";
  return name + c.key;
}
void PrintTo(const StoreCase& c, std::ostream* out) {
  *out << caseName(c);
}
std::string nameOf(const ::testing::TestParamInfo<StoreCase>& info) {
  return caseName(info.param);
}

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
        StoreCase{KEY(A), kNoModifier, 97, 30}, StoreCase{KEY(A), kShift, 65, 30},
        StoreCase{KEY(A), kCtrl, 1, 30}, StoreCase{KEY(A), kAlt, 0, 30},
        StoreCase{KEY(F1), kNoModifier, 0, 59}, StoreCase{KEY(F1), kShift, 0, 84},
        StoreCase{KEY(F1), kCtrl, 0, 94}, StoreCase{KEY(F1), kAlt, 0, 104},
        StoreCase{KEY(Left), kNoModifier, 0, 75}, StoreCase{KEY(Left), kCtrl, 0, 115},
        StoreCase{KEY(F11), kNoModifier, 0, 133}, StoreCase{KEY(Digit2), kCtrl, 0, 3},
        StoreCase{KEY(Digit6), kCtrl, 30, 7}, StoreCase{KEY(Minus), kCtrl, 31, 12},
        StoreCase{KEY(Enter), kNoModifier, 13, 28}, StoreCase{KEY(Backspace), kNoModifier, 8, 14},
        StoreCase{KEY(Tab), kShift, 0, 15}, StoreCase{KEY(Esc), kNoModifier, 27, 1},
        StoreCase{KEY(Space), kNoModifier, 32, 57}, StoreCase{KEY(Digit1), kAlt, 0, 120},
        StoreCase{KEY(Equals), kAlt, 0, 131}, StoreCase{KEY(PgUp), kCtrl, 0, 132},
        StoreCase{KEY(Backslash), kCtrl, 28, 43}, StoreCase{KEY(RightBracket), kCtrl, 29, 27},
        StoreCase{KEY(F10), kAlt, 0, 113},
        // Alt wins over Ctrl and Shift, Ctrl over Shift.
        StoreCase{KEY(A), kCtrl | kShift, 1, 30}, StoreCase{KEY(A), kAlt | kCtrl | kShift, 0, 30},
        // Keys only the enhanced keyboard's extended read hands out: 0xF0.
        StoreCase{KEY(Esc), kAlt, 0xF0, 1}, StoreCase{KEY(Backspace), kAlt, 0xF0, 14},
        StoreCase{KEY(LeftBracket), kAlt, 0xF0, 26}, StoreCase{KEY(RightBracket), kAlt, 0xF0, 27},
        StoreCase{KEY(Semicolon), kAlt, 0xF0, 39}, StoreCase{KEY(Grave), kAlt, 0xF0, 41},
        StoreCase{KEY(Backslash), kAlt, 0xF0, 43}, StoreCase{KEY(Slash), kAlt, 0xF0, 53},
        StoreCase{KEY(PadStar), kAlt, 0xF0, 55}, StoreCase{KEY(PadMinus), kAlt, 0xF0, 74},
        StoreCase{KEY(PadPlus), kAlt, 0xF0, 78}, StoreCase{KEY(Pad5), kNoModifier, 0xF0, 76},
        // Alt-Space stays a space; the enhanced codes of the pad and the 102nd key.
        StoreCase{KEY(Space), kAlt, 32, 57}, StoreCase{KEY(PadStar), kCtrl, 0, 150},
        StoreCase{KEY(Pad5), kCtrl, 0, 143}, StoreCase{KEY(Extra102), kShift, '|', 86},
        StoreCase{KEY(F11), kAlt, 0, 139}),
    nameOf);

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
    ::testing::Values(StoreCase{KEY(Tab), kAlt, 0, 0}, StoreCase{KEY(Extra102), kCtrl, 0, 0},
                      StoreCase{KEY(Extra102), kAlt, 0, 0}, StoreCase{KEY(Semicolon), kCtrl, 0, 0},
                      StoreCase{KEY(Equals), kCtrl, 0, 0}, StoreCase{KEY(Home), kAlt, 0, 0},
                      StoreCase{KEY(Ins), kAlt, 0, 0}, StoreCase{KEY(Del), kAlt, 0, 0}),
    nameOf);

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
    // The number the BIOS gathers in the data area while the entry is open.
    EXPECT_EQ(pc.altEntryOpen() ? pc.peek(kAltNumberAddress) : 0, c.soFar) << c.what;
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
