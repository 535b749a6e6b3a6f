// The key-name tables: every text exactly, inner spaces included.
#include "decode/key_names.h"

#include <gtest/gtest.h>

#include <string>

#include "decode/expected_key_names.h"

namespace ta::test {
namespace {

std::string str(Text t) {
  return std::string(t.bytes, t.length);
}

TEST(KeyNames, EveryControlName) {
  for (int c = 0; c < 32; ++c)
    EXPECT_EQ(str(keyNames.controlNames[c]), kExpectedControlNames[c]) << "code " << c;
}

TEST(KeyNames, EveryExtendedNameOfTheOriginalKeyboard) {
  for (int e = 0; e <= 132; ++e) {
    EXPECT_EQ(str(keyNames.extendedNames[e]), expectedExtendedName(e)) << "code " << e;
    EXPECT_EQ(str(extendedName(static_cast<uint8_t>(e))), expectedExtendedName(e)) << "code " << e;
  }
}

// The enhanced keyboard's codes go on from 133 to 166, with three gaps no
// key fills (Alt with the pad's -, 5 and +); beyond 166 nothing is named.
TEST(KeyNames, TheEnhancedCodesAbove132) {
  for (int e = 133; e <= 255; ++e) {
    const std::string name = str(extendedName(static_cast<uint8_t>(e)));
    const bool gap = e == 154 || e == 156 || e == 158 || e > 166;
    EXPECT_EQ(name == kUndefinedName, gap) << "code " << e << ": " << name;
    EXPECT_LE(name.size(), gap ? kUndefinedName.size() : 14u) << "code " << e << ": " << name;
  }
  EXPECT_EQ(str(extendedName(133)), "F11");
  EXPECT_EQ(str(extendedName(166)), "Alt-Pad Enter");
}

TEST(KeyNames, NinetyEightNamedAndTheListedCodesUndefined) {
  int named = 0;
  for (int e = 0; e <= 132; ++e)
    if (str(keyNames.extendedNames[e]) != kUndefinedName) ++named;
  EXPECT_EQ(named, 98);

  const int undefined[] = {1,  2,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 26, 27, 28, 29, 39,
                           40, 41, 42, 43, 51, 52, 53, 54, 55, 56, 57, 58, 69, 70, 74, 76, 78};
  EXPECT_EQ(sizeof undefined / sizeof undefined[0], 35u);
  for (int e : undefined) EXPECT_EQ(str(keyNames.extendedNames[e]), kUndefinedName) << e;
}

TEST(KeyNames, ModifierPaddingAndTheLongestTextsKept) {
  struct Case {
    int code;
    int length;
  } cases[] = {{16, 7}, {131, 8}, {93, 10}, {103, 10}, {113, 10}, {116, 17}, {115, 16}};
  for (const Case& c : cases) EXPECT_EQ(keyNames.extendedNames[c.code].length, c.length) << c.code;
  // The letter of an Alt-letter name is its 7th character; the key of a
  // function-key or digit-row name starts at its 8th.
  EXPECT_EQ(keyNames.extendedNames[16].at(6), 'Q');
  EXPECT_EQ(keyNames.extendedNames[84].at(7), 'F');
  EXPECT_EQ(keyNames.extendedNames[94].at(7), 'F');
  EXPECT_EQ(keyNames.extendedNames[104].at(7), 'F');
  EXPECT_EQ(keyNames.extendedNames[120].at(7), '1');
  // F11 and F12 keep the function keys' columns.
  for (int e : {135, 136, 137, 138, 139, 140}) {
    EXPECT_EQ(extendedName(static_cast<uint8_t>(e)).length, 10) << e;
    EXPECT_EQ(extendedName(static_cast<uint8_t>(e)).at(7), 'F') << e;
  }
  EXPECT_EQ(keyNames.controlNames[13].length, 20);
  EXPECT_NE(str(keyNames.controlNames[0]), str(keyNames.extendedNames[3]));
}

}  // namespace
}  // namespace ta::test
