// The real binary on an emulated terminal: the start-up queries and the
// kitty keyboard protocol, keys through the program's own input loop, and
// the terminal left as it was found on each way out.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>

#include <algorithm>
#include <string>

#include "pty_terminal.h"

namespace ta::term {
namespace {

using test::PtyTerminal;

constexpr const char kPush[] = "\x1b[>15u";
constexpr const char kPop[] = "\x1b[<u";
constexpr const char kAltScreenOn[] = "\x1b[?1049h";
constexpr const char kAltScreenOff[] = "\x1b[?1049l";

bool ready(PtyTerminal& term) {
  return term.waitForReady();
}

// Whatever was pushed was popped again while still on the alternate screen,
// and the alternate screen was left last.
void expectRestored(const std::string& out, bool kitty) {
  const size_t off = out.rfind(kAltScreenOff);
  ASSERT_NE(off, std::string::npos) << "never left the alternate screen";
  EXPECT_EQ(out.find(kAltScreenOn, off), std::string::npos);
  if (kitty) {
    const size_t pop = out.rfind(kPop);
    ASSERT_NE(pop, std::string::npos) << "kitty flags never popped";
    EXPECT_LT(out.rfind(kPush), pop);
    EXPECT_LT(pop, off);
  } else {
    EXPECT_EQ(out.find(kPush), std::string::npos);
    EXPECT_EQ(out.find(kPop), std::string::npos);
  }
  EXPECT_NE(out.find("\x1b[?25h", off - 16), std::string::npos) << "cursor not shown again";
}

TEST(PtySession, KittyTerminalGetsItsKeysApart) {
  PtyTerminal term({80, 25, true});
  ASSERT_TRUE(term.start(TA_TYPEAHEAD_BINARY));
  ASSERT_TRUE(ready(term)) << term.screenText();
  const std::string& out = term.output();
  ASSERT_NE(out.find(kPush), std::string::npos) << "flags never pushed";
  EXPECT_LT(out.find(kAltScreenOn), out.find(kPush)) << "pushed for the wrong screen";

  // Ctrl-I, Esc and Ctrl-[, which a legacy terminal sends as Tab, ESC, ESC.
  term.type("\x1b[105;5u\x1b[27u\x1b[91;5u");
  ASSERT_TRUE(term.waitForText("Buffer contains  3 characters")) << term.screenText();
  EXPECT_NE(term.row(7).find("  9  23"), std::string::npos) << term.row(7);
  EXPECT_NE(term.row(8).find(" 27   1"), std::string::npos) << term.row(8);
  EXPECT_NE(term.row(9).find(" 27  26"), std::string::npos) << term.row(9);

  term.type("\x1b[13~");  // F3 in kitty's form
  const int status = term.waitForExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  expectRestored(term.output(), true);
  EXPECT_NE(term.screenText().find("Have a nice day!"), std::string::npos);
}

TEST(PtySession, LegacyTerminalGetsNoKittyFlagsAndALoneEscIsEsc) {
  PtyTerminal term({80, 25, false});
  ASSERT_TRUE(term.start(TA_TYPEAHEAD_BINARY));
  ASSERT_TRUE(ready(term)) << term.screenText();
  term.type("\t");
  ASSERT_TRUE(term.waitForText("Buffer contains  1 characters")) << term.screenText();
  // Nothing follows the ESC: the program's own wait decides it was Esc.
  term.type("\x1b");
  ASSERT_TRUE(term.waitForText("Buffer contains  2 characters")) << term.screenText();
  EXPECT_NE(term.row(7).find("  9  15"), std::string::npos) << term.row(7);
  EXPECT_NE(term.row(8).find(" 27   1"), std::string::npos) << term.row(8);
  term.type("\x1bOR");
  const int status = term.waitForExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  expectRestored(term.output(), false);
}

// Every signal whose default ends a process: the terminal comes back first,
// and the program dies of that same signal, as the shell expects; while it
// runs, and at its end, after F2, while it waits for the answers a slow
// terminal still owes before it hands the keys on.
TEST(PtySession, SignalsFromOutsideRestoreTheTerminalThenEndTheProgram) {
  const int signals[] = {SIGTERM, SIGHUP,   SIGINT,       SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                         SIGPOLL, SIGPROF,  SIGVTALRM,    SIGXCPU, SIGXFSZ, SIGPWR,  SIGSTKFLT,
                         SIGPIPE, SIGTRAP,  SIGSYS,       SIGSEGV, SIGABRT, SIGBUS,  SIGFPE,
                         SIGILL,  SIGRTMIN, SIGRTMIN + 5, SIGRTMAX};
  for (bool handingBack : {false, true})
    for (int signo : signals) {
      SCOPED_TRACE(handingBack ? "during F2's hand-back" : "while running");
      PtyTerminal::Options options{82, 27, true};
      if (handingBack) options.lateAnswersMs = 600'000;  // never, within the test
      PtyTerminal term(options);
      ASSERT_TRUE(term.start(TA_TYPEAHEAD_BINARY));
      if (handingBack) {
        ASSERT_TRUE(term.waitForText("Ready for you")) << term.screenText();
        term.type("ab\x1bOQ");  // F2, as a terminal sends it before any reporting is on
        ASSERT_TRUE(term.waitFor([&] {
          return term.screenText().find("Executing Keyboard Buffer...") != std::string::npos &&
                 term.programAsleep();
        })) << term.screenText();
      } else {
        ASSERT_TRUE(ready(term)) << term.screenText();
      }
      kill(term.pid(), signo);
      const int status = term.waitForExit();
      ASSERT_TRUE(WIFSIGNALED(status)) << "signal " << signo << ": status " << status;
      EXPECT_EQ(WTERMSIG(status), signo);
      expectRestored(term.output(), !handingBack);
    }
}

int count(const std::string& out, const std::string& what) {
  int n = 0;
  for (size_t at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) ++n;
  return n;
}

// A SIGCONT that no SIGTSTP came before (after SIGSTOP, or a stray one)
// turns nothing on twice: every push has its pop, every switch to the
// alternate screen its way back. Where a shell set its own modes meanwhile
// (line mode, echo), the program's are set again.
TEST(PtySession, ContinuedWithoutAStopTurnsNothingOnTwice) {
  struct Case {
    const char* what;
    bool stopFirst;
    bool shellModes;
  };
  const Case cases[] = {
      {"SIGSTOP, SIGCONT", true, false},
      {"a stray SIGCONT", false, false},
      {"SIGSTOP, a shell's modes, SIGCONT", true, true},
      {"a shell's modes, a stray SIGCONT", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PtyTerminal term({80, 25, true});
    ASSERT_TRUE(term.start(TA_TYPEAHEAD_BINARY));
    ASSERT_TRUE(ready(term)) << term.screenText();
    if (c.stopFirst) kill(term.pid(), SIGSTOP);
    if (c.shellModes) {
      term.setModes(term.modesBefore());
      ASSERT_TRUE(term.modes().c_lflag & ICANON);
    }
    kill(term.pid(), SIGCONT);
    // Raw again: a key arrives on its own, not once a line is ended.
    ASSERT_TRUE(term.waitFor([&] { return !(term.modes().c_lflag & (ICANON | ECHO)); }))
        << "the program's modes not set again";
    term.type("a");
    ASSERT_TRUE(term.waitForText("Buffer contains  1 characters")) << term.screenText();
    term.type("\x1b[13~");  // F3
    ASSERT_NE(term.waitForExit(), -1);
    const std::string& out = term.output();
    EXPECT_EQ(count(out, kPush), 1);
    EXPECT_EQ(count(out, kPop), 1);
    EXPECT_EQ(count(out, kAltScreenOn), 1);
    EXPECT_EQ(count(out, kAltScreenOff), 1);
    expectRestored(out, true);
  }
}

// A terminal that has stopped reading (a suspended ssh, a frozen window)
// cannot keep SIGTERM from ending the program: it ends, of SIGTERM, within
// a generous bound, where it once blocked in its write for good.
TEST(PtySession, SigtermEndsTheProgramWhileTheTerminalIsNotReading) {
  PtyTerminal term({82, 27, false});
  ASSERT_TRUE(term.start(TA_TYPEAHEAD_BINARY));
  ASSERT_TRUE(ready(term)) << term.screenText();
  term.setReading(false);
  // Every new size repaints the whole screen, until the terminal's buffer
  // is full and the program's write waits: asleep again after a new size
  // with nothing more written.
  bool waiting = false;
  for (int i = 0; i < 2000 && !waiting; ++i) {
    const int unread = term.unreadOutput();
    term.resize(i % 2 == 0 ? 80 : 82, i % 2 == 0 ? 25 : 27);
    ASSERT_TRUE(term.waitFor([&] { return term.programAsleep(); })) << "busy after a new size";
    waiting = term.unreadOutput() == unread;
  }
  ASSERT_TRUE(waiting) << "the program's writes never waited for the terminal";
  kill(term.pid(), SIGTERM);
  const int status = term.waitForExit(20000);
  ASSERT_NE(status, -1) << "still running 20 s after SIGTERM";
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

// A new size that comes while the repaint for the one before waits for
// the terminal is drawn as soon as the terminal takes output again, with
// no key to wake the program: it once slept on with the new size unseen.
TEST(PtySession, ANewSizeWhileARepaintWaitsIsDrawnOnceTheTerminalTakesOutput) {
  PtyTerminal term({80, 25, false});
  ASSERT_TRUE(term.start(TA_TYPEAHEAD_BINARY));
  ASSERT_TRUE(ready(term)) << term.screenText();
  ASSERT_TRUE(term.waitFor([&] { return term.programAsleep(); }));
  term.holdOutput(true);
  // Each new size wakes the program, which sleeps again in the write of
  // its repaint.
  const auto resizeAndWaitForSleep = [&](int columns, int rows) {
    const long sleeps = term.programSleeps();
    term.resize(columns, rows);
    return term.waitFor([&] { return term.programAsleep() && term.programSleeps() > sleeps; });
  };
  ASSERT_TRUE(resizeAndWaitForSleep(82, 27)) << "busy after the first new size";
  ASSERT_TRUE(resizeAndWaitForSleep(130, 30)) << "busy after the second new size";
  term.holdOutput(false);
  // At 130x30 the input panel has room beside the picture.
  EXPECT_TRUE(term.waitForText("ms  bytes  as text  key  codes  outcome")) << term.screenText();
}

TEST(PtySession, RefusedKeysRingTheBell) {
  PtyTerminal term({80, 25, false});
  ASSERT_TRUE(term.start(TA_TYPEAHEAD_BINARY));
  ASSERT_TRUE(ready(term)) << term.screenText();
  const size_t start = term.output().size();
  // The euro sign has no code page 437 byte; the PC would beep.
  term.type(
      "\xe2\x82\xac"
      "abcdefghijklmno");
  ASSERT_TRUE(term.waitForText("Buffer is full")) << term.screenText();
  // The sixteenth key finds the buffer full.
  term.type("p");
  ASSERT_TRUE(term.waitFor([&] {
    const std::string since = term.output().substr(start);
    return std::count(since.begin(), since.end(), '\a') == 2;
  })) << "bells: "
      << std::count(term.output().begin() + static_cast<long>(start), term.output().end(), '\a');
}

TEST(PtySession, ColorDepthFollowsColorterm) {
  struct Case {
    const char* colorterm;
    bool exact;
  };
  const Case cases[] = {{nullptr, false}, {"truecolor", true}, {"24bit", true}, {"yes", false}};
  for (const Case& c : cases) {
    PtyTerminal term({80, 25, false, c.colorterm});
    ASSERT_TRUE(term.start(TA_TYPEAHEAD_BINARY));
    ASSERT_TRUE(ready(term)) << term.screenText();
    EXPECT_EQ(term.output().find("38;2;") != std::string::npos, c.exact)
        << (c.colorterm ? c.colorterm : "unset");
  }
}

TEST(PtySession, WaitsAsleepWhenThereIsNothingToDo) {
  PtyTerminal term({80, 25, false});
  ASSERT_TRUE(term.start(TA_TYPEAHEAD_BINARY));
  ASSERT_TRUE(ready(term)) << term.screenText();
  // A program polling in a loop would be found running nearly every time.
  int asleep = 0;
  const int samples = 40;
  for (int i = 0; i < samples; ++i) {
    term.waitFor([] { return false; }, 10);
    if (term.programAsleep()) ++asleep;
  }
  EXPECT_GE(asleep, samples * 9 / 10);
}

TEST(PtySession, TerminalGoneEndsTheProgram) {
  PtyTerminal term({80, 25, false});
  ASSERT_TRUE(term.start(TA_TYPEAHEAD_BINARY));
  ASSERT_TRUE(ready(term)) << term.screenText();
  term.hangUp();
  EXPECT_NE(term.waitForExit(), -1) << "still running after its terminal went away";
}

// A call on the terminal that fails at the start is said, with its reason,
// and the program ends with status 1, the terminal as it was: no screen of
// its own, the modes untouched.
TEST(PtySession, ACallOnTheTerminalThatFailsIsReportedAndTheTerminalLeftAlone) {
  struct Case {
    const char* what;
    std::string command;
    const char* said;
  };
  const Case cases[] = {
      {"the modes refused", std::string(TA_NO_MODE_CHANGES) + " " + TA_TYPEAHEAD_BINARY,
       "typeahead: cannot set the terminal's modes: Input/output error"},
      // Standard input, output and error, and the program's own open of the
      // terminal, leave no room for the pipe's two ends.
      {"no descriptors for the wake pipe", std::string("ulimit -n 5; exec ") + TA_TYPEAHEAD_BINARY,
       "typeahead: cannot make the pipe that wakes it for signals: Too many open files"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PtyTerminal term({80, 25, false});
    ASSERT_TRUE(term.startShell(c.command));
    const int status = term.waitForExit();
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(term.output().find(c.said), std::string::npos) << term.output();
    EXPECT_EQ(term.output().find(kAltScreenOn), std::string::npos);
    const termios now = term.modes(), before = term.modesBefore();
    EXPECT_EQ(now.c_lflag, before.c_lflag);
    EXPECT_EQ(now.c_iflag, before.c_iflag);
  }
}

}  // namespace
}  // namespace ta::term
