// The session on a socket standing in for the terminal: the bytes that take
// the terminal into the program's modes and those that undo them, built
// from what was turned on, exactly, on each way out the socket can show.
// (The real terminal's modes and the signals: pty_session_test.)
#include "term/tty/session.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "hex_bytes.h"
#include "socket_terminal.h"
#include "term/key_reporting.h"
#include "term/tty/bounded_write.h"
#include "term/tty/modes.h"

namespace ta::term {
namespace {

using test::hex;

constexpr char kEnter[] = "\x1b[?1049h\x1b[?25l\x1b[?2004h";
constexpr char kLeave[] = "\x1b[?2026l\x1b[?2004l\x1b[0m\x1b[?25h\x1b[?1049l";

struct Reporting {
  const char* name;
  KeyReporting reporting;
};
const Reporting kReportings[] = {{"legacy", KeyReporting::kDefault},
                                 {"xterm", KeyReporting::kXterm},
                                 {"kitty", KeyReporting::kKitty},
                                 {"tmux", KeyReporting::kTmux},
                                 {"mlterm", KeyReporting::kMlterm}};

TEST(TerminalSession, EndsWithExactlyTheUndoingOfWhatWasTurnedOn) {
  for (const Reporting& r : kReportings) {
    SCOPED_TRACE(r.name);
    const KeyReportingModes modes = modesFor(r.reporting);
    test::SocketTerminal terminal;
    TerminalSession session(terminal.programSide());
    session.begin();
    EXPECT_EQ(hex(terminal.written()), hex(kEnter));
    session.turnOnKeyReporting(modes);
    session.turnOnKeyReporting(modes);  // once is all
    EXPECT_EQ(hex(terminal.written()), hex(modes.on));
    session.leaveScreen("bye\r\n");
    EXPECT_EQ(hex(terminal.written()), hex(std::string(modes.off) + kLeave + "bye\r\n"));
    session.restoreModes();
    EXPECT_EQ(terminal.written(), "");
  }
}

// The way out that a fault or a signal takes, on the state as each step of
// the session leaves it.
TEST(TerminalModes, UndoBytesFollowTheModesOn) {
  struct Case {
    const char* what;
    bool screen, keys, cutShort;
    std::string undo;
  };
  const std::string pop = "\x1b[<u";
  const Case cases[] = {
      {"nothing on yet", false, false, false, ""},
      {"the screen", true, false, false, kLeave},
      {"the screen and the key reporting", true, true, false, pop + kLeave},
      {"a frame cut short", true, false, true, std::string("\x18") + kLeave},
      {"all of it", true, true, true, "\x18" + pop + kLeave},
  };
  for (const Case& c : cases) {
    SessionState state;
    pop.copy(state.keyBytes.off, pop.size());
    state.keyBytes.offLength = pop.size();
    state.on.screen = c.screen;
    state.on.keys = c.keys;
    state.on.cutShort = c.cutShort;
    const ModeBytes undo = leaveScreenBytes(state);
    EXPECT_EQ(hex(std::string(undo.bytes, undo.length)), hex(c.undo)) << c.what;
    EXPECT_EQ(leaveScreenBytes(state).length, 0u) << c.what << ": undone twice";
  }
}

// The key reporting counts as on from the write that puts the last of its
// bytes out, however the rest of that write fares: the way out then turns
// off what the terminal has, and never what it never had (another
// program's kitty flags). A pipe nobody reads stands in for a terminal that
// stops reading; it takes far less than a megabyte.
TEST(TerminalWrite, KeyReportingIsOnOnceItsBytesAreOut) {
  struct Case {
    const char* what;
    size_t length;
    size_t keysOnAfter;
    bool signalFirst;
    Written written;
    bool on;
  };
  const std::string push = "\x1b[>15u", pop = "\x1b[<u";
  const std::string bytes = push + std::string(1 << 20, 'x');
  const size_t some = push.size() + 3, all = bytes.size();
  const Case cases[] = {
      {"all of it out", some, push.size(), false, Written::kAll, true},
      {"cut short behind them", all, push.size(), false, Written::kCutShort, true},
      {"cut short among them", all, all, false, Written::kCutShort, false},
      {"a signal before anything went out", all, push.size(), true, Written::kCutShort, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
    SessionState state;
    state.out = ends[1];
    pop.copy(state.keyBytes.off, pop.size());
    state.keyBytes.offLength = pop.size();
    state.on.screen = 1;
    if (c.signalFirst) state.pending.terminate = SIGTERM;
    EXPECT_EQ(writeAll(state, bytes.data(), c.length, 0, Heeding::kTerminate, c.keysOnAfter),
              c.written);
    EXPECT_EQ(state.on.keys != 0, c.on);
    const ModeBytes undo = leaveScreenBytes(state);
    EXPECT_EQ(std::string(undo.bytes, undo.length).find(pop) != std::string::npos, c.on);
    close(ends[0]);
    close(ends[1]);
  }
}

// The modes the terminal refuses to take back (it went away meanwhile) are
// kept as the first failure, for the program to report.
TEST(TerminalSession, ModesTheTerminalRefusesAreKeptAsTheFailure) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  {
    TerminalSession session({slave, slave, false});
    ASSERT_EQ(session.begin(), TerminalSession::Begun::kTaken);
    EXPECT_EQ(session.failure().which(), FailedCall::kNone);
    close(master);
    session.restoreModes();
    EXPECT_EQ(session.failure().which(), FailedCall::kRestoreModes);
    EXPECT_EQ(session.failure().error, EIO);
  }
  close(slave);
}

}  // namespace
}  // namespace ta::term
