// The decoding of slots: glyphs, types, descriptions, and how each slot
// stands to the pointers.
#include "decode/keystroke_decoding.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "buffer/buffer_state.h"
#include "decode/expected_key_names.h"
#include "decode/key_names.h"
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
  int secondByte = 99;  // any: it plays no part, except after 224 (below)
};

void PrintTo(const StandardCase& c, std::ostream* out) {
  *out << "Byte" << c.firstByte;
}

class StandardRanges : public ::testing::TestWithParam<StandardCase> {};

TEST_P(StandardRanges, EveryBoundaryOfTheRangeTable) {
  const StandardCase& c = GetParam();
  const KeystrokeInfo k =
      decodeBytes(static_cast<uint8_t>(c.firstByte), static_cast<uint8_t>(c.secondByte));
  EXPECT_EQ(k.firstByte, c.firstByte);
  EXPECT_EQ(k.secondByte, c.secondByte);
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
                      StandardCase{223, "Graphics char"}, StandardCase{224, "Math symbol", 0},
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

struct WorkedExample {
  int first, second;
  int glyph;
  const char* keyType;
  const char* description;
};

TEST(ExtendedCodes, FirstByteZeroIsNamedByItsSecondByteUpTo255) {
  for (int e = 0; e <= 255; ++e) {
    const KeystrokeInfo k = decodeBytes(0, static_cast<uint8_t>(e));
    EXPECT_EQ(k.glyph, 254) << e;
    EXPECT_EQ(str(k.keyType), "Extended") << e;
    EXPECT_EQ(str(k.description), str(extendedName(static_cast<uint8_t>(e)))) << e;
    if (e <= 132) {
      EXPECT_EQ(str(k.description), expectedExtendedName(e)) << e;
    }
  }
  // Spot checks that do not lean on the expected table.
  EXPECT_EQ(str(decodeBytes(0, 0).description), "Ctrl-Break");
  EXPECT_EQ(str(decodeBytes(0, 3).description), "NUL - null char");
  EXPECT_EQ(str(decodeBytes(0, 1).description), "-- Undefined --");
  EXPECT_EQ(str(decodeBytes(0, 133).description), "F11");
  EXPECT_EQ(str(decodeBytes(0, 255).description), "-- Undefined --");
}

// An enhanced BIOS stores a grey key with 0xE0 where its pad twin has 0,
// and a key only its extended read hands out with 0xF0: both are keys
// without a character, shown as such, while their bytes stay as stored.
// Before a second byte of 0 the two are characters typed by their numbers.
TEST(ExtendedCodes, TheEnhancedKeyboardsMarkers) {
  const WorkedExample examples[] = {
      {0xE0, 72, 254, "Extended", "Cursor up"},
      {0xE0, 83, 254, "Extended", "Del"},
      {0xE0, 141, 254, "Extended", "Ctrl-Cursor Up"},
      {0xE0, 115, 254, "Extended", "Ctrl-Cursor Left"},
      {0xF0, 1, 254, "Extended", "Alt-Esc"},
      {0xF0, 76, 254, "Extended", "Pad 5"},
      {0xE0, 0, 224, "Standard", "Math symbol"},
      {0xF0, 0, 240, "Standard", "Math symbol"},
      // Codes no key stores after the marker.
      {0xE0, 1, 254, "Extended", "-- Undefined --"},
      {0xE0, 200, 254, "Extended", "-- Undefined --"},
      {0xF0, 72, 254, "Extended", "-- Undefined --"},
      {0xF0, 255, 254, "Extended", "-- Undefined --"},
      // Other bytes of the upper half stay characters, whatever follows.
      {0xE1, 72, 0xE1, "Standard", "Math symbol"},
      {0xEF, 1, 0xEF, "Standard", "Math symbol"},
  };
  for (const WorkedExample& e : examples) {
    const KeystrokeInfo k =
        decodeBytes(static_cast<uint8_t>(e.first), static_cast<uint8_t>(e.second));
    EXPECT_EQ(k.firstByte, e.first) << e.first << "," << e.second;
    EXPECT_EQ(k.secondByte, e.second) << e.first << "," << e.second;
    EXPECT_EQ(k.glyph, e.glyph) << e.first << "," << e.second;
    EXPECT_EQ(str(k.keyType), e.keyType) << e.first << "," << e.second;
    EXPECT_EQ(str(k.description), e.description) << e.first << "," << e.second;
  }
  // After 0xF0 sixteen codes have keys; after 0xE0 the codes read as after 0.
  int marked = 0;
  for (int e = 1; e <= 255; ++e) {
    const uint8_t code = static_cast<uint8_t>(e);
    if (str(decodeBytes(0xF0, code).description) != kUndefinedName) ++marked;
    EXPECT_EQ(str(decodeBytes(0xE0, code).description), str(decodeBytes(0, code).description)) << e;
  }
  EXPECT_EQ(marked, 16);
}

// The words that name a key in a description, compared without case or
// spaces and with the hyphen after a modifier left out: written from the
// keys of the survey (its xdotool names), not from the tables.
std::vector<std::string> spellingsOf(const std::string& key) {
  static const std::map<std::string, std::vector<std::string>> spellings = {
      {"Escape", {"esc"}},
      {"BackSpace", {"backspace"}},
      {"Tab", {"tab"}},
      {"Return", {"enter"}},
      {"minus", {"-"}},
      {"equal", {"="}},
      {"bracketleft", {"["}},
      {"bracketright", {"]"}},
      {"semicolon", {";"}},
      {"apostrophe", {"'"}},
      {"grave", {"`"}},
      {"backslash", {"\\"}},
      {"comma", {","}},
      {"period", {"."}},
      {"slash", {"/"}},
      {"Home", {"home"}},
      {"End", {"end"}},
      {"Up", {"cursorup"}},
      {"Down", {"cursordown", "cursordn"}},
      {"Left", {"cursorleft", "cursorlt"}},
      {"Right", {"cursorright", "cursorrt"}},
      {"Prior", {"pageup", "pgup"}},
      {"Next", {"pagedown", "pgdn"}},
      {"Insert", {"ins", "insert"}},
      {"Delete", {"del", "delete"}},
      {"KP_Begin", {"pad5"}},
      {"KP_Subtract", {"pad-"}},
      {"KP_Add", {"pad+"}},
      {"KP_Multiply", {"pad*"}},
      {"KP_Divide", {"pad/"}},
      {"KP_Enter", {"padenter"}},
  };
  if (const auto it = spellings.find(key); it != spellings.end()) return it->second;
  // The pad's cursor keys are the cursor keys; letters, digits and function
  // keys are named as written.
  if (key.rfind("KP_", 0) == 0) return spellingsOf(key.substr(3));
  std::string lower;
  for (char c : key) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return {lower};
}

std::string comparable(const std::string& description) {
  std::string out;
  for (char c : description)
    if (c != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* modifier : {"shift-", "ctrl-", "alt-"}) {
    const std::string m = modifier;
    if (out.rfind(m, 0) == 0) out.erase(m.size() - 1, 1);
  }
  return out;
}

// Every press of the DOSBox survey that stored a key without a character
// (first byte 0, 0xE0 or 0xF0) decodes as an extended keystroke named for
// the key pressed, with its modifier where the stored code tells it; the
// names are checked against what a real BIOS stored for each key.
TEST(ExtendedCodes, EverySurveyedKeyWithoutCharacterIsNamedForItsKey) {
  std::ifstream in(TA_DOSBOX_REFERENCE);
  ASSERT_TRUE(in) << TA_DOSBOX_REFERENCE;
  struct Press {
    std::string press, modifier, key;
    int first, second;
  };
  std::vector<Press> presses;
  std::map<std::string, std::pair<int, int>> storedAlone;  // key pressed alone
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string press, make, modifier, first, second;
    ASSERT_TRUE(fields >> press >> make >> modifier >> first) << line;
    if (first == "-") continue;  // nothing stored
    ASSERT_TRUE(fields >> second) << line;
    const size_t plus = press.find('+');
    Press p{press, plus == std::string::npos ? "" : press.substr(0, plus),
            plus == std::string::npos ? press : press.substr(plus + 1),
            std::stoi(first, nullptr, 16), std::stoi(second, nullptr, 16)};
    if (p.modifier.empty()) storedAlone[p.key] = {p.first, p.second};
    presses.push_back(p);
  }
  // Ctrl-2 stores the NUL character's code, and is named by it.
  const std::map<std::string, std::string> namedByCharacter = {{"ctrl+2", "nul"}};

  int checked = 0, greyKeys = 0, markedKeys = 0;
  for (const Press& p : presses) {
    if (!isKeyWithoutCharacter(static_cast<uint8_t>(p.first), static_cast<uint8_t>(p.second)))
      continue;
    ++checked;
    greyKeys += p.first == 0xE0;
    markedKeys += p.first == 0xF0;
    const KeystrokeInfo k =
        decodeBytes(static_cast<uint8_t>(p.first), static_cast<uint8_t>(p.second));
    const std::string description = str(k.description);
    EXPECT_EQ(str(k.keyType), "Extended") << p.press;
    EXPECT_EQ(k.glyph, 254) << p.press;
    EXPECT_NE(description, kUndefinedName) << p.press;
    const std::string got = comparable(description);
    if (const auto it = namedByCharacter.find(p.press); it != namedByCharacter.end()) {
      EXPECT_EQ(got.rfind(it->second, 0), 0u) << p.press << ": " << description;
      continue;
    }
    // Shift with a grey key stores what the key alone stores, so the name
    // has no modifier to tell.
    const auto alone = storedAlone.find(p.key);
    const bool sameAsAlone =
        alone != storedAlone.end() && alone->second == std::make_pair(p.first, p.second);
    bool named = false;
    for (const std::string& spelling : spellingsOf(p.key))
      named = named || got == (sameAsAlone ? "" : p.modifier) + spelling;
    EXPECT_TRUE(named) << p.press << " (" << p.first << " " << p.second << "): " << description;
  }
  // 146 of the survey's presses store a key without character, 30 with
  // 0xE0 and 15 with 0xF0.
  EXPECT_EQ(checked, 146);
  EXPECT_EQ(greyKeys, 30);
  EXPECT_EQ(markedKeys, 15);
}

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

// The enhanced BIOS's markers 0xE0 and 0xF0 before a key's code show as the
// small square too; before 0 they are the characters 224 and 240.
TEST(ClassifySlots, WindowGlyphsFollowTheSlotsBytes) {
  SimulatedPc pc;
  const uint8_t firsts[16] = {0,   1,   13,   0xF0, 32, 65, 127,  254,
                              255, 200, 0xE0, 9,    97, 48, 0xE0, 27};
  for (int i = 1; i <= 16; ++i) {
    pc.poke(firstByteAddress(i), firsts[i - 1]);
    pc.poke(firstByteAddress(i) + 1, i == 15 ? 0 : 77);
  }
  SlotState states[17]{};
  runPieces(pc, [&] {
    setPointers(30, 30);
    classifySlots();
    for (int i = 1; i <= 16; ++i) states[i] = slotState(i);
  });
  const uint8_t glyphs[16] = {254, '.', '.', 254, ' ', 'A', 127, 254,
                              255, 200, 254, '.', 'a', '0', 224, '.'};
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
