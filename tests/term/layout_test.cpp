// --layout: the characters a terminal sends without their key, read as the
// keys that type them on the user's keyboard and stored by KEYB on the
// simulated PC, as that country's PC stores them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "read_keys.h"
#include "sim/keyboard_layouts.h"
#include "support/pc_harness.h"
#include "term/input/key_reader.h"
#include "term/key_presses.h"
#include "term/key_reporting.h"

namespace ta::test {
namespace {

std::string storedOn(const char* layoutName, const std::string& bytes,
                     term::KeyReporting reporting = term::KeyReporting::kDefault) {
  const sim::KeyboardLayout* layout = sim::layoutNamed(layoutName);
  term::KeyReader reader;
  reader.setDialect(term::dialectOf(reporting));
  reader.setLayout(layout);
  std::vector<term::InputEvent> events;
  readAll(reader, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), events);
  expireAll(reader, events);
  SimulatedPc pc;
  pc.setLayout(layout);
  for (const term::InputEvent& e : events) term::pressOnPc(pc, e);
  return queued(pc);
}

TEST(Layout, CharactersAreStoredWithTheKeyThatTypesThemThere) {
  const struct {
    const char* what;
    const char* layout;
    std::string bytes;
    const char* stored;
  } cases[] = {
      {"German ä, on the US '", "de", "\xC3\xA4", "132/40"},
      {"German Ö with Shift", "de", "\xC3\x96", "153/39"},
      {"German ß", "de", "\xC3\x9F", "225/12"},
      {"German z, stored with the US Z's scan code", "de", "z", "122/44"},
      {"German y", "de", "y", "121/21"},
      {"German @: AltGr-Q", "de", "@", "64/16"},
      {"German ²: AltGr-2", "de", "\xC2\xB2", "253/3"},
      {"German <: the 102nd key", "de", "<", "60/86"},
      {"German |: AltGr on the 102nd key (KEYB has it on 1 too)", "de", "|", "124/86"},
      {"German § as code page 437 has it", "de", "\xC2\xA7", "21/4"},
      {"German é: the dead acute, then e", "de", "\xC3\xA9", "130/18"},
      {"German ^ alone: the dead circumflex, then a space", "de", "^", "94/57"},
      {"German ń, which 437 lacks: the accent, then n", "de", "\xC5\x84", "39/49 110/49"},
      {"German Ctrl-Z: the control code with the US Z's scan code", "de", "\x1A", "26/44"},
      {"German Alt-z (ESC z): Alt with the key, the BIOS's", "de", "\x1Bz", "0/21"},
      {"German Ctrl-z named by xterm's modifyOtherKeys", "de", "\x1B[27;5;122~", "26/44"},
      {"Enter stays the BIOS's", "de", "\r", "13/28"},
      {"French a, on the US Q", "fr", "a", "97/30"},
      {"French é, its own key", "fr", "\xC3\xA9", "130/3"},
      {"French 1 with Shift", "fr", "1", "49/2"},
      {"French ê: the dead circumflex, then e", "fr", "\xC3\xAA", "136/18"},
      {"French ~: AltGr-2, a dead key, then a space", "fr", "~", "126/57"},
      {"British £", "uk", "\xC2\xA3", "156/4"},
      {"British \": Shift-2", "uk", "\"", "34/3"},
      {"British #, on the US \\", "uk", "#", "35/43"},
      {"Spanish ñ", "es", "\xC3\xB1", "164/39"},
      {"Spanish à: the dead grave, then a", "es", "\xC3\xA0", "133/30"},
      {"a character the layout cannot type: as typed by its number", "de", "\xC3\x85", "143/0"},
  };
  for (const auto& c : cases) EXPECT_EQ(storedOn(c.layout, c.bytes), c.stored) << c.what;
}

// kitty says which key it was: the layout is not needed, and changes nothing.
TEST(Layout, KittyKeysAreTheirOwnWithALayoutToo) {
  EXPECT_EQ(storedOn("de", "\x1b[122::121u\x1b[122::121;1:3u", term::KeyReporting::kKitty),
            "122/44");
}

}  // namespace
}  // namespace ta::test
