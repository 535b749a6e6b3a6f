// The driver on a socket standing in for the terminal: the keys behind a
// command key, the terminal's answers, the lone ESC and the Alt + pad entry
// of a terminal without releases, with the driver's clock let on instead
// of waited for. (The real binary on real terminals: the pty_ tests.)
#include "term/terminal_driver.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "sim/simulated_pc.h"
#include "socket_terminal.h"
#include "support/pc_harness.h"

namespace ta::term {
namespace {

using ta::sim::SimulatedPc;
using test::queued;

constexpr char kQueries[] = "\x1b[?u\x1b[>q\x1b[c";
constexpr char kKittyAnswers[] = "\x1b[?0u\x1b[?62;22c";
constexpr char kKittyOn[] = "\x1b[>15u";

std::string listed(const std::vector<ta::sim::StoredKey>& keys) {
  return test::listed(keys.data(), keys.data() + keys.size());
}

class DriverOnASocket : public ::testing::Test {
 protected:
  DriverOnASocket() : session_(terminal_.programSide()) {
    session_.begin();
    driver_.emplace(session_, ColorMode::kAnsi16);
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
  // The end takes what the terminal still holds.
  EXPECT_EQ(listed(driver_->takeKeysLeft(pc_)), "101/18 102/33");
}

TEST_F(DriverOnASocket, ACommandKeyEndsAnAltPadEntryFirst) {
  pc_.functionKeys().arm(3);
  // Alt with pad 6 and pad 5 from a terminal without releases, then F3 and
  // a key behind it.
  typeAndStep("\x1bO3v\x1bO3u\x1bORx");
  EXPECT_EQ(queued(pc_), "65/0");
  terminal_.type("yz");
  EXPECT_EQ(listed(driver_->takeKeysLeft(pc_)), "120/45 121/21 122/44");
}

TEST_F(DriverOnASocket, TheAnswersChooseTheKeyReportingAndLookalikesAreNone) {
  terminal_.type(kKittyAnswers);
  driver_->probeTerminal(pc_, 60'000);  // answered at once: no wait
  EXPECT_EQ(terminal_.written(), std::string(kQueries) + kKittyOn);
  // Kitty's F1, the same bytes as st's Delete.
  typeAndStep("\x1b[P");
  EXPECT_EQ(queued(pc_), "0/59");
  // Once the terminal has answered, the same bytes are typed, not answers:
  // nothing turned on again, and no key of the PC.
  typeAndStep(kKittyAnswers);
  EXPECT_EQ(terminal_.written(), "");
  EXPECT_EQ(queued(pc_), "0/59");
}

// Each terminal's answers, what they turn on, and what three sequences
// mean then: SS3 M (Shift-Enter from Konsole, which sends CR for its pad's
// Enter; elsewhere the pad's Enter), Ctrl with Page Up (the pad's from VTE,
// which keeps the grey one for its tabs), ESC - (Alt with the pad's minus
// under mlterm's modifyOtherKeys, elsewhere Alt-minus).
TEST(DriverAnswers, EachTerminalGetsWhatItUnderstandsAndItsKeysMeanWhatItSends) {
  struct Case {
    const char* terminal;
    const char* answers;
    const char* turnedOn;
    const char* stored;
  };
  const Case cases[] = {
      {"Konsole", "\x1bP>|Konsole 22.12.3\x1b\\\x1b[?62;1;4c", "", "13/28 224/132 0/130"},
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
    TerminalDriver driver(session, ColorMode::kAnsi16);
    SimulatedPc pc;
    terminal.written();
    terminal.type(c.answers);
    driver.probeTerminal(pc, 60'000);
    EXPECT_EQ(terminal.written(), std::string(kQueries) + c.turnedOn);
    terminal.type("\x1bOM\x1b[5;5~\x1b-");
    driver.atStep(pc, 256);
    EXPECT_EQ(queued(pc), c.stored);
  }
}

TEST_F(DriverOnASocket, AnswersAfterTheStartsWaitStillCountUntilTheyAreTooLate) {
  struct Case {
    const char* what;
    int lateMs;
    bool turnedOn;
  };
  for (const Case& c : {Case{"late", 2500, true}, Case{"too late", 5001, false}}) {
    test::SocketTerminal terminal;
    TerminalSession session(terminal.programSide());
    session.begin();
    TerminalDriver driver(session, ColorMode::kAnsi16);
    SimulatedPc pc;
    driver.probeTerminal(pc, 0);  // no answer yet
    terminal.written();
    driver.clock().skip(c.lateMs);
    terminal.type(std::string("\t") + kKittyAnswers);
    driver.atStep(pc, 256);
    EXPECT_EQ(queued(pc), "9/15") << c.what;
    EXPECT_EQ(terminal.written(), c.turnedOn ? kKittyOn : "") << c.what;
  }
}

TEST_F(DriverOnASocket, ALoneEscIsEscOnceTheWaitForTheRestIsOver) {
  typeAndStep("\x1b");
  EXPECT_EQ(queued(pc_), "");
  driver_->clock().skip(50);
  step();
  EXPECT_EQ(queued(pc_), "27/1");
}

// A terminal without releases never says when Alt goes up: the entry ends
// at the next other key, or after a pause.
TEST_F(DriverOnASocket, AnAltPadEntryWithoutReleasesEndsAfterAPause) {
  typeAndStep("\x1bO3v\x1bO3v");
  EXPECT_EQ(queued(pc_), "");
  EXPECT_TRUE(pc_.altEntryOpen());
  driver_->clock().skip(1000);
  step();
  EXPECT_EQ(queued(pc_), "66/0");
}

// With releases reported, Alt going up ends the entry, however long the
// pause before it.
TEST_F(DriverOnASocket, AnAltPadEntryWithReleasesWaitsForAlt) {
  terminal_.type(kKittyAnswers);
  driver_->probeTerminal(pc_, 60'000);
  // Alt down, pad 6 and pad 5 down and up (with Num Lock).
  typeAndStep("\x1b[57443;3u\x1b[57405;131u\x1b[57405;131:3u\x1b[57404;131u\x1b[57404;131:3u");
  driver_->clock().skip(60'000);
  step();
  EXPECT_EQ(queued(pc_), "");
  typeAndStep("\x1b[57443;129:3u");
  EXPECT_EQ(queued(pc_), "65/0");
}

}  // namespace
}  // namespace ta::term
