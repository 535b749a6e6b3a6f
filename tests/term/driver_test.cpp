// The driver on a socket standing in for the terminal: the keys behind a
// command key, the terminal's answers, the lone ESC and the Alt + pad entry
// of a terminal without releases, with the driver's clock let on instead
// of waited for. (The real binary on real terminals: the pty_ tests.)
#include "term/driver.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "hex_bytes.h"
#include "sim/simulated_pc.h"
#include "socket_terminal.h"
#include "support/pc_harness.h"

namespace ta::term {
namespace {

using ta::sim::SimulatedPc;
using test::hex;
using test::queued;

constexpr char kQueries[] = "\x1b[?u\x1b[>q\x1b[c";
constexpr char kDeviceQuery[] = "\x1b[c";
constexpr char kDeviceAnswer[] = "\x1b[?62;22c";
constexpr char kKittyAnswers[] = "\x1b[?0u\x1b[?62;22c";
constexpr char kKittyOn[] = "\x1b[>15u";

// The monotonic clock, with time let on at once instead of waited for.
class SkippingClock final : public Clock {
 public:
  int64_t nowMs() const override { return Clock::nowMs() + skippedMs_; }
  void skip(int ms) { skippedMs_ += ms; }

 private:
  int64_t skippedMs_ = 0;
};

// The keys as stored, each paste among them in brackets.
std::string listed(const KeysToHandBack& left) {
  std::string s;
  size_t at = 0;
  const auto add = [&](size_t end, const char* before, const char* after) {
    if (at == end) return;
    if (!s.empty()) s += " ";
    s += before + test::listed(left.keys.data() + at, left.keys.data() + end) + after;
    at = end;
  };
  for (const KeysToHandBack::Paste& paste : left.pastes) {
    add(paste.begin, "", "");
    add(paste.end, "[", "]");
  }
  add(left.keys.size(), "", "");
  return s;
}

class DriverOnASocket : public ::testing::Test {
 protected:
  DriverOnASocket() : session_(terminal_.programSide()) {
    session_.begin();
    driver_.emplace(session_, ColorMode::kAnsi16, clock_);
    terminal_.written();  // the alternate screen
  }

  // What a busy program's next look at the terminal does.
  void step() { driver_->atStep(pc_, step_ += 256); }
  void typeAndStep(const std::string& bytes) {
    terminal_.type(bytes);
    step();
  }

  test::SocketTerminal terminal_;
  TerminalSession session_;
  SkippingClock clock_;
  std::optional<TerminalDriver> driver_;
  SimulatedPc pc_;
  uint64_t step_ = 0;
};

TEST_F(DriverOnASocket, KeysBehindACommandKeyWaitUntilTheProgramWaitsAgain) {
  pc_.functionKeys().arm(2);
  typeAndStep("ab\x1bOQcd");
  EXPECT_EQ(queued(pc_), "97/30 98/48");
  EXPECT_TRUE(pc_.functionKeys().pending(2));
  terminal_.type("ef");
  step();  // the backlog first: the terminal is not read meanwhile
  EXPECT_EQ(queued(pc_), "97/30 98/48");
  EXPECT_TRUE(driver_->atIdle(pc_, 1));
  EXPECT_EQ(queued(pc_), "97/30 98/48 99/46 100/32");
  // The end takes the buffer's keys and what the terminal still holds.
  EXPECT_EQ(listed(driver_->takeKeysToHandBack(pc_)), "97/30 98/48 99/46 100/32 101/18 102/33");
}

// A paste is one action: its keys are marked among those behind the
// command key, and one whose end mark has not come is read on to it; the
// terminal's end cuts one off with what came of it.
TEST(KeysLeft, PastesAreMarkedAmongThem) {
  struct Case {
    const char* what;
    std::string typed;  // behind F2
    const char* left;
    bool hangUp;
  };
  const Case cases[] = {
      {"a paste between keys", "ab\x1b[200~xy\x1b[201~z", "97/30 98/48 [120/45 121/21] 122/44",
       false},
      {"two pastes, one empty", "\x1b[200~\x1b[201~a\x1b[200~b\x1b[201~", "97/30 [98/48]", false},
      {"a paste's end cut off by the terminal's end", "a\x1b[200~xy", "97/30 [120/45 121/21]",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::SocketTerminal terminal;
    TerminalSession session(terminal.programSide());
    session.begin();
    SkippingClock clock;
    TerminalDriver driver(session, ColorMode::kAnsi16, clock);
    SimulatedPc pc;
    pc.functionKeys().arm(2);
    terminal.type("\x1bOQ" + c.typed);
    driver.atStep(pc, 256);
    pc.functionKeys().reset();
    if (c.hangUp) terminal.hangUp();
    EXPECT_EQ(listed(driver.takeKeysToHandBack(pc)), c.left);
  }
}

// Where the terminal may send a paste unmarked, the end reads on as long as
// input comes, past what the kernel keeps of it.
TEST_F(DriverOnASocket, TheEndReadsAllThatComes) {
  pc_.functionKeys().arm(2);
  const std::string paste(100'000, 'p');
  typeAndStep("\x1bOQ" + paste);
  pc_.functionKeys().reset();
  EXPECT_EQ(driver_->takeKeysToHandBack(pc_).keys.size(), paste.size());
}

// A read that finds the terminal gone ends the run at the program's wait,
// with the reason for the caller to act on; the end then takes the
// buffer's keys and reads nothing more.
TEST_F(DriverOnASocket, TheTerminalGoneEndsTheRunForTheCallerToDecide) {
  driver_->askTerminal();
  typeAndStep("a");
  terminal_.hangUp();
  EXPECT_FALSE(driver_->atIdle(pc_, 1));
  EXPECT_EQ(driver_->ending().why, TerminalDriver::Ending::Why::kTerminalGone);
  EXPECT_EQ(listed(driver_->takeKeysToHandBack(pc_)), "97/30");
}

TEST_F(DriverOnASocket, ACommandKeyEndsAnAltPadEntryFirst) {
  pc_.functionKeys().arm(3);
  // Alt with pad 6 and pad 5 from a terminal without releases, then F3 and
  // a key behind it.
  typeAndStep("\x1bO3v\x1bO3u\x1bORx");
  EXPECT_EQ(queued(pc_), "65/0");
  pc_.takeQueuedKeystrokes();  // F3 empties the buffer
  terminal_.type("yz");
  EXPECT_EQ(listed(driver_->takeKeysToHandBack(pc_)), "120/45 121/21 122/44");
}

// The keys behind the command key that ends the program go through the
// PC's keyboard as live keys do, with the locks the terminal reports and
// the Alt + pad entries, in each way of reporting keys.
TEST(KeysLeft, GoThroughTheKeyboardAsLiveKeysDo) {
  struct Case {
    const char* what;
    const char* answers;  // how the terminal answers the queries, at once
    std::string typed;    // the command key first
    const char* left;
  };
  const std::string capsAndNum = ";193u";  // 1 + 64 Caps Lock + 128 Num Lock
  const Case cases[] = {
      {"kitty: a, pad 1, pad 2 with Caps Lock and Num Lock on, behind F2", kKittyAnswers,
       "\x1b[Q\x1b[97" + capsAndNum + "\x1b[97;193:3u\x1b[57400" + capsAndNum +
           "\x1b[57400;193:3u\x1b[57401" + capsAndNum + "\x1b[57401;193:3u",
       "65/30 49/79 50/80"},
      {"kitty: Caps Lock pressed behind F3, then a", kKittyAnswers,
       "\x1b[13~\x1b[57358u\x1b[57358;65:3u\x1b[97;65u\x1b[97;65:3u", "65/30"},
      {"kitty: Alt with pad 6 and pad 5, Alt going up behind F2", kKittyAnswers,
       "\x1b[Q\x1b[57443;3u\x1b[57405;131u\x1b[57405;131:3u\x1b[57404;131u"
       "\x1b[57404;131:3u\x1b[57443;129:3u",
       "65/0"},
      {"kitty: Alt held with the digits at the end", kKittyAnswers,
       "\x1b[Q\x1b[57443;3u\x1b[57405;131u\x1b[57405;131:3u", "6/0"},
      {"kitty: a key's repeats", kKittyAnswers, "\x1b[Q\x1b[98u\x1b[98;1:2u\x1b[98;1:3u",
       "98/48 98/48"},
      {"xterm: Alt with pad 6 and pad 5 behind F2, ended by the end",
       "\x1bP>|XTerm(379)\x1b\\\x1b[?64c", "\x1bOQ\x1bO3v\x1bO3u", "65/0"},
      {"xterm: an Alt entry behind F3, ended by the next key", "\x1bP>|XTerm(379)\x1b\\\x1b[?64c",
       "\x1bOR\x1bO3v\x1bO3ux", "65/0 120/45"},
      {"legacy: F1 behind F2 is a key like the others", "\x1b[?6c", "\x1bOQa\x1bOP", "97/30 0/59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::SocketTerminal terminal;
    TerminalSession session(terminal.programSide());
    session.begin();
    SkippingClock clock;
    TerminalDriver driver(session, ColorMode::kAnsi16, clock);
    SimulatedPc pc;
    pc.functionKeys().arm(2);
    pc.functionKeys().arm(3);
    driver.askTerminal();
    terminal.type(c.answers);
    driver.atStep(pc, 256);
    terminal.type(kDeviceAnswer);  // the answer behind the reporting turned on, if any
    driver.atStep(pc, 512);
    terminal.type(c.typed);
    driver.atStep(pc, 768);
    ASSERT_EQ(queued(pc), "");
    // The program ends: its keys are disarmed.
    pc.functionKeys().reset();
    EXPECT_EQ(listed(driver.takeKeysToHandBack(pc)), c.left);
  }
}

TEST_F(DriverOnASocket, TheAnswersChooseTheKeyReportingAndLookalikesAreNone) {
  driver_->askTerminal();
  EXPECT_EQ(terminal_.written(), kQueries);
  typeAndStep(kKittyAnswers);
  // On, with the device attributes asked for again behind it.
  EXPECT_EQ(terminal_.written(), std::string(kKittyOn) + kDeviceQuery);
  // Sent before the terminal took the new mode: st's Delete, as it was.
  typeAndStep("\x1b[P");
  EXPECT_EQ(queued(pc_), "224/83");
  // Sent after it: kitty's F1.
  typeAndStep(std::string(kDeviceAnswer) + "\x1b[P");
  EXPECT_EQ(queued(pc_), "224/83 0/59");
  // Once the terminal has answered, the same bytes are typed, not answers:
  // nothing turned on again, and no key of the PC.
  typeAndStep(kKittyAnswers);
  EXPECT_EQ(terminal_.written(), "");
  EXPECT_EQ(queued(pc_), "224/83 0/59");
}

// A terminal known by nothing, once it has answered: the attribute list of
// one that is known (mlterm's), typed or pasted after, turns nothing on.
TEST_F(DriverOnASocket, AttributesTypedAfterALegacyTerminalAnsweredAreNone) {
  driver_->askTerminal();
  terminal_.written();
  typeAndStep("\x1b[?6c");
  typeAndStep("\x1b[?63;1;2;3;4;6;7;15;18;22;29c");
  EXPECT_EQ(terminal_.written(), "");
  EXPECT_EQ(queued(pc_), "");
}

TEST_F(DriverOnASocket, AnswersLateStillCountUntilTheyAreTooLate) {
  struct Case {
    const char* what;
    int lateMs;
    bool turnedOn;
  };
  // The clock is the real one moved on: real time passes between the
  // queries and the step too, so "late" stays clear of the 5 s edge.
  for (const Case& c : {Case{"late", 4000, true}, Case{"too late", 5000, false}}) {
    test::SocketTerminal terminal;
    TerminalSession session(terminal.programSide());
    session.begin();
    SkippingClock clock;
    TerminalDriver driver(session, ColorMode::kAnsi16, clock);
    SimulatedPc pc;
    driver.askTerminal();
    terminal.written();
    clock.skip(c.lateMs);
    terminal.type(std::string("\t") + kKittyAnswers);
    driver.atStep(pc, 256);
    EXPECT_EQ(queued(pc), "9/15") << c.what;
    EXPECT_EQ(terminal.written(), c.turnedOn ? std::string(kKittyOn) + kDeviceQuery : "") << c.what;
  }
}

// Each terminal's answers, what they turn on, and what three sequences
// mean once the terminal has taken it: SS3 M (Shift-Enter from Konsole,
// which sends CR for its pad's Enter; elsewhere the pad's Enter), Ctrl with
// Page Up (the pad's from VTE, which keeps the grey one for its tabs),
// ESC - (Alt with the pad's minus under mlterm's modifyOtherKeys,
// elsewhere Alt-minus). Konsole and VTE have nothing to turn on: their
// keys are read their way from their answers on.
TEST(DriverAnswers, EachTerminalGetsWhatItUnderstandsAndItsKeysMeanWhatItSends) {
  struct Case {
    const char* terminal;
    const char* answers;
    const char* turnedOn;
    const char* stored;
  };
  std::string longList = "\x1bP>|XTerm(379)\x1b\\\x1b[?64";
  for (int feature = 1; feature <= 40; ++feature) longList += ";" + std::to_string(feature);
  longList += "c";
  const Case cases[] = {
      {"Konsole", "\x1bP>|Konsole 22.12.3\x1b\\\x1b[?62;1;4c", "", "13/28 224/132 0/130"},
      // However long the list, the device attributes' answer is the last.
      {"xterm with a list of 40 features", longList.c_str(), modesFor(KeyReporting::kXterm).on,
       "13/224 224/132 240/74"},
      {"mlterm", "\x1b[?63;1;2;3;4;6;7;15;18;22;29c", "\x1b[>4;2m\x1b[?1036s\x1b[?1036h",
       "13/224 224/132 240/74"},
      {"VTE", "\x1b[?65;1;9c", "", "13/224 0/132 0/130"},
      {"rxvt-unicode", "\x1b[?1;2c", "", "13/224 224/132 0/130"},
      {"st, alacritty", "\x1b[?6c", "", "13/224 224/132 0/130"},
      // Attributes that start like mlterm's, and VTE's given by something
      // that names itself.
      {"mlterm's list and more", "\x1b[?63;1;2;3;4;6;7;15;18;22;29;52c", "",
       "13/224 224/132 0/130"},
      {"VTE's list from tmux, which names itself", "\x1bP>|tmux 3.3a\x1b\\\x1b[?65;1;9c",
       "\x1b[>4;1m\x1b=", "13/224 224/132 0/130"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.terminal);
    test::SocketTerminal terminal;
    TerminalSession session(terminal.programSide());
    session.begin();
    SkippingClock clock;
    TerminalDriver driver(session, ColorMode::kAnsi16, clock);
    SimulatedPc pc;
    driver.askTerminal();
    terminal.written();
    terminal.type(c.answers);
    driver.atStep(pc, 256);
    const bool on = c.turnedOn[0] != '\0';
    EXPECT_EQ(hex(terminal.written()), hex(on ? std::string(c.turnedOn) + kDeviceQuery : ""));
    // The terminal has taken the new mode where it answers again.
    terminal.type(std::string(on ? kDeviceAnswer : "") + "\x1bOM\x1b[5;5~\x1b-");
    driver.atStep(pc, 512);
    EXPECT_EQ(queued(pc), c.stored);
  }
}

// An answer that comes in pieces, the second later than a lone ESC waits:
// while it is due, its first half waits for the rest, and no piece of it is
// a key. A first half that is a key itself (Esc, Alt-[) is the key; once
// the time for answers is over, the same bytes are keys again.
TEST(SplitAnswers, AreTakenWholeWhileDue) {
  struct Case {
    const char* what;
    std::string first, second;
    int gapMs;  // between the pieces
    int atMs;   // of the first piece, after the questions
    const char* stored;
    std::string written;  // behind the questions
  };
  const std::string xtermOn = std::string(modesFor(KeyReporting::kXterm).on) + kDeviceQuery;
  const std::string kittyOn = std::string(kKittyOn) + kDeviceQuery;
  const Case cases[] = {
      {"the device attributes 100 ms apart", "\x1b[?6", "4;1;2c", 100, 0, "", ""},
      {"the device attributes a second apart, late", "\x1b[?6", "4;1;2ca", 1000, 3000, "97/30", ""},
      {"the kitty answer cut after ?", "\x1b[?", "0u\x1b[?64c", 100, 0, "", kittyOn},
      {"the version's name cut", "\x1bP>|XTe", "rm(379)\x1b\\\x1b[?64c", 100, 0, "", xtermOn},
      {"the version cut after >", "\x1bP>", "|XTerm(379)\x1b\\\x1b[?64c", 100, 0, "", xtermOn},
      {"the version cut before its end", "\x1bP>|XTerm(379)\x1b", "\\\x1b[?64c", 100, 0, "",
       xtermOn},
      {"Esc while answers are due", "\x1b", "a", 100, 0, "27/1 97/30", ""},
      {"Alt-[ while answers are due", "\x1b[", "a", 100, 0, "240/26 97/30", ""},
      {"too late: keys again", "\x1b[?6", "4;1;2c", 100, 5000, "52/5 59/39 49/2 59/39 50/3 99/46",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::SocketTerminal terminal;
    TerminalSession session(terminal.programSide());
    session.begin();
    SkippingClock clock;
    TerminalDriver driver(session, ColorMode::kAnsi16, clock);
    SimulatedPc pc;
    driver.askTerminal();
    terminal.written();
    clock.skip(c.atMs);
    terminal.type(c.first);
    driver.atStep(pc, 256);
    clock.skip(c.gapMs);
    driver.atStep(pc, 512);  // where a lone ESC's wait is over
    terminal.type(c.second);
    driver.atStep(pc, 768);
    EXPECT_EQ(queued(pc), c.stored);
    EXPECT_EQ(hex(terminal.written()), hex(c.written));
  }
}

TEST_F(DriverOnASocket, ALoneEscIsEscOnceTheWaitForTheRestIsOver) {
  typeAndStep("\x1b");
  EXPECT_EQ(queued(pc_), "");
  clock_.skip(50);
  step();
  EXPECT_EQ(queued(pc_), "27/1");
}

// A terminal without releases never says when Alt goes up: the entry ends
// at the next other key, or after a pause.
TEST_F(DriverOnASocket, AnAltPadEntryWithoutReleasesEndsAfterAPause) {
  typeAndStep("\x1bO3v\x1bO3v");
  EXPECT_EQ(queued(pc_), "");
  EXPECT_TRUE(pc_.altEntryOpen());
  clock_.skip(1000);
  step();
  EXPECT_EQ(queued(pc_), "66/0");
}

// With releases reported, Alt going up ends the entry, however long the
// pause before it.
TEST_F(DriverOnASocket, AnAltPadEntryWithReleasesWaitsForAlt) {
  driver_->askTerminal();
  typeAndStep(kKittyAnswers);
  typeAndStep(kDeviceAnswer);
  // Alt down, pad 6 and pad 5 down and up (with Num Lock).
  typeAndStep("\x1b[57443;3u\x1b[57405;131u\x1b[57405;131:3u\x1b[57404;131u\x1b[57404;131:3u");
  clock_.skip(60'000);
  step();
  EXPECT_EQ(queued(pc_), "");
  typeAndStep("\x1b[57443;129:3u");
  EXPECT_EQ(queued(pc_), "65/0");
}

}  // namespace
}  // namespace ta::term
