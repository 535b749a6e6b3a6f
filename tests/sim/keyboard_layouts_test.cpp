// KEYB on the simulated PC: every press of DOSBox's survey of each country's
// keyboard stores what DOSBox's KEYB stored, and the same rule stores the
// character a keyboard that knows the user's layout says a key typed.
#include "sim/keyboard_layouts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sim/typed_character.h"
#include "support/pc_harness.h"

namespace ta::test {
namespace {

using sim::kAltGr;
using sim::TypedCharacter;

// One key of an xdotool press ("shift+21", "108+24": the right Alt), down
// with its modifiers and up again, as xdotool presses it: X key codes are
// make codes plus 8.
void pressLikeXdotool(SimulatedPc& pc, const std::string& chord) {
  std::vector<std::pair<MakeCode, bool>> held;
  std::istringstream parts(chord);
  std::string part;
  while (std::getline(parts, part, '+')) {
    if (part == "shift") held.push_back({M::LeftShift, false});
    if (part == "ctrl") held.push_back({M::Ctrl, false});
    if (part == "alt") held.push_back({M::Alt, false});
    if (part == "108") held.push_back({M::Alt, true});
  }
  const MakeCode key = static_cast<MakeCode>(std::stoi(part) - 8);
  for (const auto& [make, grey] : held) pc.keyDown(make, grey);
  pc.keyDown(key);
  pc.keyUp(key);
  for (auto m = held.rbegin(); m != held.rend(); ++m) pc.keyUp(m->first, m->second);
}

class EveryLayout : public ::testing::TestWithParam<const char*> {};

TEST_P(EveryLayout, StoresWhatDosBoxsKeybStoredForEverySurveyedPress) {
  const sim::KeyboardLayout* layout = sim::layoutNamed(GetParam());
  ASSERT_NE(layout, nullptr);
  const std::string path =
      std::string(TA_LAYOUT_REFERENCES) + "/dosbox_reference_" + GetParam() + ".txt";
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  std::string line, differences;
  int presses = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string press, make, modifier, byte;
    ASSERT_TRUE(fields >> press >> make >> modifier) << line;
    std::string expected;
    for (int i = 0; fields >> byte && byte != "-"; ++i)
      expected += (i == 0 ? "" : i % 2 ? "/" : " ") + std::to_string(std::stoi(byte, nullptr, 16));
    SimulatedPc pc;
    pc.setLayout(layout);
    std::istringstream keys(press);
    std::string chord;
    while (std::getline(keys, chord, ',')) pressLikeXdotool(pc, chord);
    if (queued(pc) != expected)
      differences += press + ": DOSBox " + expected + ", simulated " + queued(pc) + "\n";
    ++presses;
  }
  EXPECT_GT(presses, 150);
  EXPECT_EQ(differences, "");
}

INSTANTIATE_TEST_SUITE_P(KeyboardLayouts, EveryLayout, ::testing::Values("de", "fr", "uk", "es"));

// The character a browser or kitty says the key typed, by the same rule:
// on a German keyboard (QWERTZ), a French one (AZERTY), a US one.
struct TypedCase {
  const char* what;
  std::vector<std::pair<MakeCode, bool>> held;  // down before the key, grey or not
  MakeCode key;
  TypedCharacter typed;
  const char* stored;
};

TypedCharacter typed(uint32_t codePoint) {
  return sim::typedFromUnicode(codePoint);
}

TEST(KeybRule, StoresTheCharacterTheKeyboardTypedWithTheLettersScanCode) {
  const TypedCase cases[] = {
      {"German Z, on the US Y", {}, M::Y, typed('z'), "122/44"},
      {"German Shift-Z", {{M::LeftShift, false}}, M::Y, typed('Z'), "90/44"},
      {"German Ctrl-Z", {{M::Ctrl, false}}, M::Y, typed('z'), "26/44"},
      {"French Ctrl-A, on the US Q", {{M::Ctrl, false}}, M::Q, typed('a'), "1/30"},
      {"Ctrl with a key that types no letter: the BIOS's",
       {{M::Ctrl, false}},
       M::Minus,
       typed(0xDF),
       "31/12"},
      {"German ä, with its key's own scan code", {}, M::Apostrophe, typed(0xE4), "132/40"},
      {"AltGr-Q (the right Alt), @", {{M::Alt, true}}, M::Q, typed('@'), "64/16"},
      {"AltGr as Ctrl and Alt, as Windows reports it",
       {{M::Ctrl, false}, {M::Alt, true}},
       M::Q,
       typed('@'),
       "64/16"},
      {"the 102nd key's <", {}, M::Extra102, typed('<'), "60/86"},
      {"Alt with no character: the BIOS's", {{M::Alt, false}}, M::Y, TypedCharacter{}, "0/21"},
      {"AltGr with a character 437 lacks (€): the BIOS's Alt",
       {{M::Alt, true}},
       M::E,
       typed(0x20AC),
       "0/18"},
      {"a dead key stores nothing", {}, M::Equals, TypedCharacter::deadKey(), ""},
      {"é composed by the keyboard", {}, M::E, typed(0xE9), "130/18"},
      {"Á, which 437 lacks: the accent, then A",
       {{M::LeftShift, false}},
       M::A,
       typed(0xC1),
       "39/30 65/30"},
      {"an accent the keyboard composed with a space", {}, M::Space, typed('\''), "39/57"},
      {"an accent the keyboard put before x, which it does not go on",
       {},
       M::X,
       TypedCharacter{TypedCharacter::Kind::kCharacter, 'x', '\''},
       "39/45 120/45"},
      {"§ as 437 has it", {{M::LeftShift, false}}, M::Digit3, typed(0xA7), "21/4"},
      {"US q", {}, M::Q, typed('q'), "113/16"},
      {"US Ctrl-2: the BIOS's", {{M::Ctrl, false}}, M::Digit2, typed('2'), "0/3"},
      {"the pad keeps the BIOS's keys", {}, M::Home, typed('7'), "0/71"},
  };
  for (const TypedCase& c : cases) {
    SimulatedPc pc;
    for (const auto& [make, grey] : c.held) pc.keyDown(make, grey);
    pc.keyDown(c.key, false, c.typed);
    EXPECT_EQ(queued(pc), c.stored) << c.what;
  }
}

// kitty reports AltGr as a key of its own, the right Alt, and counts it
// among no modifiers: the keys after it are at the AltGr level all the same.
TEST(KeybRule, AltGrHeldWhereTheReportCountsNoAlt) {
  SimulatedPc pc;
  pc.keyDown(M::Alt, true, sim::HeldReport{});
  pc.keyDown(M::Q, false, sim::HeldReport{}, typed('@'));
  pc.keyDown(M::E, false, sim::HeldReport{}, typed(0x20AC));
  EXPECT_EQ(queued(pc), "64/16 0/18");
}

// A terminal sends whole presses: KEYB's table has the key first.
TEST(KeybRule, TakesWholePressesThroughTheLayout) {
  const struct {
    const char* what;
    std::vector<std::pair<MakeCode, uint8_t>> presses;
    const char* stored;
  } cases[] = {
      {"German Z", {{M::Y, 0}}, "122/44"},
      {"German AltGr-Q", {{M::Q, kAltGr}}, "64/16"},
      {"German AltGr-3, ³, which 437 lacks", {{M::Digit3, kAltGr}}, ""},
      {"German AltGr-E, nothing there: Alt-E", {{M::E, kAltGr}}, "0/18"},
      {"the dead acute, then e", {{M::Equals, 0}, {M::E, 0}}, "130/18"},
      {"the dead acute, then a space", {{M::Equals, 0}, {M::Space, 0}}, "39/57"},
      {"the dead acute, then n", {{M::Equals, 0}, {M::N, 0}}, "39/49 110/49"},
      {"the dead acute, then Enter", {{M::Equals, 0}, {M::Enter, 0}}, "39/28 13/28"},
  };
  for (const auto& c : cases) {
    SimulatedPc pc;
    pc.setLayout(sim::layoutNamed("de"));
    for (const auto& [make, modifiers] : c.presses) pc.pressKey(make, modifiers);
    EXPECT_EQ(queued(pc), c.stored) << c.what;
  }
}

TEST(TypedCharacter, IsTheCodePageCharacterOrWhatKeybStoresForIt) {
  const struct {
    uint32_t codePoint;
    TypedCharacter::Kind kind;
    int character, accent;
  } cases[] = {
      {'a', TypedCharacter::Kind::kCharacter, 'a', 0},
      {0xE9, TypedCharacter::Kind::kCharacter, 0x82, 0},     // é
      {0xFF, TypedCharacter::Kind::kCharacter, 0x98, 0},     // ÿ
      {0xA7, TypedCharacter::Kind::kCharacter, 0x15, 0},     // §
      {0xB4, TypedCharacter::Kind::kCharacter, '\'', 0},     // ´
      {0xA8, TypedCharacter::Kind::kCharacter, '"', 0},      // ¨
      {0x144, TypedCharacter::Kind::kCharacter, 'n', '\''},  // ń
      {0xC3, TypedCharacter::Kind::kCharacter, 'A', '~'},    // Ã
      {0x20AC, TypedCharacter::Kind::kNone, 0, 0},           // €
      {0x2190, TypedCharacter::Kind::kNone, 0, 0},           // ←, a glyph but no character
      {0x1B, TypedCharacter::Kind::kNone, 0, 0},
  };
  for (const auto& c : cases) {
    const TypedCharacter t = sim::typedFromUnicode(c.codePoint);
    EXPECT_EQ(t.kind, c.kind) << c.codePoint;
    EXPECT_EQ(t.character, c.character) << c.codePoint;
    EXPECT_EQ(t.accent, c.accent) << c.codePoint;
  }
}

}  // namespace
}  // namespace ta::test
