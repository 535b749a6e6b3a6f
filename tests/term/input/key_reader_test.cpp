// The key reader from terminal bytes to what the BIOS stores, key by key,
// for each way terminals send them.
#include "term/input/key_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "decoded_keys.h"
#include "sim/bios_key_table.h"

namespace ta::term {
namespace {

using M = MakeCode;

using test::describe;
using test::expireAll;
using test::readAll;
using test::storedFor;

struct Case {
  const char* what;
  std::string bytes;
  const char* stored;
};

void checkAll(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(storedFor(c.bytes), c.stored) << c.what;
}

TEST(KeyReader, PlainBytesStoreTheirKeysScanCode) {
  checkAll({
      {"a", "a", "97/30"},
      {"A", "A", "65/30"},
      {"1", "1", "49/2"},
      {"!", "!", "33/2"},
      {"space", " ", "32/57"},
      {"~", "~", "126/41"},
      {"|", "|", "124/43"},
      {"?", "?", "63/53"},
      {"Enter", "\r", "13/28"},
      {"Backspace sends DEL", "\x7f", "8/14"},
      {"Tab", "\t", "9/15"},
      {"lone ESC", "\x1b", "27/1"},
      {"Ctrl-A", "\x01", "1/30"},
      {"Ctrl-C", "\x03", "3/46"},
      {"Ctrl-S", "\x13", "19/31"},
      {"Ctrl-Q", "\x11", "17/16"},
      {"Ctrl-Z", "\x1a", "26/44"},
      {"Ctrl-H, Backspace being DEL", "\x08", "8/35"},
      {"Ctrl-J", "\n", "10/36"},
      {"Ctrl-backslash", "\x1c", "28/43"},
      {"Ctrl-]", "\x1d", "29/27"},
      {"Ctrl-^", "\x1e", "30/7"},
      // Ctrl-/ and Ctrl-7 send it, and Ctrl-Shift-minus: the fewer modifiers
      // win, and the PC stores nothing for those.
      {"Ctrl-_", "\x1f", "none"},
      {"Ctrl-@", std::string(1, '\0'), "0/3"},
      {"several in one read", "ab1", "97/30 98/48 49/2"},
  });
}

// Every printable character comes out as itself, with the scan code of a key
// (never 0, which only the Alt + numeric pad entry gives).
TEST(KeyReader, EveryPrintableAsciiCharacterIsStoredAsItself) {
  for (int b = 0x20; b < 0x7F; ++b) {
    const std::string stored = storedFor(std::string(1, static_cast<char>(b)));
    const std::string prefix = std::to_string(b) + "/";
    ASSERT_EQ(stored.rfind(prefix, 0), 0u) << "byte " << b << " stored as " << stored;
    EXPECT_NE(stored, prefix + "0") << "byte " << b;
  }
}

TEST(KeyReader, ControlLettersCarryTheirLettersScanCode) {
  const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  const int firstScan[] = {16, 30, 44};
  for (int r = 0; r < 3; ++r)
    for (int i = 0; rows[r][i] != 0; ++i) {
      const char letter = rows[r][i];
      const int code = letter & 0x1F;
      // Tab and Enter win the bytes they share with Ctrl-I and Ctrl-M.
      if (code == 9 || code == 13) continue;
      EXPECT_EQ(storedFor(std::string(1, static_cast<char>(code))),
                std::to_string(code) + "/" + std::to_string(firstScan[r] + i))
          << "Ctrl-" << letter;
    }
}

TEST(KeyReader, EscPrefixIsAlt) {
  checkAll({
      {"Alt-q", "\x1bq", "0/16"},
      {"Alt-a", "\033a", "0/30"},
      {"Alt-m", "\x1bm", "0/50"},
      {"Alt-Shift-a", "\033A", "0/30"},
      {"Alt-1", "\0331", "0/120"},
      {"Alt-0", "\0330", "0/129"},
      {"Alt-minus", "\x1b-", "0/130"},
      {"Alt-=", "\x1b=", "0/131"},
      {"Alt-F1 as ESC before SS3", "\x1b\x1bOP", "0/104"},
      {"Alt-F5 as ESC before CSI", "\x1b\x1b[15~", "0/108"},
  });
}

// Alt with keys whose stored bytes differ between BIOS generations: what
// matters here is the key press that reaches the keyboard interrupt.
TEST(KeyReader, EscPrefixGivesAltWithTheKey) {
  const Case cases[] = {
      {"Alt-Backspace", "\x1b\x7f", "14+A"},
      {"Alt-Enter", "\x1b\r", "28+A"},
      {"Alt-Tab", "\x1b\t", "15+A"},
      {"Alt-Esc", "\x1b\x1b", "1+A"},
      {"Alt-[ on its own", "\x1b[", "26+A"},
      {"Alt-O on its own", "\x1bO", "24+SA"},
      {"Alt-;", "\x1b;", "39+A"},
      {"Alt-Ctrl-A", "\x1b\x01", "30+CA"},
      {"Alt-Esc before a key", "\x1b\x1bx", "1+A 45"},
      {"three ESCs", "\x1b\x1b\x1b", "1+A 1"},
      {"ESC before a UTF-8 character", "\x1b\xc3\xa9", "1 130/0"},
      {"Alt-Up as ESC before CSI", "\x1b\x1b[A", "72g+A"},
  };
  for (const Case& c : cases) EXPECT_EQ(test::pressesFor(c.bytes), c.stored) << c.what;
}

TEST(KeyReader, FunctionKeysInEveryXtermForm) {
  checkAll({
      {"F1 SS3", "\x1bOP", "0/59"},
      {"F2 SS3", "\x1bOQ", "0/60"},
      {"F3 SS3", "\x1bOR", "0/61"},
      {"F4 SS3", "\x1bOS", "0/62"},
      {"F1 old", "\x1b[11~", "0/59"},
      {"F2 old", "\x1b[12~", "0/60"},
      {"F3 old", "\x1b[13~", "0/61"},
      {"F4 old", "\x1b[14~", "0/62"},
      {"F1 Linux", "\x1b[[A", "0/59"},
      {"F3 Linux", "\x1b[[C", "0/61"},
      {"F5 Linux", "\x1b[[E", "0/63"},
      {"F5", "\x1b[15~", "0/63"},
      {"F6", "\x1b[17~", "0/64"},
      {"F7", "\x1b[18~", "0/65"},
      {"F8", "\x1b[19~", "0/66"},
      {"F9", "\x1b[20~", "0/67"},
      {"F10", "\x1b[21~", "0/68"},
      {"Shift-F1", "\x1b[1;2P", "0/84"},
      {"Shift-F1 modifier after SS3", "\x1bO2P", "0/84"},
      {"Shift-F10", "\x1b[21;2~", "0/93"},
      {"Ctrl-F1", "\x1b[1;5P", "0/94"},
      {"Ctrl-F4 old", "\x1b[14;5~", "0/97"},
      {"Ctrl-F10", "\x1b[21;5~", "0/103"},
      {"Alt-F1", "\x1b[1;3P", "0/104"},
      {"Alt-F10", "\x1b[21;3~", "0/113"},
      {"Ctrl-Alt-F3, Alt winning", "\x1b[1;7R", "0/106"},
      {"F11", "\x1b[23~", "0/133"},
      {"F12", "\x1b[24~", "0/134"},
      {"Shift-F11", "\x1b[23;2~", "0/135"},
      {"Shift-F12", "\x1b[24;2~", "0/136"},
      {"Ctrl-F11", "\x1b[23;5~", "0/137"},
      {"Ctrl-F12", "\x1b[24;5~", "0/138"},
      {"Alt-F11", "\x1b[23;3~", "0/139"},
      {"Alt-F12", "\x1b[24;3~", "0/140"},
  });
}

// rxvt-unicode's own forms: Shift with the numbered keys ends in '$', Ctrl
// in '^', both in '@'; Shift with F1-F10 are F11-F20 (Shift-F1 and Shift-F2
// are F11 and F12 as sent); Shift and Ctrl with the cursor keys are CSI and
// SS3 with a small letter. Alt comes as ESC before all of them.
TEST(KeyReader, RxvtFormsAreTheKeysTheyStandFor) {
  checkAll({
      {"Shift-F3", "\x1b[25~", "0/86"},
      {"Shift-F4", "\x1b[26~", "0/87"},
      {"Shift-F5", "\x1b[28~", "0/88"},
      {"Shift-F6", "\x1b[29~", "0/89"},
      {"Shift-F7", "\x1b[31~", "0/90"},
      {"Shift-F8", "\x1b[32~", "0/91"},
      {"Shift-F9", "\x1b[33~", "0/92"},
      {"Shift-F10", "\x1b[34~", "0/93"},
      {"Shift-F11", "\x1b[23$", "0/135"},
      {"Shift-F12", "\x1b[24$", "0/136"},
      {"Ctrl-F1", "\x1b[11^", "0/94"},
      {"Ctrl-F4", "\x1b[14^", "0/97"},
      {"Ctrl-F5", "\x1b[15^", "0/98"},
      {"Ctrl-F11", "\x1b[23^", "0/137"},
      {"Ctrl-Shift-F3, as F13 with Ctrl", "\x1b[25^", "0/96"},
      {"Ctrl-Shift-F12", "\x1b[24@", "0/138"},
      {"Alt-Shift-F5", "\x1b\x1b[28~", "0/108"},
      {"Shift-Delete", "\x1b[3$", "224/83"},
      {"Shift-Home", "\x1b[7$", "224/71"},
      {"Shift-End", "\x1b[8$", "224/79"},
      {"Ctrl-Insert", "\x1b[2^", "224/146"},
      {"Ctrl-Delete", "\x1b[3^", "224/147"},
      {"Ctrl-Home", "\x1b[7^", "224/119"},
      {"Ctrl-End", "\x1b[8^", "224/117"},
      {"Ctrl-PgUp", "\x1b[5^", "224/132"},
      {"Ctrl-PgDn", "\x1b[6^", "224/118"},
      {"Alt-Shift-Delete", "\x1b\x1b[3$", "0/163"},
      {"Shift-Up", "\x1b[a", "224/72"},
      {"Shift-Down", "\x1b[b", "224/80"},
      {"Shift-Right", "\x1b[c", "224/77"},
      {"Shift-Left", "\x1b[d", "224/75"},
      {"Ctrl-Up", "\x1bOa", "224/141"},
      {"Ctrl-Down", "\x1bOb", "224/145"},
      {"Ctrl-Right", "\x1bOc", "224/116"},
      {"Ctrl-Left", "\x1bOd", "224/115"},
      {"Alt-Ctrl-Left", "\x1b\x1bOd", "0/155"},
      // '$' ends rxvt's sequence, so the key after it is a key of its own.
      {"Shift-Delete, then a", "\x1b[3$a", "224/83 97/30"},
  });
  // Ctrl-F1-F4 and Shift-F3, Shift-F4 are the command keys, with their
  // modifiers.
  const Case commands[] = {
      {"Ctrl-F1", "\x1b[11^", "59+C"},           {"Ctrl-F2", "\x1b[12^", "60+C"},
      {"Ctrl-F3", "\x1b[13^", "61+C"},           {"Ctrl-F4", "\x1b[14^", "62+C"},
      {"Shift-F3", "\x1b[25~", "61+S"},          {"Shift-F4", "\x1b[26~", "62+S"},
      {"Alt-Shift-F4", "\x1b\x1b[26~", "62+SA"},
  };
  for (const Case& c : commands) EXPECT_EQ(test::pressesFor(c.bytes), c.stored) << c.what;
}

// The grey cursor and editing keys: the BIOS marks them with 0xE0. Where a
// terminal sends the same for the numeric pad's twins, the grey keys win.
TEST(KeyReader, CursorAndEditingKeys) {
  checkAll({
      {"Home", "\x1b[H", "224/71"},
      {"Home SS3", "\x1bOH", "224/71"},
      {"Home VT220", "\x1b[1~", "224/71"},
      {"Home rxvt", "\x1b[7~", "224/71"},
      {"Up", "\x1b[A", "224/72"},
      {"Up application mode", "\x1bOA", "224/72"},
      {"PgUp", "\x1b[5~", "224/73"},
      {"Left", "\x1b[D", "224/75"},
      {"Right", "\x1b[C", "224/77"},
      {"End", "\x1b[F", "224/79"},
      {"End SS3", "\x1bOF", "224/79"},
      {"End VT220", "\x1b[4~", "224/79"},
      {"End rxvt", "\x1b[8~", "224/79"},
      {"Down", "\x1b[B", "224/80"},
      {"PgDn", "\x1b[6~", "224/81"},
      {"Ins", "\x1b[2~", "224/82"},
      {"Del", "\x1b[3~", "224/83"},
      {"Shift-Tab", "\x1b[Z", "0/15"},
      {"Ctrl-Left", "\x1b[1;5D", "224/115"},
      {"Ctrl-Right", "\x1b[1;5C", "224/116"},
      {"Ctrl-End", "\x1b[1;5F", "224/117"},
      {"Ctrl-PgDn", "\x1b[6;5~", "224/118"},
      {"Ctrl-Home", "\x1b[1;5H", "224/119"},
      {"Ctrl-PgUp", "\x1b[5;5~", "224/132"},
  });
  const Case pad[] = {
      {"keypad 0 application mode", "\x1bOp", "82+S"},
      {"keypad 9 application mode", "\x1bOy", "73+S"},
      {"keypad Enter application mode", "\x1bOM", "28g"},
      {"keypad minus application mode", "\x1bOm", "74"},
  };
  for (const Case& c : pad) EXPECT_EQ(test::pressesFor(c.bytes), c.stored) << c.what;
}

// With the kitty protocol every key arrives as itself, so the pairs legacy
// terminals fold together come apart.
TEST(KeyReader, KittyProtocolKeepsSharedBytesApart) {
  checkAll({
      {"Esc", "\x1b[27u", "27/1"},
      {"Ctrl-[", "\x1b[91;5u", "27/26"},
      {"Ctrl-I", "\x1b[105;5u", "9/23"},
      {"Ctrl-M", "\x1b[109;5u", "13/50"},
      {"Ctrl-H", "\x1b[104;5u", "8/35"},
      {"Ctrl-J", "\x1b[106;5u", "10/36"},
      {"Ctrl-Shift-A", "\x1b[97;6u", "1/30"},
      {"Alt-a", "\x1b[97;3u", "0/30"},
      {"Ctrl-2", "\x1b[50;5u", "0/3"},
      {"Ctrl-Pause is Ctrl-Break", "\x1b[57362;5u", "break"},
      {"Pause alone stores nothing", "\x1b[57362u", ""},
      {"a modifier key alone", "\x1b[57441;2u", "none"},
      {"a release", "\x1b[97;1:3u", ""},
      {"a repeat", "\x1b[97;1:2u", "97/30"},
      {"Ctrl-F1 in kitty's form", "\x1b[1;5P", "0/94"},
      {"F3 in kitty's form", "\x1b[13~", "0/61"},
      {"alternate keys reported", "\x1b[97:65;2u", "65/30"},
      {"xterm modifyOtherKeys Ctrl-I", "\x1b[27;5;105~", "9/23"},
      {"non-ASCII key code", "\x1b[233;3u", "130/0"},
  });
}

TEST(KeyReader, KittyProtocolNamesKeysTheLegacyFormsCannot) {
  const Case cases[] = {
      {"Ctrl-Tab", "\x1b[9;5u", "15+C"},
      {"Alt-Enter", "\x1b[13;3u", "28+A"},
      {"Ctrl-Enter", "\x1b[13;5u", "28+C"},
      {"Ctrl-Backspace", "\x1b[127;5u", "14+C"},
      {"keypad 1 with Num Lock", "\x1b[57400u", "79+S"},
      {"keypad 5 with Num Lock", "\x1b[57404u", "76+S"},
      {"keypad Enter", "\x1b[57414u", "28g"},
      {"keypad Home", "\x1b[57423u", "71"},
      {"keypad plus", "\x1b[57413u", "78"},
      {"keypad begin", "\x1b[57427u", "76"},
      {"Ctrl-Scroll Lock", "\x1b[57359;5u", "70+C"},
  };
  for (const Case& c : cases) EXPECT_EQ(test::pressesFor(c.bytes), c.stored) << c.what;
}

TEST(KeyReader, FunctionKeysReachTheInterruptAsMakeCodesWithModifiers) {
  using ta::sim::kAlt;
  using ta::sim::kCtrl;
  using ta::sim::kShift;
  struct Event {
    std::string bytes;
    InputEvent event;
  };
  const Event cases[] = {
      {"\x1bOP", InputEvent::key(M::F1, 0)},
      {"\x1b[1;2Q", InputEvent::key(M::F2, kShift)},
      {"\x1b[13;5~", InputEvent::key(M::F3, kCtrl)},
      {"\x1b[1;3S", InputEvent::key(M::F4, kAlt)},
      {"\x1b[[D", InputEvent::key(M::F4, 0)},
      {"\x1b[1;7P", InputEvent::key(M::F1, kCtrl | kAlt)},
      {"\x1b\x1b[12~", InputEvent::key(M::F2, kAlt)},
      {"\x1b[98;1u", InputEvent::key(M::B, 0)},
  };
  for (const Event& c : cases) {
    KeyReader reader;
    std::vector<InputEvent> events;
    readAll(reader, reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), events);
    ASSERT_EQ(events.size(), 1u) << describe(events);
    EXPECT_EQ(events[0], c.event) << describe(events);
  }
}

TEST(KeyReader, Utf8CharactersInCodePage437AreTypedOthersRingTheBell) {
  checkAll({
      {"e acute", "\xc3\xa9", "130/0"},
      {"u umlaut", "\xc3\xbc", "129/0"},
      {"pound", "\xc2\xa3", "156/0"},
      {"light shade", "\xe2\x96\x91", "176/0"},
      {"greek alpha", "\xce\xb1", "224/0"},
      {"euro", "\xe2\x82\xac", "bell"},
      {"emoji", "\xf0\x9f\x98\x80", "bell"},
      {"cyrillic", "\xd0\x96", "bell"},
      {"between keys",
       "a\xc3\xa9"
       "b",
       "97/30 130/0 98/48"},
  });
}

TEST(KeyReader, TerminalAnswersAreNotKeys) {
  std::string manyFeatures = "\x1b[?64";
  for (int feature = 1; feature <= 40; ++feature) manyFeatures += ";" + std::to_string(feature);
  checkAll({
      {"kitty flags", "\x1b[?1u", "kitty"},
      {"device attributes", "\x1b[?62;22c", "answer"},
      {"device attributes with a dozen features, as xterm answers",
       "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", "answer"},
      {"mlterm's device attributes, a long list", "\x1b[?63;1;2;3;4;6;7;15;18;22;29c", "answer"},
      {"device attributes longer than any key's sequence", manyFeatures + "c", "answer"},
      {"secondary attributes", "\x1b[>41;354;0c", ""},
      {"mode report", "\x1b[?2026;2$y", ""},
      {"answers among keys", "a\x1b[?0u\x1b[?1;2cb", "97/30 kitty answer 98/48"},
  });
}

TEST(KeyReader, BrokenAndUnknownInputIsDroppedWithoutHoldingUpWhatFollows) {
  const std::string longSequence = "\x1b[" + std::string(200, '1') + "A";
  checkAll({
      {"unknown final", "\x1b[1;5a", ""},
      {"unknown number", "\x1b[99~x", "120/45"},
      {"control byte inside a sequence", "\x1b[1;5\x01", "1/30"},
      {"ESC inside a sequence", "\x1b[1\x1b[B", "224/80"},
      {"cut sequence", "\x1b[1;5", ""},
      {"cut SS3", "\x1bO5", ""},
      {"cut Linux console key", "\x1b[[", ""},
      {"too long", longSequence + "b", "98/48"},
      {"too many fields", "\x1b[1;2;3;4;5;6A", ""},
      {"intermediate byte", "\x1b[1 A", ""},
      {"stray continuation byte", "\x80z", "122/44"},
      {"stray lead byte",
       "\xff"
       "a",
       "97/30"},
      {"cut UTF-8 before a key",
       "\xc3"
       "a",
       "97/30"},
      {"cut UTF-8 at the end", "\xe2\x82", ""},
      {"overlong UTF-8", "\xe0\x80\xaf", ""},
      {"surrogate", "\xed\xa0\x80", ""},
      {"huge parameter", "\x1b[99999999999999999999~", ""},
      {"unknown private sequence", "\x1b[>5uq", "113/16"},
  });
}

TEST(KeyReader, SequencesSplitAcrossReadsAreReassembled) {
  const std::string input = "a\x1b[1;5Pb\x1bOQ\xc3\xa9\x1b[57414u\033c";
  const std::string whole = storedFor(input);
  EXPECT_EQ(whole, "97/30 0/94 98/48 0/60 130/0 13/224 0/46");
  for (size_t cut = 1; cut < input.size(); ++cut) {
    KeyReader reader;
    std::vector<InputEvent> events;
    readAll(reader, reinterpret_cast<const uint8_t*>(input.data()), cut, events);
    readAll(reader, reinterpret_cast<const uint8_t*>(input.data()) + cut, input.size() - cut,
            events);
    expireAll(reader, events);
    EXPECT_EQ(describe(events), whole) << "cut at " << cut;
  }
}

// Keys come out one at a time, as the bytes are read: a sequence cut at the
// end of the bytes asks for more, and the mode the terminal reports keys in
// counts from the next key taken on.
TEST(KeyReader, PullsOneKeyAtATimeAndSaysWhenItNeedsMoreBytes) {
  using Got = KeyReader::Got;
  KeyReader reader;
  InputEvent e;
  EXPECT_EQ(reader.next(e), Got::kNothing);
  const std::string first = "a\x1b[";
  EXPECT_EQ(reader.push(reinterpret_cast<const uint8_t*>(first.data()), first.size()), 3u);
  EXPECT_TRUE(reader.unread());
  ASSERT_EQ(reader.next(e), Got::kEvent);
  EXPECT_EQ(describe({e}), "97/30");
  EXPECT_EQ(reader.next(e), Got::kAgain);
  EXPECT_FALSE(reader.unread());
  const uint8_t up = 'A';
  reader.push(&up, 1);
  ASSERT_EQ(reader.next(e), Got::kEvent);
  EXPECT_EQ(describe({e}), "224/72");
  EXPECT_EQ(reader.next(e), Got::kNothing);

  const std::string twice = "\x1b[P\x1b[P";
  reader.push(reinterpret_cast<const uint8_t*>(twice.data()), twice.size());
  ASSERT_EQ(reader.next(e), Got::kEvent);
  EXPECT_EQ(describe({e}), "224/83");  // Delete, as st sends it
  reader.setDialect(dialectOf(KeyReporting::kKitty));
  ASSERT_EQ(reader.next(e), Got::kEvent);
  EXPECT_EQ(describe({e}), "down:59");  // F1 in the kitty protocol
  EXPECT_EQ(reader.next(e), Got::kNothing);

  // No more than a read of the terminal waits unread.
  const std::string flood(KeyReader::kCapacity + 10, 'x');
  EXPECT_EQ(reader.push(reinterpret_cast<const uint8_t*>(flood.data()), flood.size()),
            KeyReader::kCapacity);
}

TEST(KeyReader, QuietTerminalDecidesBetweenEscAndAlt) {
  KeyReader reader;
  std::vector<InputEvent> events;
  const uint8_t esc = 0x1b, a = 'a';
  readAll(reader, &esc, 1, events);
  EXPECT_TRUE(reader.hasPartial());
  EXPECT_TRUE(events.empty());
  expireAll(reader, events);
  EXPECT_FALSE(reader.hasPartial());
  readAll(reader, &a, 1, events);
  EXPECT_EQ(describe(events), "27/1 97/30");

  events.clear();
  readAll(reader, &esc, 1, events);
  readAll(reader, &a, 1, events);
  EXPECT_EQ(describe(events), "0/30");
}

// What a held prefix may still become: the start of one of the terminal's
// answers only where no one key sends it, so that only there an answer due
// may hold it beyond a lone ESC's wait.
TEST(KeyReader, OnlyAPrefixNoKeySendsIsHeldAsAnAnswer) {
  struct Case {
    const char* what;
    std::string bytes;
    bool answer;
  };
  const Case cases[] = {
      {"ESC, the Esc key", "\x1b", false},
      {"ESC [, Alt-[", "\x1b[", false},
      {"ESC P, Alt-P", "\x1bP", false},
      {"a cursor key's start", "\x1b[1;", false},
      {"a secondary attributes answer's start", "\x1b[>41;", false},
      {"Alt before ESC [ ?", "\x1b\x1b[?", false},
      {"ESC [ ?", "\x1b[?", true},
      {"the device attributes cut", "\x1b[?6", true},
      {"the kitty answer cut", "\x1b[?0", true},
      {"ESC P >", "\x1bP>", true},
      {"the version cut", "\x1bP>|XTe", true},
      {"the version's end cut", "\x1bP>|XTerm(379)\x1b", true},
  };
  for (const Case& c : cases) {
    KeyReader reader;
    std::vector<InputEvent> events;
    readAll(reader, reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), events);
    EXPECT_TRUE(reader.hasPartial()) << c.what;
    EXPECT_EQ(reader.partialIsAnswer(), c.answer) << c.what;
    EXPECT_TRUE(events.empty()) << c.what;
  }
}

// The bytes some keys share mean what the reporting mode in force says:
// kitty's unmodified F1, F2 and F4 are st's Delete and nothing elsewhere;
// under xterm's modifyOtherKeys a bare BS is Ctrl-Backspace, through tmux
// still Ctrl-H; terminals keep Shift with Insert for pasting and xterm
// Shift with Page Up and Page Down for scrolling, inside tmux too, so those
// come from the pad.
TEST(KeyReader, ReportingModeDecidesWhatSharedBytesMean) {
  using R = KeyReporting;
  struct ModeCase {
    const char* what;
    R reporting;
    std::string bytes;
    const char* stored;
  };
  const ModeCase cases[] = {
      {"CSI P in kitty is F1", R::kKitty, "\x1b[P", "down:59"},
      {"CSI P elsewhere is Delete", R::kDefault, "\x1b[P", "224/83"},
      {"CSI P under modifyOtherKeys is Delete", R::kXterm, "\x1b[P", "224/83"},
      {"CSI Q in kitty is F2", R::kKitty, "\x1b[Q", "down:60"},
      {"CSI Q elsewhere is no key", R::kDefault, "\x1b[Q", ""},
      {"CSI R in kitty is F3, as kitty 0.26 sends it", R::kKitty, "\x1b[R", "down:61"},
      {"CSI R elsewhere is no key", R::kDefault, "\x1b[R", ""},
      {"CSI S in kitty is F4", R::kKitty, "\x1b[S", "down:62"},
      {"CSI S elsewhere is no key", R::kXterm, "\x1b[S", ""},
      {"BS is Ctrl-H", R::kDefault, "\x08", "8/35"},
      {"BS under modifyOtherKeys is Ctrl-Backspace", R::kXterm, "\x08", "127/14"},
      {"Ctrl-H under modifyOtherKeys", R::kXterm, "\x1b[27;5;104~", "8/35"},
      {"xterm's Shift+Insert is the pad's", R::kXterm, "\x1b[2;2~", "48/82"},
      {"xterm's Shift+Page Up is the pad's", R::kXterm, "\x1b[5;2~", "57/73"},
      {"xterm's Shift+Page Down is the pad's", R::kXterm, "\x1b[6;2~", "51/81"},
      {"BS through tmux is Ctrl-H", R::kTmux, "\x08", "8/35"},
      {"Shift+Insert through tmux or screen is the pad's", R::kDefault, "\x1b[2;2~", "48/82"},
      {"Shift+Insert through tmux asked for its keys", R::kTmux, "\x1b[2;2~", "48/82"},
      {"Shift+Page Up through tmux is the pad's", R::kTmux, "\x1b[5;2~", "57/73"},
      {"Shift+Page Down through tmux is the pad's", R::kTmux, "\x1b[6;2~", "51/81"},
      {"Shift+Page Up elsewhere is the grey key", R::kDefault, "\x1b[5;2~", "224/73"},
      {"Insert alone is the grey key", R::kDefault, "\x1b[2~", "224/82"},
      {"xterm's Ctrl+Insert is the grey key", R::kXterm, "\x1b[2;5~", "224/146"},
      {"Konsole's SS3 M is Shift-Enter", R::kKonsole, "\x1bOM", "13/28"},
      {"SS3 M elsewhere is the pad's Enter", R::kDefault, "\x1bOM", "13/224"},
      {"Konsole's SS3 M with a number is the pad's", R::kKonsole, "\x1bO2M", "13/224"},
      {"mlterm's Shift-Backspace", R::kMlterm, "\x1b[8;2u", "8/14"},
      {"mlterm's Ctrl-Backspace", R::kMlterm, "\x1b[8;5u", "127/14"},
      {"mlterm's Alt-Backspace", R::kMlterm, "\x1b[8;3u", "240/14"},
      {"mlterm's Ctrl-H", R::kMlterm, "\x1b[104;5u", "8/35"},
      {"BS under mlterm's modifyOtherKeys is Ctrl-Backspace", R::kMlterm, "\x08", "127/14"},
      {"mlterm's Shift+Insert is the pad's", R::kMlterm, "\x1b[2;2~", "48/82"},
      {"Alt with the pad's minus under modifyOtherKeys", R::kMlterm, "\x1b-", "240/74"},
      {"Alt with the pad's slash under modifyOtherKeys", R::kMlterm, "\x1b/", "0/164"},
      {"Alt-minus elsewhere", R::kDefault, "\x1b-", "0/130"},
      {"VTE's Ctrl+Page Up is the pad's", R::kVte, "\x1b[5;5~", "0/132"},
      {"VTE's Ctrl+Page Down is the pad's", R::kVte, "\x1b[6;5~", "0/118"},
      {"Ctrl+Page Up elsewhere is the grey key", R::kDefault, "\x1b[5;5~", "224/132"},
  };
  for (const ModeCase& c : cases) EXPECT_EQ(storedFor(c.bytes, c.reporting), c.stored) << c.what;
}

// With the kitty protocol's event types every key goes down and comes up on
// its own, the modifier keys too; the locks come with every event.
TEST(KeyReader, KittyEventTypesAreMakesAndBreaks) {
  using ta::sim::kCtrl;
  using ta::sim::kShift;
  struct EventCase {
    const char* what;
    std::string bytes;
    std::vector<InputEvent> events;
  };
  const uint8_t capsOn = kCapsLockReported | kCapsLockReportedOn | kNumLockReported;
  const uint8_t noLocks = kCapsLockReported | kNumLockReported;
  const auto typed = [](uint32_t c) { return ta::sim::typedFromUnicode(c); };
  const EventCase cases[] = {
      {"a press", "\x1b[97u", {InputEvent::down(M::A, 0, false, noLocks, typed('a'))}},
      {"a repeat", "\x1b[97;1:2u", {InputEvent::down(M::A, 0, false, noLocks, typed('a'))}},
      {"a release", "\x1b[97;1:3u", {InputEvent::up(M::A, 0, false, noLocks)}},
      {"with Caps Lock on", "\x1b[97;65u", {InputEvent::down(M::A, 0, false, capsOn, typed('A'))}},
      {"Shift with Caps Lock on",
       "\x1b[97:65;66u",
       {InputEvent::down(M::A, kShift, false, capsOn, typed('a'))}},
      {"Shift-1: the shifted key",
       "\x1b[49:33;2u",
       {InputEvent::down(M::Digit1, kShift, false, noLocks, typed('!'))}},
      {"Alt-a: the BIOS's", "\x1b[97;3u", {InputEvent::down(M::A, ta::sim::kAlt, false, noLocks)}},
      {"German z, on the US y: the layout's character, the US key",
       "\x1b[122::121u",
       {InputEvent::down(M::Y, 0, false, noLocks, typed('z'))}},
      {"German AltGr-q: the @, the US key",
       "\x1b[64::113u",
       {InputEvent::down(M::Q, 0, false, noLocks, typed('@'))}},
      {"German \xC3\xA4, on the US '",
       "\x1b[228::39u",
       {InputEvent::down(M::Apostrophe, 0, false, noLocks, typed(0xE4))}},
      {"left Shift alone",
       "\x1b[57441;2u\x1b[57441;1:3u",
       {InputEvent::down(M::LeftShift, kShift, false, noLocks),
        InputEvent::up(M::LeftShift, 0, false, noLocks)}},
      {"right Ctrl is grey", "\x1b[57448;5u", {InputEvent::down(M::Ctrl, kCtrl, true, noLocks)}},
      {"the pad's Home", "\x1b[57423u", {InputEvent::down(M::Home, 0, false, noLocks)}},
      {"the grey Home", "\x1b[H", {InputEvent::down(M::Home, 0, true, noLocks)}},
      {"F1 comes up too",
       "\x1b[P\x1b[1;1:3P",
       {InputEvent::down(M::F1, 0, false, noLocks), InputEvent::up(M::F1, 0, false, noLocks)}},
  };
  for (const EventCase& c : cases)
    EXPECT_EQ(test::decode(c.bytes, KeyReporting::kKitty), c.events)
        << c.what << ": " << describe(test::decode(c.bytes, KeyReporting::kKitty));
}

// The answer to the version query is a string of its own, read whole
// however it arrives; ESC P that does not start one is Alt-P.
TEST(KeyReader, VersionAnswerIsReadWholeAndAltPIsStillAltP) {
  const std::string answer = "\x1bP>|XTerm(379)\x1b\\";
  for (size_t cut = 0; cut <= answer.size(); ++cut) {
    KeyReader reader;
    std::vector<InputEvent> events;
    const auto* bytes = reinterpret_cast<const uint8_t*>(answer.data());
    readAll(reader, bytes, cut, events);
    readAll(reader, bytes + cut, answer.size() - cut, events);
    ASSERT_EQ(describe(events), "version") << "cut at " << cut;
    EXPECT_EQ(events.back().text.view(), "XTerm(379)") << "cut at " << cut;
  }
  checkAll({
      {"ended by BEL",
       "\x1bP>|kitty(0.26.5)\x07"
       "a",
       "version 97/30"},
      {"before the device attributes", "\x1bP>|st\x1b\\\x1b[?6c", "version answer"},
      {"Alt-P", "\x1bP", "0/25"},
      {"Alt-P then a key", "\x1bPa", "0/25 97/30"},
      {"Alt-P then >", "\x1bP>", "0/25 62/52"},
      {"Alt-P, > and a key", "\x1bP>a", "0/25 62/52 97/30"},
      {"an answer cut by a key sequence", "\x1bP>|XTe\x1b[A", "224/72"},
  });
}

// The device attributes' list is kept as the terminal wrote it, however
// long, however cut; the last answer counts.
TEST(KeyReader, DeviceAttributesAreKeptAsWritten) {
  const std::string answer = "\x1b[?63;1;2;3;4;6;7;15;18;22;29c";
  for (size_t cut = 0; cut <= answer.size(); ++cut) {
    KeyReader reader;
    std::vector<InputEvent> events;
    const auto* bytes = reinterpret_cast<const uint8_t*>(answer.data());
    readAll(reader, bytes, cut, events);
    readAll(reader, bytes + cut, answer.size() - cut, events);
    ASSERT_EQ(describe(events), "answer") << "cut at " << cut;
    EXPECT_EQ(events.back().text.view(), "63;1;2;3;4;6;7;15;18;22;29") << "cut at " << cut;
  }
  KeyReader reader;
  std::vector<InputEvent> events;
  const std::string two = "\x1b[?62;22c\x1b[?6c\x1b[?1;2$y";
  readAll(reader, reinterpret_cast<const uint8_t*>(two.data()), two.size(), events);
  // The mode report after them is no answer the program asked for.
  ASSERT_EQ(describe(events), "answer answer unknown");
  EXPECT_EQ(events[0].text.view(), "62;22");
  EXPECT_EQ(events[1].text.view(), "6");
}

TEST(KeyReader, LineFeedIsEnterOnlyWhereLineModeTranslatedCr) {
  KeyReader reader;
  std::vector<InputEvent> events;
  const uint8_t lf = '\n';
  reader.setLineFeedIsEnter(true);
  readAll(reader, &lf, 1, events);
  reader.setLineFeedIsEnter(false);
  readAll(reader, &lf, 1, events);
  EXPECT_EQ(describe(events), "13/28 10/36");
}

}  // namespace
}  // namespace ta::term
