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

#include <algorithm>
#include <fstream>
#include <functional>
#include <iostream>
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
// stderr in "err", its status in "status", what the reader got in "read",
// its process id in "pid".
bool startHandingOn(PtyTerminal& term, const Scratch& scratch) {
  return term.startShell("sh -c 'echo $$ >" + scratch.path("pid") + "; exec " +
                         TA_TYPEAHEAD_BINARY + "' 2>" + scratch.path("err") + "; echo status=$? >" +
                         scratch.path("status") + "; " + TA_INPUT_RECORDER + " " +
                         scratch.path("read"));
}

// The bytes the process has read so far (rchar of /proc/PID/io).
long bytesRead(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string name;
  long value = -1;
  while (io >> name >> value)
    if (name == "rchar:") return value;
  return -1;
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

// `command` with the shell integration's pipe on its descriptor 3 and the
// terminal as its output, as the integration runs the program: what comes
// through the pipe goes to "keys", its stderr to "err", its status to
// "status".
std::string withLinePipe(const std::string& command, const Scratch& scratch) {
  return "{ { " + command + " 2>" + scratch.path("err") + "; echo status=$? >" +
         scratch.path("status") + "; } 3>&1 1>&4 4>&- | cat >" + scratch.path("keys") + "; } 4>&1";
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
      const std::string program =
          "sh -c 'echo $$ >" + scratch.path("pid") + "; exec " +
          (refused ? std::string(TA_NO_TIOCSTI) + " " + TA_TYPEAHEAD_BINARY +
                         " --line-editor readline-emacs --hand-back-to /dev/fd/3'"
                   : std::string(TA_TYPEAHEAD_BINARY) + "'");
      ASSERT_TRUE(term.startShell(refused
                                      ? withLinePipe(program, scratch)
                                      : program + " 2>" + scratch.path("err") +
                                            "; echo status=$? >" + scratch.path("status") + "; " +
                                            TA_INPUT_RECORDER + " " + scratch.path("read")));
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

// The bytes of the input recorder's hex.
std::string unhex(const std::string& hexBytes) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hexBytes.size() && hexBytes[i] != '\n'; i += 2)
    bytes += static_cast<char>(std::stoi(hexBytes.substr(i, 2), nullptr, 16));
  return bytes;
}

// Input that keeps coming while F2 hands 3,000 keys on: the next reader
// gets the keys in order up to some key, and after them only that input,
// every key it does not get is listed, and none of that input is lost. The
// terminal starts sending (lines of Z, which a line-mode reader takes) once
// the hand-back has put 1, 301, ... 2,701 bytes of the keys in: ten runs,
// each racing it from another key on. A hundred runs:
//   ta_term_tests --gtest_filter='HandBackRace.*' --gtest_repeat=10
TEST(HandBackRace, EveryKeyGoesOnInOrderOrIsListed) {
  const std::string keys = pasted(3000);
  const std::string line = std::string(63, 'Z') + "\n";
  for (int run = 0; run < 10; ++run) {
    SCOPED_TRACE(::testing::Message() << "input from byte " << run * 300 << " on");
    Scratch scratch;
    PtyTerminal term({80, 25, false});
    ASSERT_TRUE(startHandingOn(term, scratch));
    ASSERT_TRUE(term.waitForReady()) << term.screenText();
    const pid_t pid = std::stoi(fileText(scratch.path("pid")));
    const long before = bytesRead(pid);
    term.type("\x1bOQ" + keys);
    // The program has taken up F2 and read all of it, and has begun to put
    // the keys back in: the input queue, empty, grows again. (An empty
    // queue alone is no proof: on a loaded machine bytes written to the
    // terminal can still be on their way into it, and lines typed then
    // would join the keys behind F2.)
    ASSERT_TRUE(term.waitFor([&] {
      const long read = bytesRead(pid);  // -1 once the program has ended
      return term.screenText().find("Executing Keyboard Buffer...") != std::string::npos &&
             (read < 0 || read - before >= static_cast<long>(keys.size()) + 3) &&
             term.unreadInput() == 0;
    })) << term.screenText();
    // (On a machine so loaded that the program has ended and the next
    // reader read it all before this looks, there is no race to run.)
    const std::string reading(kReading);
    const auto nextReaderReads = [&] {
      return term.output().find(reading.substr(0, reading.find('\r'))) != std::string::npos;
    };
    const int from = run * 300;
    ASSERT_GE(term.typeUntil("", [&] { return term.unreadInput() > from || nextReaderReads(); }), 0)
        << "no hand-back";
    const int lines = term.typeUntil(line, nextReaderReads);
    ASSERT_GE(lines, 0) << term.screenText();
    term.type(kEnd);
    ASSERT_NE(term.waitForExit(15000), -1) << term.screenText();
    const std::string read = unhex(fileText(scratch.path("read")));
    const std::string err = fileText(scratch.path("err"));
    // The keys first, as far as they went on, then only what came.
    const size_t handed = read.find_first_of("Z\n");
    ASSERT_EQ(keys.substr(0, handed == std::string::npos ? read.size() : handed),
              read.substr(0, handed));
    const std::string after = handed == std::string::npos ? "" : read.substr(handed);
    EXPECT_EQ(after.find_first_not_of("Z\n"), std::string::npos) << "a key behind the input";
    const size_t keysHanded = handed == std::string::npos ? read.size() : handed;
    if (keysHanded == keys.size()) {
      EXPECT_EQ(fileText(scratch.path("status")), "status=0\n") << err;
      EXPECT_EQ(err, "");
    } else {
      EXPECT_EQ(fileText(scratch.path("status")), "status=1\n");
      // The first line says why, the second lists the keys not handed on.
      const size_t first = err.find('\n'), second = err.find('\n', first + 1);
      ASSERT_NE(second, std::string::npos) << err;
      EXPECT_EQ(err.substr(first + 1, second - first - 1), keys.substr(keysHanded));
    }
    // Every line typed reached the reader, or was taken back and listed.
    const auto zs = [](const std::string& text) {
      return static_cast<int>(std::count(text.begin(), text.end(), 'Z'));
    };
    EXPECT_EQ(zs(after) + zs(err), lines * 63);
    // How this run went, for docs/robustness.md's table of a hundred.
    std::cout << "[  race    ] input from byte " << from << " on: " << keysHanded << " of "
              << keys.size() << " keys handed on, "
              << (keysHanded == keys.size()                          ? "none listed"
                  : err.find("were taken back") != std::string::npos ? "all taken back and listed"
                                                                     : "stopped at the input")
              << "\n";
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

// What the terminal's input queue holds now.
int queued() {
  int n = -1;
  ioctl(STDIN_FILENO, FIONREAD, &n);
  return n;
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
  EXPECT_EQ(inChildSession([](TerminalSession& session) {
              const ssize_t written = write(STDOUT_FILENO, "<type>", 6);
              (void)written;
              if (!queueHolds(1)) return 2;
              std::string report;
              if (handBack(session, {{{'a', 30}, {'b', 48}}, {}}, {}, report) != 1) return 3;
              if (report.rfind("typeahead: input from the terminal came in", 0) != 0) return 4;
              return queued() == 1 ? 0 : 5;
            }),
            0)
      << "input from the terminal before the keys: none of them goes in";
  EXPECT_EQ(inChildSession([](TerminalSession& session) {
              if (session.insertInput("ab") != Inserted::kInserted) return 1;
              const ssize_t written = write(STDOUT_FILENO, "<type>", 6);
              (void)written;
              if (!queueHolds(3)) return 2;
              if (session.takeBackInput() != "z") return 3;
              return queued() == 0 ? 0 : 4;
            }),
            0)
      << "taken back: all the queue holds, what came after the keys returned";
  EXPECT_EQ(
      inChildSession([](TerminalSession& session) {
        if (session.insertInput("ab") != Inserted::kInserted) return 1;
        raise(SIGTERM);  // the session's handler takes it
        if (session.insertInput("c") != Inserted::kSignalled) return 2;
        if (session.terminatingSignal() != SIGTERM) return 3;
        std::string report;
        if (handBack(session, {{{'c', 46}, {'d', 32}}, {}}, {}, report) != 1) return 4;
        if (report != "typeahead: a signal ended the program; these keys were not handed on:\ncd\n")
          return 5;
        return queueHolds(2) ? 0 : 6;
      }),
      0)
      << "a signal that ends the program came between two keys";
}

// The keys go in as if typed now, with the user's own input translations:
// Enter turned into LF (the shell's default), kept as CR, or thrown away,
// and the keys around it all handed on.
TEST(HandBackModes, TheUsersInputTranslationsApply) {
  struct Case {
    const char* stty;
    std::string handed;
  };
  for (const Case& c : {Case{"icrnl", "a\nb"}, Case{"-icrnl", "a\rb"}, Case{"igncr", "ab"}}) {
    SCOPED_TRACE(c.stty);
    Scratch scratch;
    PtyTerminal term({80, 25, false});
    ASSERT_TRUE(term.startShell(std::string("stty ") + c.stty + "; " + TA_TYPEAHEAD_BINARY + " 2>" +
                                scratch.path("err") + "; echo status=$? >" +
                                scratch.path("status") + "; " + TA_INPUT_RECORDER + " " +
                                scratch.path("read")));
    ASSERT_TRUE(term.waitForReady()) << term.screenText();
    term.type("a\rb\x1bOQ");
    ASSERT_NO_FATAL_FAILURE(endRecording(term));
    EXPECT_EQ(fileText(scratch.path("read")), hex(c.handed) + "\n");
    EXPECT_EQ(fileText(scratch.path("status")), "status=0\n") << fileText(scratch.path("err"));
  }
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

// A paste behind F2 is one action: handed on whole, or listed whole with
// the keys after it, where the input queue has no room for all of it or the
// command line cannot take it (the shell integration's, TIOCSTI refused).
// What of it comes only after the program has read F2 is read to its end
// mark all the same, and none of it is left for the next reader.
TEST(PastesBehindACommandKey, GoOnWholeOrAreListedWhole) {
  struct Case {
    const char* what;
    std::string typed, typedLater;  // later: once the program waits at its end
    bool refused;
    std::string handed, listed;
  };
  const std::string start = "\x1b[200~", end = "\x1b[201~";
  const std::string big = pasted(4094);
  const Case cases[] = {
      {"handed on whole", "ab\x1bOQ" + start + "cd\ref" + end + "gh", "", false, "abcd\nefgh", ""},
      {"listed whole where the queue has no room for it", "ab\x1bOQ" + start + big + end + "gh", "",
       false, "ab", big + "gh"},
      {"listed whole where the command line cannot take it", "ab\x1bOQ" + start + "cd\ref" + end,
       "", true, "ab", "cd<Enter>ef"},
      {"read to its end when it comes late", "ab\x1bOQ" + start + "cd", "ef" + end + "gh", false,
       "abcdefgh", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    PtyTerminal term({80, 25, false});
    ASSERT_TRUE(c.refused ? term.startShell(withLinePipe(std::string(TA_NO_TIOCSTI) + " " +
                                                             TA_TYPEAHEAD_BINARY +
                                                             " --hand-back-to /dev/fd/3",
                                                         scratch))
                          : startHandingOn(term, scratch));
    ASSERT_TRUE(term.waitForReady()) << term.screenText();
    term.type(c.typed);
    if (!c.typedLater.empty()) {
      // The program has taken up F2 and read all there is, and still holds
      // the screen: it waits for the rest of the paste.
      ASSERT_TRUE(term.waitFor([&] {
        return term.screenText().find("Executing Keyboard Buffer...") != std::string::npos &&
               term.unreadInput() == 0 && term.programAsleep();
      })) << term.screenText();
      ASSERT_EQ(term.output().find("\x1b[?1049l"), std::string::npos) << "ended without it";
      term.type(c.typedLater);
    }
    if (c.refused) {
      ASSERT_NE(term.waitForExit(15000), -1) << term.screenText();
      EXPECT_EQ(fileText(scratch.path("keys")), c.handed);
    } else {
      ASSERT_NO_FATAL_FAILURE(endRecording(term));
      EXPECT_EQ(fileText(scratch.path("read")), hex(c.handed) + "\n");
    }
    EXPECT_EQ(fileText(scratch.path("status")), c.listed.empty() ? "status=0\n" : "status=1\n");
    EXPECT_EQ(listingIn(fileText(scratch.path("err"))).keys, c.listed);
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
    const std::string program = std::string(TA_NO_TIOCSTI) + " " + TA_TYPEAHEAD_BINARY;
    ASSERT_TRUE(term.startShell(c.editor ? withLinePipe(program + " --line-editor " + c.editor +
                                                            " --hand-back-to /dev/fd/3",
                                                        scratch)
                                         : program + " 2>" + scratch.path("err") +
                                               "; echo status=$? >" + scratch.path("status")));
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
  ASSERT_TRUE(term.startShell(withLinePipe(
      std::string(TA_NO_TIOCSTI) + " " + TA_TYPEAHEAD_BINARY + " --hand-back-to /dev/fd/3",
      scratch)));
  ASSERT_TRUE(term.waitForReady()) << term.screenText();
  typeAndWait(term, "echo \xc3\xa9t\xc3\xa9", 8);  // é is in code page 437
  term.type("\x1bOQ");
  ASSERT_NE(term.waitForExit(15000), -1) << term.screenText();
  EXPECT_EQ(fileText(scratch.path("keys")), "echo \xc3\xa9t\xc3\xa9");
  EXPECT_EQ(fileText(scratch.path("status")), "status=0\n");
  EXPECT_EQ(fileText(scratch.path("err")), "");
}

// The integration's pipe is the only place the command line goes: a
// regular file, or one that is not there, is a usage error before the
// terminal is taken, and is left as it was; a pipe whose writes fail (a
// full device in its place) is no command line, and the keys are listed.
TEST(HandBackRefused, TheCommandLineGoesOnlyIntoThePipe) {
  struct Case {
    const char* what;
    const char* existing;  // what the named file holds first, or nullptr for none
    const char* named;     // the file named, or nullptr for the scratch's "named"
    int status;
    const char* err;
  };
  const Case cases[] = {
      {"a regular file", "precious", nullptr, 2,
       "typeahead: --hand-back-to takes the shell integration's pipe, not a file: "},
      {"no such file", nullptr, nullptr, 2, "typeahead: --hand-back-to "},
      {"a full device", nullptr, "/dev/full", 1,
       "typeahead: could not write the queued keys to /dev/full; they were:\nhi\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    if (c.existing) std::ofstream(scratch.path("named")) << c.existing;
    const std::string named = c.named ? c.named : scratch.path("named");
    PtyTerminal term({80, 25, false});
    ASSERT_TRUE(term.startShell(std::string(TA_NO_TIOCSTI) + " " + TA_TYPEAHEAD_BINARY +
                                " --hand-back-to " + named + " 2>" + scratch.path("err") +
                                "; echo status=$? >" + scratch.path("status")));
    if (c.status == 1) {
      ASSERT_TRUE(term.waitForReady()) << term.screenText();
      term.type("hi\x1bOQ");
    }
    ASSERT_NE(term.waitForExit(15000), -1) << term.screenText();
    EXPECT_EQ(fileText(scratch.path("status")), "status=" + std::to_string(c.status) + "\n");
    EXPECT_EQ(fileText(scratch.path("err")).rfind(c.err, 0), 0u) << fileText(scratch.path("err"));
    if (c.status == 2) {
      EXPECT_EQ(term.output().find("\x1b[?1049h"), std::string::npos) << "the terminal taken";
    }
    if (c.existing) {
      EXPECT_EQ(fileText(scratch.path("named")), c.existing);
    } else if (!c.named) {
      EXPECT_NE(access(scratch.path("named").c_str(), F_OK), 0) << "a file made";
    }
  }
}

}  // namespace
}  // namespace ta::term
