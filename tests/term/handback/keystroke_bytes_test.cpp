// Queued keystrokes back into terminal bytes (for the shell after F2) and
// into readable text (for when the system refuses them).
#include "term/handback/keystroke_bytes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "decoded_keys.h"
#include "sim/bios_key_table.h"

namespace ta::term {
namespace {

using M = MakeCode;

TEST(KeyHandBack, BytesAnXtermSendsForTheKey) {
  struct Case {
    uint8_t character, scan;
    std::string bytes;
  };
  const Case cases[] = {
      {'a', 30, "a"},
      {'A', 30, "A"},
      {' ', 57, " "},
      {13, 28, "\r"},
      {8, 14, "\x7f"},
      {9, 15, "\t"},
      {27, 1, "\x1b"},
      {1, 30, "\x01"},
      {130, 0, "\xc3\xa9"},
      {176, 0, "\xe2\x96\x91"},
      {0, 3, std::string(1, '\0')},
      {0, 59, "\x1bOP"},
      {0, 62, "\x1bOS"},
      {0, 63, "\x1b[15~"},
      {0, 68, "\x1b[21~"},
      {0, 84, "\x1b[1;2P"},
      {0, 94, "\x1b[1;5P"},
      {0, 104, "\x1b[1;3P"},
      {0, 113, "\x1b[21;3~"},
      {0, 133, "\x1b[23~"},
      {0, 140, "\x1b[24;3~"},
      {0, 15, "\x1b[Z"},
      {0, 71, "\x1b[H"},
      {0, 72, "\x1b[A"},
      {0, 73, "\x1b[5~"},
      {0, 83, "\x1b[3~"},
      {0, 115, "\x1b[1;5D"},
      {0, 132, "\x1b[5;5~"},
      {0, 30, "\033a"},
      {0, 120, "\0331"},
      {0, 0, ""},                 // Ctrl-Break: no key of a terminal sends it
      {0xF0, 0, "\xe2\x89\xa1"},  // a character typed by code, not a key
  };
  for (const Case& c : cases)
    EXPECT_EQ(terminalBytesFor(c.character, c.scan), c.bytes)
        << int(c.character) << "/" << int(c.scan);

  // Keys given by the press, whatever bytes the BIOS stores for it.
  struct Press {
    MakeCode make;
    uint8_t mods;
    std::string bytes;
  };
  const Press presses[] = {
      {M::Esc, ta::sim::kAlt, "\x1b\x1b"},    {M::Backspace, ta::sim::kAlt, "\x1b\x7f"},
      {M::Enter, ta::sim::kAlt, "\x1b\r"},    {M::LeftBracket, ta::sim::kAlt, "\x1b["},
      {M::Semicolon, ta::sim::kAlt, "\x1b;"}, {M::Pad5, ta::sim::kNoModifier, "\x1b[E"},
  };
  for (const Press& p : presses) {
    const ta::sim::StoredKey stored = ta::sim::biosKeyFor(p.make, p.mods);
    if (!stored.stores()) continue;
    EXPECT_EQ(terminalBytesFor(stored.character, stored.scan), p.bytes)
        << "make " << int(codeOf(p.make)) << " mods " << int(p.mods);
  }
}

// Whatever the BIOS can store comes back through the key reader as the same
// keystroke, as far as terminal bytes can tell keys apart: a character
// keeps its character (Ctrl-I and Tab share a byte), an extended key its
// code, a key of the numeric pad or its grey twin either of the two (they
// send the same).
TEST(KeyHandBack, EveryStorableKeystrokeSurvivesTheTripThroughTheDecoder) {
  // Keys of the numeric pad with Ctrl or Alt, Ctrl with the grey /, and
  // Ctrl-Tab: no terminal key sends them without the kitty protocol.
  const std::set<int> noTerminalForm = {148, 114, 150, 55, 142, 74, 144, 78, 149};
  const auto text = [](ta::sim::StoredKey k) {
    return std::to_string(k.character) + "/" + std::to_string(k.scan);
  };
  for (bool grey : {false, true})
    for (int make = 1; make <= codeOf(kHighestMakeCode); ++make)
      for (uint8_t mods : {0, 1, 2, 4}) {
        const MakeCode m = static_cast<MakeCode>(make);
        const ta::sim::StoredKey key = ta::sim::biosKeyFor(m, mods, grey);
        if (!key.stores()) continue;
        const std::string bytes = terminalBytesFor(key.character, key.scan);
        const std::string back = test::storedFor(bytes);
        const std::string where = "make " + std::to_string(make) + " mods " + std::to_string(mods) +
                                  (grey ? " grey" : "");
        const bool keyOnly = key.character == 0 ||
                             ((key.character == 0xE0 || key.character == 0xF0) && key.scan != 0);
        if (keyOnly) {
          if (noTerminalForm.count(key.scan)) {
            EXPECT_EQ(bytes, "") << where;
            continue;
          }
          const ta::sim::StoredKey twin = ta::sim::biosKeyFor(m, mods, !grey);
          EXPECT_TRUE(back == text(key) || (twin.stores() && back == text(twin)))
              << where << ": " << back;
        } else if (key.character == 127) {
          EXPECT_EQ(back, "8/35") << where << ": Ctrl-Backspace is BS on a terminal";
        } else if (key.character == 0x1F) {
          EXPECT_EQ(back, "none") << where << ": US reads as Ctrl-/, which stores nothing";
        } else {
          EXPECT_EQ(back.substr(0, back.find('/')), std::to_string(key.character)) << where;
        }
      }
}

TEST(KeyHandBack, ReadableNames) {
  struct Case {
    uint8_t character, scan;
    const char* text;
  };
  const Case cases[] = {
      {'e', 18, "e"},         {' ', 57, " "},
      {13, 28, "<Enter>"},    {8, 14, "<Backspace>"},
      {9, 15, "<Tab>"},       {27, 1, "<Esc>"},
      {1, 30, "<Ctrl-A>"},    {8, 35, "<Ctrl-H>"},
      {130, 0, "\xc3\xa9"},   {0, 59, "<F1>"},
      {0, 84, "<Shift-F1>"},  {0, 33, "<Alt-F>"},
      {0, 0, "<Ctrl-Break>"}, {0, 154, "<extended 154>"},
      {0, 133, "<F11>"},      {224, 72, "<Cursor up>"},
      {240, 1, "<Alt-Esc>"},  {240, 26, "<Alt-[>"},
      {240, 76, "<Pad 5>"},   {224, 0, "\xce\xb1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(keystrokeListing(c.character, c.scan), c.text)
        << int(c.character) << "/" << int(c.scan);
}

}  // namespace
}  // namespace ta::term
