#include <gtest/gtest.h>

#include "platform/keyboard_data_area.h"
#include "platform/sim/simulated_pc.h"

namespace ta::sim {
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
  uint8_t make;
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
        StoreCase{30, kNoModifier, 97, 30}, StoreCase{30, kShift, 65, 30},
        StoreCase{30, kCtrl, 1, 30}, StoreCase{30, kAlt, 0, 30}, StoreCase{59, kNoModifier, 0, 59},
        StoreCase{59, kShift, 0, 84}, StoreCase{59, kCtrl, 0, 94}, StoreCase{59, kAlt, 0, 104},
        StoreCase{75, kNoModifier, 0, 75}, StoreCase{75, kCtrl, 0, 115},
        StoreCase{87, kNoModifier, 0, 133}, StoreCase{3, kCtrl, 0, 3}, StoreCase{7, kCtrl, 30, 7},
        StoreCase{12, kCtrl, 31, 12}, StoreCase{28, kNoModifier, 13, 28},
        StoreCase{14, kNoModifier, 8, 14}, StoreCase{15, kShift, 0, 15},
        StoreCase{1, kNoModifier, 27, 1}, StoreCase{57, kNoModifier, 32, 57},
        StoreCase{2, kAlt, 0, 120}, StoreCase{13, kAlt, 0, 131}, StoreCase{73, kCtrl, 0, 132},
        StoreCase{43, kCtrl, 28, 43}, StoreCase{27, kCtrl, 29, 27}, StoreCase{68, kAlt, 0, 113},
        // Alt wins over Ctrl and Shift, Ctrl over Shift.
        StoreCase{30, kCtrl | kShift, 1, 30}, StoreCase{30, kAlt | kCtrl | kShift, 0, 30},
        // Keys only the enhanced keyboard's extended read hands out: 0xF0.
        StoreCase{1, kAlt, 0xF0, 1}, StoreCase{14, kAlt, 0xF0, 14}, StoreCase{26, kAlt, 0xF0, 26},
        StoreCase{27, kAlt, 0xF0, 27}, StoreCase{39, kAlt, 0xF0, 39}, StoreCase{41, kAlt, 0xF0, 41},
        StoreCase{43, kAlt, 0xF0, 43}, StoreCase{53, kAlt, 0xF0, 53}, StoreCase{55, kAlt, 0xF0, 55},
        StoreCase{74, kAlt, 0xF0, 74}, StoreCase{78, kAlt, 0xF0, 78},
        StoreCase{76, kNoModifier, 0xF0, 76},
        // Alt-Space stays a space; the enhanced codes of the pad and the 102nd key.
        StoreCase{57, kAlt, 32, 57}, StoreCase{55, kCtrl, 0, 150}, StoreCase{76, kCtrl, 0, 143},
        StoreCase{86, kShift, '|', 86}, StoreCase{87, kAlt, 0, 139}));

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

INSTANTIATE_TEST_SUITE_P(SimulatedPc, BiosStoresNothing,
                         ::testing::Values(StoreCase{15, kAlt, 0, 0}, StoreCase{86, kCtrl, 0, 0},
                                           StoreCase{86, kAlt, 0, 0}, StoreCase{39, kCtrl, 0, 0},
                                           StoreCase{13, kCtrl, 0, 0}, StoreCase{71, kAlt, 0, 0},
                                           StoreCase{82, kAlt, 0, 0}, StoreCase{83, kAlt, 0, 0}));

TEST(SimulatedPc, ModifierKeysAloneStoreNothing) {
  SimulatedPc pc;
  for (uint8_t make :
       {kMakeLeftShift, kMakeRightShift, kMakeCtrl, kMakeAlt, kMakeCapsLock, kMakeNumLock})
    pc.pressKey(make);
  pc.pressKey(2, kCtrl);  // Ctrl-1 has no code
  EXPECT_EQ(tail(pc), 30);
}

TEST(SimulatedPc, TheRingWrapsFrom60To30AndRefusesTheSixteenthKey) {
  SimulatedPc pc;
  pc.poke(kHeadAddress, 56);
  pc.poke(kTailAddress, 56);
  for (int i = 0; i < 14; ++i) pc.pressKey(30);
  EXPECT_EQ(tail(pc), 52);  // 56, 58, 60, 30 ... 50 hold keys
  EXPECT_EQ(pc.beeps(), 0u);
  pc.pressKey(48);  // 15th: the buffer is full after it
  EXPECT_EQ(tail(pc), 54);
  pc.pressKey(46);
  EXPECT_EQ(tail(pc), 54);
  EXPECT_EQ(pc.beeps(), 1u);
  EXPECT_EQ(slotAt(pc, 54).first, 0);  // nothing stored in the tail slot
}

TEST(SimulatedPc, AltNumericPadEntryStoresTheCharacterWithScanCodeZero) {
  SimulatedPc pc;
  pc.typeCharacter(130);
  EXPECT_EQ(slotAt(pc, 30), std::make_pair(130, 0));
}

TEST(SimulatedPc, ArmedFunctionKeysNeverReachTheBuffer) {
  SimulatedPc pc;
  pc.functionKeys().arm(2);
  for (uint8_t mods : {kNoModifier, kShift, kCtrl, kAlt}) pc.pressKey(60, mods);
  EXPECT_EQ(tail(pc), 30);
  EXPECT_TRUE(pc.functionKeys().pending(2));
  pc.pressKey(61);  // F3 is not armed
  EXPECT_EQ(slotAt(pc, 30), std::make_pair(0, 61));
}

TEST(SimulatedPc, ReadKeyRemovesTheOldestKeystroke) {
  SimulatedPc pc;
  pc.pressKey(30, kShift);
  pc.pressKey(72);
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
  pc.pressKey(30);
  pc.pressKey(31);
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
  pc.pressKey(kMakeScrollLock, kCtrl);
  EXPECT_EQ(tail(pc), 32);
  EXPECT_EQ(pc.readKey().bytes[0], 3);
}

TEST(SimulatedPc, GarbagePointersNeverWriteOutsideTheDataArea) {
  SimulatedPc pc;
  pc.poke(kHeadAddress, 0);
  pc.poke(kTailAddress, 255);
  pc.pressKey(30);  // must not crash; the byte past 0x4FF does not exist
  EXPECT_EQ(pc.peek(0x4FF), 97);
  EXPECT_EQ(pc.peek(0x500), 0);
}

}  // namespace
}  // namespace ta::sim
