// The decoding of slots: glyphs, types, descriptions, and how each slot
// stands to the pointers.
#include "decode/keystroke_decoding.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "buffer/buffer_state.h"
#include "decode/expected_key_names.h"
#include "decode/slot_classification.h"
#include "support/pc_harness.h"

namespace ta::test {
namespace {

std::string str(Text t) {
  return std::string(t.bytes, t.length);
}

uint16_t firstByteAddress(int slot) {
  return static_cast<uint16_t>(2 * slot + 28 + 1024);
}

// Decodes slot 5 holding the two bytes, with three keys queued in slots 1-3.
KeystrokeInfo decodeBytes(uint8_t first, uint8_t second) {
  SimulatedPc pc;
  pc.poke(firstByteAddress(5), first);
  pc.poke(firstByteAddress(5) + 1, second);
  KeystrokeInfo info{};
  runPieces(pc, [&] {
    setPointers(30, 36);
    info = decodeKeystroke(5);
  });
  return info;
}

TEST(GlyphForByte, ZeroIsTheSmallSquareControlsADotTheRestThemselves) {
  EXPECT_EQ(glyphForByte(0), 254);
  for (int b = 1; b <= 31; ++b) EXPECT_EQ(glyphForByte(static_cast<uint8_t>(b)), '.') << b;
  for (int b = 32; b <= 255; ++b) EXPECT_EQ(glyphForByte(static_cast<uint8_t>(b)), b) << b;
}

struct StandardCase {
  int firstByte;
  const char* description;
};

void PrintTo(const StandardCase& c, std::ostream* out) {
  *out << "Byte" << c.firstByte;
}

class StandardRanges : public ::testing::TestWithParam<StandardCase> {};

TEST_P(StandardRanges, EveryBoundaryOfTheRangeTable) {
  const StandardCase& c = GetParam();
  const KeystrokeInfo k = decodeBytes(static_cast<uint8_t>(c.firstByte), 99);
  EXPECT_EQ(k.firstByte, c.firstByte);
  EXPECT_EQ(k.secondByte, 99);
  EXPECT_EQ(k.glyph, c.firstByte);
  EXPECT_EQ(str(k.keyType), "Standard");
  EXPECT_EQ(str(k.description), c.description);
}

INSTANTIATE_TEST_SUITE_P(
    Boundaries, StandardRanges,
    ::testing::Values(StandardCase{32, "Space"}, StandardCase{33, "Punctuation"},
                      StandardCase{47, "Punctuation"}, StandardCase{48, "Numeric"},
                      StandardCase{57, "Numeric"}, StandardCase{58, "Punctuation"},
                      StandardCase{64, "Punctuation"}, StandardCase{65, "Capital letter"},
                      StandardCase{90, "Capital letter"}, StandardCase{91, "Punctuation"},
                      StandardCase{96, "Punctuation"}, StandardCase{97, "Lower case "},
                      StandardCase{122, "Lower case "}, StandardCase{123, "Punctuation"},
                      StandardCase{126, "Punctuation"}, StandardCase{127, "Special char"},
                      StandardCase{175, "Special char"}, StandardCase{176, "Graphics char"},
                      StandardCase{223, "Graphics char"}, StandardCase{224, "Math symbol"},
                      StandardCase{253, "Math symbol"}, StandardCase{254, "Graphics char"},
                      StandardCase{255, "Blank 'FF'"}),
    [](const ::testing::TestParamInfo<StandardCase>& info) {
      return "Byte" + std::to_string(info.param.firstByte);
    });

TEST(ControlCodes, EveryCodeFrom1To31IsAControlWithItsName) {
  for (int b = 1; b <= 31; ++b) {
    // The second byte plays no part, whatever it is.
    const KeystrokeInfo k = decodeBytes(static_cast<uint8_t>(b), static_cast<uint8_t>(255 - b));
    EXPECT_EQ(k.glyph, '.') << b;
    EXPECT_EQ(str(k.keyType), "Control") << b;
    EXPECT_EQ(str(k.description), kExpectedControlNames[b]) << b;
  }
}

TEST(ExtendedCodes, FirstByteZeroIsNamedByItsSecondByteUpTo255) {
  for (int e = 0; e <= 255; ++e) {
    const KeystrokeInfo k = decodeBytes(0, static_cast<uint8_t>(e));
    EXPECT_EQ(k.glyph, 254) << e;
    EXPECT_EQ(str(k.keyType), "Extended") << e;
    EXPECT_EQ(str(k.description), expectedExtendedName(e)) << e;
  }
  // Spot checks that do not lean on the expected table.
  EXPECT_EQ(str(decodeBytes(0, 0).description), "Ctrl-Break");
  EXPECT_EQ(str(decodeBytes(0, 3).description), "NUL - null char");
  EXPECT_EQ(str(decodeBytes(0, 1).description), "-- Undefined --");
  EXPECT_EQ(str(decodeBytes(0, 133).description), "-- Undefined --");
  EXPECT_EQ(str(decodeBytes(0, 255).description), "-- Undefined --");
}

struct WorkedExample {
  int first, second;
  int glyph;
  const char* keyType;
  const char* description;
};

TEST(DecodeKeystroke, WorkedExamples) {
  const WorkedExample examples[] = {
      {65, 30, 'A', "Standard", "Capital letter"}, {97, 0, 'a', "Standard", "Lower case "},
      {32, 57, ' ', "Standard", "Space"},          {13, 28, '.', "Control", "CR - Carriage return"},
      {27, 1, '.', "Control", "ESC - Escape"},     {0, 72, 254, "Extended", "Cursor up"},
      {0, 0, 254, "Extended", "Ctrl-Break"},       {0, 1, 254, "Extended", "-- Undefined --"},
      {254, 7, 254, "Standard", "Graphics char"},  {255, 200, 255, "Standard", "Blank 'FF'"},
  };
  for (const WorkedExample& e : examples) {
    const KeystrokeInfo k =
        decodeBytes(static_cast<uint8_t>(e.first), static_cast<uint8_t>(e.second));
    EXPECT_EQ(k.glyph, e.glyph) << e.first << "," << e.second;
    EXPECT_EQ(str(k.keyType), e.keyType) << e.first << "," << e.second;
    EXPECT_EQ(str(k.description), e.description) << e.first << "," << e.second;
  }
}

// The pointer examples: every slot's colour, marker, status and comment.
struct SlotExpectation {
  int slot;
  int rank;
  int color;
  char marker;
  const char* status;
  const char* comment;
};

struct PointerCase {
  const char* name;
  int head, tail;
  std::vector<SlotExpectation> listed;  // every other slot is inactive
  int firstQueuedRank = 0;              // for the full buffer: the rest are queued too
};

void PrintTo(const PointerCase& c, std::ostream* out) {
  *out << c.name;
}

class PointerExamples : public ::testing::TestWithParam<PointerCase> {};

TEST_P(PointerExamples, ColorMarkerStatusAndComment) {
  const PointerCase& c = GetParam();
  SimulatedPc pc;
  for (int i = 1; i <= 16; ++i) pc.poke(firstByteAddress(i), static_cast<uint8_t>('a' + i));
  SlotState states[17]{};
  KeystrokeInfo infos[17]{};
  int16_t ranks[17]{};
  runPieces(pc, [&] {
    setPointers(static_cast<int16_t>(c.head), static_cast<int16_t>(c.tail));
    classifySlots();
    for (int i = 1; i <= 16; ++i) {
      states[i] = slotState(i);
      infos[i] = decodeKeystroke(i);
      ranks[i] = bufferState.relativePosition[i];
    }
  });
  for (int i = 1; i <= 16; ++i) {
    SlotExpectation want{i, 0, 3, ' ', "Inactive", " "};
    bool listed = false;
    for (const SlotExpectation& e : c.listed)
      if (e.slot == i) want = e, listed = true;
    if (!listed && c.firstQueuedRank != 0) {
      // Full buffer: the unlisted slots are the queued middle of the ring.
      EXPECT_GT(ranks[i], 1) << c.name << " slot " << i;
      EXPECT_LT(ranks[i], 15) << c.name << " slot " << i;
      want = SlotExpectation{i, ranks[i], 10, ' ', "Queued", " "};
    }
    EXPECT_EQ(ranks[i], want.rank) << c.name << " slot " << i;
    EXPECT_EQ(states[i].slotColor, want.color) << c.name << " slot " << i;
    EXPECT_EQ(states[i].marker, want.marker) << c.name << " slot " << i;
    EXPECT_EQ(states[i].windowGlyph, 'a' + i) << c.name << " slot " << i;
    EXPECT_EQ(str(infos[i].status), want.status) << c.name << " slot " << i;
    EXPECT_EQ(str(infos[i].comment), want.comment) << c.name << " slot " << i;
    // Queued or not, the slot's key decodes the same.
    EXPECT_EQ(str(infos[i].description), "Lower case ") << c.name << " slot " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Examples, PointerExamples,
    ::testing::Values(PointerCase{"ThreeKeys",
                                  30,
                                  36,
                                  {{1, 1, 10, 'H', "Queued", "Head"},
                                   {2, 2, 10, ' ', "Queued", " "},
                                   {3, 3, 10, 'L', "Queued", "Last"},
                                   {4, 0, 13, 'T', "Inactive", "Tail"}}},
                      PointerCase{
                          "OneKey",
                          40,
                          42,
                          {{6, 1, 10, 'L', "Queued", "Last"}, {7, 0, 13, 'T', "Inactive", "Tail"}}},
                      PointerCase{"Empty", 40, 40, {{6, 0, 13, 'T', "Inactive", "Tail"}}},
                      PointerCase{"Full",
                                  40,
                                  38,
                                  {{6, 1, 10, 'H', "Queued", "Head"},
                                   {4, 15, 10, 'L', "Queued", "Last"},
                                   {5, 0, 13, 'T', "Inactive", "Tail"}},
                                  2}),
    [](const ::testing::TestParamInfo<PointerCase>& info) { return info.param.name; });

TEST(ClassifySlots, WindowGlyphsFollowTheFirstBytes) {
  SimulatedPc pc;
  const uint8_t firsts[16] = {0, 1, 13, 31, 32, 65, 127, 254, 255, 200, 0, 9, 97, 48, 0, 27};
  for (int i = 1; i <= 16; ++i) {
    pc.poke(firstByteAddress(i), firsts[i - 1]);
    pc.poke(firstByteAddress(i) + 1, 77);
  }
  SlotState states[17]{};
  runPieces(pc, [&] {
    setPointers(30, 30);
    classifySlots();
    for (int i = 1; i <= 16; ++i) states[i] = slotState(i);
  });
  const uint8_t glyphs[16] = {254, '.', '.', '.', ' ', 'A', 127, 254,
                              255, 200, 254, '.', 'a', '0', 254, '.'};
  for (int i = 1; i <= 16; ++i) EXPECT_EQ(states[i].windowGlyph, glyphs[i - 1]) << "slot " << i;
}

// Every refresh rewrites all sixteen states: nothing of the last one stays.
TEST(ClassifySlots, RewritesEveryStateEachTime) {
  SimulatedPc pc;
  SlotState states[17]{};
  runPieces(pc, [&] {
    setPointers(30, 60);  // full
    classifySlots();
    setPointers(44, 44);  // then empty elsewhere
    classifySlots();
    for (int i = 1; i <= 16; ++i) states[i] = slotState(i);
  });
  for (int i = 1; i <= 16; ++i) {
    EXPECT_EQ(states[i].slotColor, i == 8 ? 13 : 3) << i;
    EXPECT_EQ(states[i].marker, i == 8 ? 'T' : ' ') << i;
  }
}

}  // namespace
}  // namespace ta::test
