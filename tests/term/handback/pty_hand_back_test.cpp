// F2's hand-back on a real pseudo-terminal: the queued keys reach the next
// reader as the bytes their keys send, whatever control keys are among
// them, with the terminal on its normal screen; and where the system
// refuses TIOCSTI, the keys are listed, or with the shell integration their
// text goes to its file.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>

#include "e2e/input_recorder.h"
#include "hex_bytes.h"
#include "pty_terminal.h"
#include "term/handback/delivery.h"
#include "term/tty/session.h"

namespace ta::term {
namespace {

using test::PtyTerminal;

using test::hex;

std::string fileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Scratch {
 public:
  Scratch() {
    char name[] = "/tmp/typeahead-hand-back.XXXXXX";
    dir_ = mkdtemp(name);
  }
  ~Scratch() { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string path(const char* file) const { return dir_ + "/" + file; }

 private:
  std::string dir_;
};

// Types the bytes, and waits for the program to count `count` keys.
void typeAndWait(PtyTerminal& term, const std::string& bytes, int count) {
  term.type(bytes);
  char text[64];
  snprintf(text, sizeof text, "Buffer contains %2d characters", count);
  ASSERT_TRUE(term.waitForText(text)) << term.screenText();
}

// Once typeahead has ended, the input recorder reads what it handed back;
// the end of the input goes in behind that. Then the shell ends.
void endRecording(PtyTerminal& term) {
  const std::string reading(kReading);
  ASSERT_TRUE(term.waitForText(reading.substr(0, reading.find('\r')), 15000)) << term.screenText();
  term.type(kEnd);
  ASSERT_NE(term.waitForExit(15000), -1) << term.screenText();
}

// A paste of printable text, n bytes that show where a piece of it went.
std::string pasted(size_t n) {
  std::string s;
  for (size_t i = 0; s.size() < n; ++i) s += std::to_string(i) + (i % 10 == 9 ? "." : " ");
  s.resize(n);
  return s;
}

// The normal screen, the cursor shown, and nothing of the program's modes
// turned on again after they were turned off.
void expectNormalScreen(const std::string& out) {
  const size_t off = out.rfind("\x1b[?1049l");
  ASSERT_NE(off, std::string::npos) << "never left the alternate screen";
  EXPECT_EQ(out.find("\x1b[?1049h", off), std::string::npos);
  EXPECT_NE(out.find("\x1b[?25h", off > 16 ? off - 16 : 0), std::string::npos);
  EXPECT_EQ(out.find("\x1b[?25l", off), std::string::npos);
}

struct ControlKey {
  const char* name;
  std::string typed;   // what the terminal sends
  std::string handed;  // what the reader gets for it
};

void PrintTo(const ControlKey& c, std::ostream* out) {
  *out << c.name;
}

class HandBack : public ::testing::TestWithParam<ControlKey> {};

// a b, the key, Cursor up, c d: the reader (cooked, like cat) gets all of
// it, the key as its byte, no signal raised, no line edited, nothing
// echoed. Ten runs each: a race shows only sometimes.
TEST_P(HandBack, ControlKeysReachTheNextReaderAsBytes) {
  const ControlKey& key = GetParam();
  for (int run = 0; run < 10; ++run) {
    SCOPED_TRACE(::testing::Message() << key.name << ", run " << run);
    Scratch scratch;
    PtyTerminal term({80, 25, false});
    ASSERT_TRUE(term.startShell(std::string(TA_TYPEAHEAD_BINARY) + "; " + TA_INPUT_RECORDER + " " +
                                scratch.path("read")));
    ASSERT_TRUE(term.waitForReady()) << term.screenText();
    typeAndWait(term, "ab", 2);
    typeAndWait(term, key.typed, 3);
    typeAndWait(term, "\x1b[Acd", 6);
    term.type("\x1bOQ");  // F2
    endRecording(term);
    EXPECT_EQ(fileText(scratch.path("read")), hex("ab" + key.handed + "\x1b[Acd") + "\n");
    expectNormalScreen(term.output());
    EXPECT_NE(term.screenText().find("Executing Keyboard Buffer..."), std::string::npos);
    EXPECT_EQ(term.screenText().find("cd"), std::string::npos) << "echoed:\n" << term.screenText();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, HandBack,
    ::testing::Values(ControlKey{"CtrlC", "\x03", "\x03"}, ControlKey{"CtrlZ", "\x1a", "\x1a"},
                      ControlKey{"CtrlBackslash", "\x1c", "\x1c"},
                      ControlKey{"CtrlS", "\x13", "\x13"}, ControlKey{"CtrlQ", "\x11", "\x11"},
                      ControlKey{"CtrlR", "\x12", "\x12"}, ControlKey{"CtrlV", "\x16", "\x16"},
                      ControlKey{"CtrlU", "\x15", "\x15"}, ControlKey{"CtrlW", "\x17", "\x17"},
                      ControlKey{"CtrlD", "\x04", "\x04"}, ControlKey{"Backspace", "\x7f", "\x7f"},
                      // Enter ends the reader's line: the terminal's CR, turned into LF as
                      // the terminal's modes turn a typed CR.
                      ControlKey{"Enter", "\r", "\n"}, ControlKey{"Esc", "\x1b", "\x1b"}),
    [](const auto& info) { return std::string(info.param.name); });

// The state letter /proc gives a process: "T" when stopped.
std::string processState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string id, name, state;
  stat >> id >> name >> state;
  return state;
}

// typeahead, then what it handed on read by the next reader: the program's
// stderr in "err", its status in "status", what the reader got in "read".
bool startHandingOn(PtyTerminal& term, const Scratch& scratch) {
  return term.startShell(std::string(TA_TYPEAHEAD_BINARY) + " 2>" + scratch.path("err") +
                         "; echo status=$? >" + scratch.path("status") + "; " + TA_INPUT_RECORDER +
                         " " + scratch.path("read"));
}

// The listing on stderr: why, then the keys.
struct Listing {
  std::string why, keys;
};
Listing listingIn(const std::string& err) {
  const size_t end = err.find('\n');
  if (end == std::string::npos || err.back() != '\n') return {err, ""};
  return {err.substr(0, end), err.substr(end + 1, err.size() - end - 2)};
}

// TIOCSTI puts in what the terminal's input queue takes and says yes to the
// rest too, which the kernel drops: the hand-back stops where the queue is
// full and lists the rest, status 1, so the reader gets the first 4095
// bytes. Where TIOCSTI is refused, the command line has no such limit. The
// paste is all in the kernel's hands before the program reads F2 (typed
// while it is stopped): a terminal still sending it as the program ends is
// another case, where what comes late goes first.
TEST(HandBackCut, APasteBehindF2IsHandedOnAsFarAsTheQueueTakesIt) {
  const std::string paste = pasted(6000);
  for (bool refused : {false, true})
    for (int run = 0; run < 3; ++run) {
      SCOPED_TRACE(::testing::Message() << (refused ? "refused" : "TIOCSTI") << ", run " << run);
      Scratch scratch;
      PtyTerminal term({80, 25, false});
      const std::string program = refused ? std::string(TA_NO_TIOCSTI) + " " + TA_TYPEAHEAD_BINARY +
                                                " --line-editor readline-emacs --hand-back-to " +
                                                scratch.path("keys")
                                          : std::string(TA_TYPEAHEAD_BINARY);
      ASSERT_TRUE(term.startShell(
          "sh -c 'echo $$ >" + scratch.path("pid") + "; exec " + program + "' 2>" +
          scratch.path("err") + "; echo status=$? >" + scratch.path("status") +
          (refused ? std::string()
                   : std::string("; ") + TA_INPUT_RECORDER + " " + scratch.path("read"))));
      ASSERT_TRUE(term.waitForReady()) << term.screenText();
      const pid_t pid = std::stoi(fileText(scratch.path("pid")));
      kill(pid, SIGSTOP);
      ASSERT_TRUE(term.waitFor([&] { return processState(pid) == "T"; }));
      term.type("\x1bOQ" + paste);
      kill(pid, SIGCONT);
      if (refused)
        ASSERT_NE(term.waitForExit(15000), -1) << term.screenText();
      else
        ASSERT_NO_FATAL_FAILURE(endRecording(term));
      expectNormalScreen(term.output());
      if (refused) {
        EXPECT_EQ(fileText(scratch.path("status")), "status=0\n");
        EXPECT_EQ(fileText(scratch.path("keys")), paste);
        EXPECT_EQ(fileText(scratch.path("err")), "");
        continue;
      }
      EXPECT_EQ(fileText(scratch.path("status")), "status=1\n");
      EXPECT_EQ(fileText(scratch.path("read")), hex(paste.substr(0, 4095)) + "\n");
      const Listing listed = listingIn(fileText(scratch.path("err")));
      EXPECT_EQ(listed.why,
                "typeahead: the terminal's input queue is full (it takes 4095 bytes); these keys "
                "were not handed on:");
      EXPECT_EQ(listed.keys, paste.substr(4095));
    }
}

// The session's own answer for each key, on a pseudo-terminal of its own in
// a child process: `steps` gets the session and says how it went (0 when
// as expected). Between the steps the child may ask for input from the
// terminal by writing "<type>"; it then comes as "z".
int inChildSession(const std::function<int(TerminalSession&)>& steps) {
  struct winsize size = {};
  size.ws_col = 80;
  size.ws_row = 25;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) return -1;
  if (pid == 0) {
    TerminalSession session;
    session.begin();
    _exit(steps(session));
  }
  std::string out;
  int status = -1;
  for (;;) {
    struct pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, 100) > 0) {
      char buffer[4096];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) out.append(buffer, static_cast<size_t>(n));
      if (out.find("<type>") != std::string::npos) {
        out.erase(0, out.find("<type>") + 6);
        const ssize_t written = write(master, "z", 1);
        (void)written;
      }
    }
    if (waitpid(pid, &status, WNOHANG) == pid) break;
  }
  close(master);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Until the terminal's input queue holds n bytes, 10 s at most.
bool queueHolds(int n) {
  for (int tries = 0; tries < 10000; ++tries) {
    int queued = 0;
    if (ioctl(STDIN_FILENO, FIONREAD, &queued) == 0 && queued >= n) return true;
    const timespec pause = {0, 1000000};
    nanosleep(&pause, nullptr);
  }
  return false;
}

using Inserted = TerminalSession::Inserted;

// A key goes in only whole, only where it fits, and never behind input
// that came from the terminal after the keys before it.
TEST(HandBackQueue, EachKeyGoesInWholeOrNotAtAll) {
  EXPECT_EQ(inChildSession([](TerminalSession& session) {
              if (session.insertInput(std::string(4094, 'x')) != Inserted::kInserted) return 1;
              if (session.insertInput("\x1b[A") != Inserted::kNoRoom) return 2;  // 3 bytes, 1 free
              if (session.insertInput("y") != Inserted::kInserted) return 3;
              if (session.insertInput("y") != Inserted::kNoRoom) return 4;
              return queueHolds(4095) ? 0 : 5;
            }),
            0)
      << "the queue takes 4095 bytes";
  EXPECT_EQ(inChildSession([](TerminalSession& session) {
              if (session.insertInput("ab") != Inserted::kInserted) return 1;
              const ssize_t written = write(STDOUT_FILENO, "<type>", 6);
              (void)written;
              if (!queueHolds(3)) return 2;
              return session.insertInput("c") == Inserted::kInputCame ? 0 : 3;
            }),
            0)
      << "input from the terminal came behind the keys";
  EXPECT_EQ(inChildSession([](TerminalSession& session) {
              const ssize_t written = write(STDOUT_FILENO, "<type>", 6);
              (void)written;
              if (!queueHolds(1)) return 2;
              return session.insertInput("a") == Inserted::kInputCame ? 0 : 3;
            }),
            0)
      << "input from the terminal was there before the first key";
  EXPECT_EQ(
      inChildSession([](TerminalSession& session) {
        if (session.insertInput("ab") != Inserted::kInserted) return 1;
        raise(SIGTERM);  // the session's handler takes it
        if (session.insertInput("c") != Inserted::kSignalled) return 2;
        if (session.terminatingSignal() != SIGTERM) return 3;
        std::string report;
        if (handBack(session, {{'c', 46}, {'d', 32}}, {}, report) != 1) return 4;
        if (report != "typeahead: a signal ended the program; these keys were not handed on:\ncd\n")
          return 5;
        return queueHolds(2) ? 0 : 6;
      }),
      0)
      << "a signal that ends the program came between two keys";
}

// A key no terminal sends (Ctrl-Tab, stored 00 94) stops the hand-back too:
// the keys before it are handed on, it and the rest listed.
TEST(HandBackCut, AKeyNoTerminalSendsIsListedWithTheRest) {
  Scratch scratch;
  PtyTerminal term({80, 25, false});
  ASSERT_TRUE(startHandingOn(term, scratch));
  ASSERT_TRUE(term.waitForReady()) << term.screenText();
  term.type("ab\x1b[9;5ucd\x1bOQ");
  ASSERT_NO_FATAL_FAILURE(endRecording(term));
  EXPECT_EQ(fileText(scratch.path("read")), hex("ab") + "\n");
  EXPECT_EQ(fileText(scratch.path("status")), "status=1\n");
  const Listing listed = listingIn(fileText(scratch.path("err")));
  EXPECT_EQ(listed.why,
            "typeahead: no terminal key sends <Ctrl-Tab>; it and the keys after it were not "
            "handed on:");
  EXPECT_EQ(listed.keys, "<Ctrl-Tab>cd");
  expectNormalScreen(term.output());
}

// Keys typed behind a command key in the same write wait for it, as on a
// PC; where it ends the program they follow the buffer's keys to the next
// reader, F3's as well as F2's, so none is lost, through the PC's keyboard
// as if typed live: with the locks and the Alt + pad entries. A command key
// typed before a slow terminal has answered is a command all the same, and
// the answers, which come while the program ends, are not keys.
TEST(KeysBehindACommandKey, WaitForItAndAreHandedBackWhenItEnds) {
  enum Terminal { kLegacy, kKitty, kKittySlow };
  struct Case {
    const char* what;
    Terminal terminal;
    std::string typed;
    std::string handed;
  };
  // Caps Lock and Num Lock on: 1 + 64 + 128.
  const std::string a = "\x1b[97;193u\x1b[97;193:3u";
  const std::string pad1 = "\x1b[57400;193u\x1b[57400;193:3u";
  const std::string pad2 = "\x1b[57401;193u\x1b[57401;193:3u";
  // Alt down, pad 6 and pad 5 with Num Lock, Alt up.
  const std::string altEntry =
      "\x1b[57443;3u\x1b[57405;131u\x1b[57405;131:3u\x1b[57404;131u\x1b[57404;131:3u"
      "\x1b[57443;129:3u";
  const Case cases[] = {
      {"behind F2", kLegacy, "ab\x1bOQxy", "abxy"},
      {"behind F3", kLegacy, "ab\x1bORxy", "xy"},
      {"behind F1, and F2 behind them", kLegacy, "abc\x1bOPde\x1bOQ", "de"},
      {"a command key behind F2 is a key like the others", kLegacy, "a\x1bOQb\x1bOP", "ab\x1bOP"},
      {"kitty: a, pad 1, pad 2 with Caps Lock and Num Lock, behind F2", kKitty,
       "\x1b[Q" + a + pad1 + pad2, "A12"},
      {"kitty: the same behind F3", kKitty, "\x1b[13~" + a + pad1 + pad2, "A12"},
      {"kitty: an Alt + pad entry behind F2", kKitty, "z\x1b[Q" + altEntry, "zA"},
      {"F2 before a slow terminal answered", kKittySlow, "ab\x1bOQ", "ab"},
      {"F3 before a slow terminal answered", kKittySlow, "ab\x1bOR", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    PtyTerminal::Options options{80, 25, c.terminal != kLegacy};
    if (c.terminal == kKittySlow) options.lateAnswersMs = 600'000;  // when the test says
    PtyTerminal term(options);
    ASSERT_TRUE(term.startShell(std::string(TA_TYPEAHEAD_BINARY) + "; " + TA_INPUT_RECORDER + " " +
                                scratch.path("read")));
    if (c.terminal == kKittySlow) {
      ASSERT_TRUE(term.waitForText("Ready for you")) << term.screenText();
      term.type(c.typed);
      // The program has ended and is still on its screen: it waits for the
      // answers. They come now.
      ASSERT_TRUE(term.waitFor([&] {
        const std::string screen = term.screenText();
        return (screen.find("Executing Keyboard Buffer...") != std::string::npos ||
                screen.find("Have a nice day!") != std::string::npos) &&
               term.output().find("\x1b[?1049l") == std::string::npos;
      })) << term.screenText();
      term.releaseAnswers();
    } else {
      ASSERT_TRUE(term.waitForReady()) << term.screenText();
      term.type(c.typed);
    }
    endRecording(term);
    EXPECT_EQ(fileText(scratch.path("read")), hex(c.handed) + "\n");
    expectNormalScreen(term.output());
  }
}

// Behind F1 the keys go in once the buffer is cleared: they are what it
// holds afterwards, queued after the cleared ones.
TEST(KeysBehindACommandKey, AfterF1AreWhatTheBufferHolds) {
  PtyTerminal term({80, 25, false});
  ASSERT_TRUE(term.start(TA_TYPEAHEAD_BINARY));
  ASSERT_TRUE(term.waitForReady()) << term.screenText();
  term.type("abc\x1bOPde");
  ASSERT_TRUE(term.waitForText("Buffer contains  2 characters")) << term.screenText();
  EXPECT_NE(term.row(9).find("99  46   c   Standard  Lower case      Inactive"), std::string::npos)
      << term.screenText();
  EXPECT_NE(term.row(10).find("100  32   d   Standard  Lower case      Queued    Head"),
            std::string::npos)
      << term.screenText();
  EXPECT_NE(term.row(11).find("101  18   e   Standard  Lower case      Queued    Last"),
            std::string::npos)
      << term.screenText();
}

// Where TIOCSTI is refused: the keys are listed on stderr, status 1; with
// the shell integration's file, the command line the keys make goes there,
// as the shell's line editor would make it of them, up to the first key it
// cannot be given, and only that key and the ones after it are listed.
TEST(HandBackRefused, KeysAreListedOrTheirCommandLineSaved) {
  struct Case {
    const char* what;
    const char* editor;  // the integration's --line-editor, or none
    std::string typed;
    std::string listed;
    std::string saved;
    int status;
  };
  const Case cases[] = {
      {"no integration", nullptr, "ls -l\r\x1b[A\x1bOQ", "ls -l<Enter><Cursor up>", "", 1},
      {"integration", "readline-emacs", "ls -l\r\x1b[A\x1bOQ", "<Enter><Cursor up>", "ls -l", 1},
      {"Ctrl-U deletes the line", "readline-emacs", "rm -rf *\x15ls\x1bOQ", "", "ls", 0},
      {"Backspace deletes a character", "readline-emacs", "ls /ba\x7f\x7ftmp\x1bOQ", "", "ls /tmp",
       0},
      {"Enter ends the line", "readline-emacs", "ab\rcd\x1bOQ", "<Enter>cd", "ab", 1},
      {"Ctrl-W to a blank", "readline-emacs", "echo a/b\x17\x1bOQ", "", "echo ", 0},
      {"Ctrl-W in vi mode to punctuation too", "readline-vi", "echo a/b\x17\x1bOQ", "", "echo a/",
       0},
      {"zsh replays the keys", "zle", "rm -rf *\x15ls\x7f\rx\x1bOQ", "<Enter>x",
       "rm -rf *\x15ls\x7f", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    PtyTerminal term({80, 25, false});
    const std::string options = c.editor ? std::string(" --line-editor ") + c.editor +
                                               " --hand-back-to " + scratch.path("keys")
                                         : std::string();
    ASSERT_TRUE(term.startShell(std::string(TA_NO_TIOCSTI) + " " + TA_TYPEAHEAD_BINARY + options +
                                " 2>" + scratch.path("err") + "; echo status=$? >" +
                                scratch.path("status")));
    ASSERT_TRUE(term.waitForReady()) << term.screenText();
    term.type(c.typed);
    ASSERT_NE(term.waitForExit(15000), -1) << term.screenText();
    EXPECT_EQ(fileText(scratch.path("status")), "status=" + std::to_string(c.status) + "\n");
    const std::string err = fileText(scratch.path("err"));
    if (c.listed.empty())
      EXPECT_EQ(err, "");
    else
      EXPECT_EQ(listingIn(err).keys, c.listed) << err;
    if (c.editor) {
      EXPECT_EQ(fileText(scratch.path("keys")), c.saved);
    }
    expectNormalScreen(term.output());
  }
}

TEST(HandBackRefused, AllKeysWithTextAreAllHandedBack) {
  Scratch scratch;
  PtyTerminal term({80, 25, false});
  ASSERT_TRUE(term.startShell(std::string(TA_NO_TIOCSTI) + " " + TA_TYPEAHEAD_BINARY +
                              " --hand-back-to " + scratch.path("keys") + " 2>" +
                              scratch.path("err") + "; echo status=$? >" + scratch.path("status")));
  ASSERT_TRUE(term.waitForReady()) << term.screenText();
  typeAndWait(term, "echo \xc3\xa9t\xc3\xa9", 8);  // é is in code page 437
  term.type("\x1bOQ");
  ASSERT_NE(term.waitForExit(15000), -1) << term.screenText();
  EXPECT_EQ(fileText(scratch.path("keys")), "echo \xc3\xa9t\xc3\xa9");
  EXPECT_EQ(fileText(scratch.path("status")), "status=0\n");
  EXPECT_EQ(fileText(scratch.path("err")), "");
}

}  // namespace
}  // namespace ta::term
