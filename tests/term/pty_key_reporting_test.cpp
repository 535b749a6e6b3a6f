// The key reporting each kind of terminal is asked for, on the real binary:
// turned on once the terminal has said what it is, and turned off again on
// every way out, so the terminal is left exactly as it was found; and what
// the reports then bring, key releases included.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "pty_terminal.h"

namespace ta::term {
namespace {

using test::PtyTerminal;

constexpr const char kAltScreenOff[] = "\x1b[?1049l";

struct Profile {
  const char* name;
  PtyTerminal::Options options;
  std::string on;   // what the program must send to turn the reporting on
  std::string off;  // ... and to put it back as it was
  std::string f2, f3;
};

const Profile kLegacy{"legacy", {80, 25, false}, "", "", "\x1bOQ", "\x1bOR"};
const Profile kXterm{"xterm",
                     {80, 25, false, nullptr, "XTerm(379)"},
                     "\x1b[?1036;1035;1050;1051;1052;1053;1060;1061s\x1b[?1036h"
                     "\x1b[?1035;1050;1051;1052;1053;1060;1061l\x1b[>4;2m\x1b=",
                     "\x1b>\x1b[>4m\x1b[?1036;1035;1050;1051;1052;1053;1060;1061r",
                     "\x1bOQ",
                     "\x1bOR"};
const Profile kKitty{"kitty", {80, 25, true}, "\x1b[>15u", "\x1b[<u", "\x1b[Q", "\x1b[13~"};
const Profile kTmux{
    "tmux",  {80, 25, false, nullptr, "tmux 3.3a"}, "\x1b[>4;1m\x1b=", "\x1b>\x1b[>4m", "\x1bOQ",
    "\x1bOR"};
// mlterm is known by its device attributes alone; Konsole, known by its
// name, is asked for nothing.
const Profile kMlterm{"mlterm",
                      {80, 25, false, nullptr, nullptr, "63;1;2;3;4;6;7;15;18;22;29"},
                      "\x1b[>4;2m\x1b[?1036s\x1b[?1036h",
                      "\x1b[?1036r\x1b[>4m",
                      "\x1bOQ",
                      "\x1bOR"};
const Profile kKonsole{
    "konsole", {80, 25, false, nullptr, "Konsole 22.12.3", "62;1;4"}, "", "", "\x1bOQ", "\x1bOR"};

// Sequences that turn some terminal's reporting on or off: none may reach a
// terminal that was not asked for it.
const char* const kAnyModeChange[] = {
    "\x1b[>15u", "\x1b[<u", "\x1b[?1036", "\x1b[?1035", "\x1b[?105",
    "\x1b[?106", "\x1b[>4", "\x1b=",      "\x1b[=",     "\x1b[>1u"};

std::vector<size_t> positions(const std::string& out, const std::string& what) {
  std::vector<size_t> at;
  for (size_t p = out.find(what); p != std::string::npos; p = out.find(what, p + 1))
    at.push_back(p);
  return at;
}

// `times` times on and each time off again before the next on, the last
// off before the alternate screen was left for good; nothing else of any
// terminal's modes.
void expectLeftAsFound(const std::string& out, const Profile& profile, size_t times) {
  const size_t leave = out.rfind(kAltScreenOff);
  ASSERT_NE(leave, std::string::npos) << "never left the alternate screen";
  if (profile.on.empty()) {
    for (const char* change : kAnyModeChange)
      EXPECT_EQ(out.find(change), std::string::npos) << "sent to a legacy terminal";
    return;
  }
  const std::vector<size_t> on = positions(out, profile.on);
  const std::vector<size_t> off = positions(out, profile.off);
  ASSERT_EQ(on.size(), times) << "turned on";
  ASSERT_EQ(off.size(), times) << "turned off";
  for (size_t i = 0; i < times; ++i) {
    EXPECT_LT(on[i], off[i]);
    if (i + 1 < times) {
      EXPECT_LT(off[i], on[i + 1]);
    }
  }
  EXPECT_LT(off.back(), leave);
  // Everything that changes a mode is one of the two strings.
  std::string rest = out;
  for (const std::string* s : {&profile.on, &profile.off})
    for (size_t p; (p = rest.find(*s)) != std::string::npos;) rest.erase(p, s->size());
  for (const char* change : kAnyModeChange)
    EXPECT_EQ(rest.find(change), std::string::npos) << "a mode changed besides: " << change;
}

enum class Way { kF2, kF3, kSigterm, kSighup, kSuspendThenF3 };

struct WayOut {
  const char* name;
  Way way;
};

void PrintTo(const Profile& p, std::ostream* os) {
  *os << p.name;
}
void PrintTo(const WayOut& w, std::ostream* os) {
  *os << w.name;
}

class LeftAsFound : public ::testing::TestWithParam<std::tuple<Profile, WayOut>> {};

TEST_P(LeftAsFound, OnEveryWayOut) {
  const Profile& profile = std::get<0>(GetParam());
  const WayOut& out = std::get<1>(GetParam());
  PtyTerminal term(profile.options);
  ASSERT_TRUE(term.start(TA_TYPEAHEAD_BINARY));
  ASSERT_TRUE(term.waitForReady()) << term.screenText();
  size_t times = 1;
  int status = -1;
  switch (out.way) {
    case Way::kF2:
      term.type(profile.f2);
      status = term.waitForExit();
      break;
    case Way::kF3:
      term.type(profile.f3);
      status = term.waitForExit();
      break;
    case Way::kSigterm:
    case Way::kSighup:
      kill(term.pid(), out.way == Way::kSigterm ? SIGTERM : SIGHUP);
      status = term.waitForExit();
      ASSERT_TRUE(WIFSIGNALED(status)) << status;
      break;
    case Way::kSuspendThenF3:
      // The program runs without job control here, so the stop itself is
      // discarded; the terminal is handed over and taken back all the same.
      kill(term.pid(), SIGTSTP);
      if (!profile.on.empty()) {
        ASSERT_TRUE(term.waitFor([&] { return positions(term.output(), profile.on).size() == 2; }))
            << "not taken back after the stop";
      }
      term.type("a");
      ASSERT_TRUE(term.waitForText("Buffer contains  1 characters")) << term.screenText();
      term.type(profile.f3);
      status = term.waitForExit();
      times = 2;
      break;
  }
  ASSERT_NE(status, -1) << term.screenText();
  expectLeftAsFound(term.output(), profile, times);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, LeftAsFound,
    ::testing::Combine(::testing::Values(kLegacy, kXterm, kKitty, kTmux, kMlterm, kKonsole),
                       ::testing::Values(WayOut{"F2", Way::kF2}, WayOut{"F3", Way::kF3},
                                         WayOut{"SIGTERM", Way::kSigterm},
                                         WayOut{"SIGHUP", Way::kSighup},
                                         WayOut{"SuspendThenF3", Way::kSuspendThenF3})),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// Types the bytes, and waits for the program to count `count` keys.
void typeAndWait(PtyTerminal& term, const std::string& bytes, int count) {
  term.type(bytes);
  char text[64];
  snprintf(text, sizeof text, "Buffer contains %2d characters", count);
  ASSERT_TRUE(term.waitForText(text)) << term.screenText();
}

// A terminal whose answers come late (a slow link) is still given its best
// reporting, once they come: the first frame does not wait for them, the
// keys typed before then count, read as the terminal sent them, those after
// the reporting is on are read the new way, and the terminal is left as
// found.
TEST(LateAnswers, TurnTheReportingOnWhenTheyCome) {
  struct Case {
    Profile profile;
    std::string key;     // a key whose bytes mean what the reporting says
    const char* stored;  // what it stores once the reporting is on
  };
  const Case cases[] = {
      {kKitty, "\x1b[97;65u\x1b[97;65:3u", " 65  30"},  // a with Caps Lock: A
      {kXterm, "\x08", "127  14"},                      // BS: Ctrl-Backspace
      {kTmux, "\x1b[5;2~", " 57  73"},                  // Shift + Page Up: the pad's, 9 with Shift
      {kMlterm, "\x1b-", "240  74"},                    // Alt with the pad's minus
  };
  for (Case c : cases) {
    Profile& profile = c.profile;
    SCOPED_TRACE(profile.name);
    profile.options.lateAnswersMs = 500;
    PtyTerminal term(profile.options);
    ASSERT_TRUE(term.start(TA_TYPEAHEAD_BINARY));
    ASSERT_TRUE(term.waitForText("Ready for you")) << term.screenText();
    EXPECT_EQ(term.output().find(profile.on), std::string::npos) << "on before the answers";
    term.type("\t");
    ASSERT_TRUE(term.waitForText("Buffer contains  1 characters")) << term.screenText();
    ASSERT_TRUE(term.waitFor([&] { return term.output().find(profile.on) != std::string::npos; }))
        << "never turned on";
    ASSERT_TRUE(term.waitForReady()) << "the answer behind the reporting never came";
    typeAndWait(term, c.key, 2);
    EXPECT_NE(term.row(8).find(c.stored), std::string::npos) << term.row(8);
    term.type(profile.f3);
    ASSERT_NE(term.waitForExit(), -1) << term.screenText();
    expectLeftAsFound(term.output(), profile, 1);
  }
}

// The same bytes typed or pasted once the terminal has answered are no
// answer: nothing is turned on, and CSI P stays Delete.
TEST(LateAnswers, LookalikesTypedLaterChangeNothing) {
  PtyTerminal term(kLegacy.options);
  ASSERT_TRUE(term.start(TA_TYPEAHEAD_BINARY));
  ASSERT_TRUE(term.waitForReady()) << term.screenText();
  term.type("\x1b[?1u\x1bP>|XTerm(379)\x1b\\\x1b[P");
  ASSERT_TRUE(term.waitForText("Buffer contains  1 characters")) << term.screenText();
  EXPECT_NE(term.row(7).find("224  83"), std::string::npos) << term.row(7);
  term.type(kLegacy.f3);
  ASSERT_NE(term.waitForExit(), -1) << term.screenText();
  expectLeftAsFound(term.output(), kLegacy, 0);
}

// With releases reported, Shift alone changes only the shift state, and the
// Alt + numeric pad entry stores its character when Alt goes up.
TEST(KittyReleases, ShiftAloneStoresNothingAndAltEntryEndsWithAltUp) {
  PtyTerminal term(kKitty.options);
  ASSERT_TRUE(term.start(TA_TYPEAHEAD_BINARY));
  ASSERT_TRUE(term.waitForReady()) << term.screenText();
  // Shift down and up, then a: a small a.
  typeAndWait(term, "\x1b[57441;2u\x1b[57441;1:3u\x1b[97u\x1b[97;1:3u", 1);
  EXPECT_NE(term.row(7).find(" 97  30"), std::string::npos) << term.row(7);
  // Alt down, pad 6 and pad 5 down and up (with Num Lock), then Alt up.
  // (That no pause ends the entry before Alt goes up: terminal_driver_test.)
  term.type("\x1b[57443;3u\x1b[57405;131u\x1b[57405;131:3u\x1b[57404;131u\x1b[57404;131:3u");
  typeAndWait(term, "\x1b[57443;129:3u", 2);
  EXPECT_NE(term.row(8).find(" 65   0"), std::string::npos) << term.row(8);
}

// Without releases, an Alt + pad entry ends at the next key that is not
// one (or after a pause: driver_test); the grey Alt-Home, which
// xterm sends the same as the pad's, stays Alt-Home.
TEST(AltEntryWithoutReleases, EndsAtTheNextOtherKey) {
  PtyTerminal term(kXterm.options);
  ASSERT_TRUE(term.start(TA_TYPEAHEAD_BINARY));
  ASSERT_TRUE(term.waitForReady()) << term.screenText();
  // Alt with pad 6 and pad 5 (the application keypad's ESC O v, ESC O u),
  // then x.
  typeAndWait(term, "\x1bO3v\x1bO3ux", 2);
  EXPECT_NE(term.row(7).find(" 65   0"), std::string::npos) << term.row(7);
  EXPECT_NE(term.row(8).find("120  45"), std::string::npos) << term.row(8);
  typeAndWait(term, "\x1b[1;3H", 3);
  EXPECT_NE(term.row(9).find("  0 151"), std::string::npos) << term.row(9);
}

}  // namespace
}  // namespace ta::term
