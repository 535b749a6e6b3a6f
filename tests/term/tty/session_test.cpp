// The session on a socket standing in for the terminal: the bytes that take
// the terminal into the program's modes and those that undo them, built
// from what was turned on, exactly, on each way out the socket can show.
// (The real terminal's modes and the signals: pty_session_test.)
#include "term/tty/session.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "hex_bytes.h"
#include "socket_terminal.h"
#include "term/key_reporting.h"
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
