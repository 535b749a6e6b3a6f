// F2's hand-back on a real pseudo-terminal: the queued keys reach the next
// reader as the bytes their keys send, whatever control keys are among
// them, with the terminal on its normal screen; and where the system
// refuses TIOCSTI, the keys are listed, or with the shell integration their
// text goes to its file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "e2e/input_recorder.h"
#include "hex_bytes.h"
#include "pty_terminal.h"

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
    ASSERT_TRUE(term.waitForText("Ready for you")) << term.screenText();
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

// Keys typed behind a command key in the same write wait for it, as on a
// PC; where it ends the program they follow the buffer's keys to the next
// reader, F3's as well as F2's, so none is lost.
TEST(KeysBehindACommandKey, WaitForItAndAreHandedBackWhenItEnds) {
  struct Case {
    const char* what;
    std::string typed;
    std::string handed;
  };
  const Case cases[] = {
      {"behind F2", "ab\x1bOQxy", "abxy"},
      {"behind F3", "ab\x1bORxy", "xy"},
      {"behind F1, and F2 behind them", "abc\x1bOPde\x1bOQ", "de"},
      {"a command key behind F2 is a key like the others", "a\x1bOQb\x1bOP", "ab\x1bOP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    PtyTerminal term({80, 25, false});
    ASSERT_TRUE(term.startShell(std::string(TA_TYPEAHEAD_BINARY) + "; " + TA_INPUT_RECORDER + " " +
                                scratch.path("read")));
    ASSERT_TRUE(term.waitForText("Ready for you")) << term.screenText();
    term.type(c.typed);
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
  ASSERT_TRUE(term.waitForText("Ready for you")) << term.screenText();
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
// the shell integration's file, the text of the keys that have one goes
// there and only the rest are listed.
TEST(HandBackRefused, KeysAreListedOrTheirTextSaved) {
  struct Case {
    const char* what;
    bool withFile;
    const char* listed;
    const char* saved;
    int status;
  };
  const Case cases[] = {
      {"no integration", false, "ls -l<Enter><Cursor up>", nullptr, 1},
      {"integration", true, "<Enter><Cursor up>", "ls -l", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    PtyTerminal term({80, 25, false});
    const std::string fileOption =
        c.withFile ? " --hand-back-to " + scratch.path("keys") : std::string();
    ASSERT_TRUE(term.startShell(std::string(TA_NO_TIOCSTI) + " " + TA_TYPEAHEAD_BINARY +
                                fileOption + " 2>" + scratch.path("err") + "; echo status=$? >" +
                                scratch.path("status")));
    ASSERT_TRUE(term.waitForText("Ready for you")) << term.screenText();
    typeAndWait(term, "ls -l", 5);
    typeAndWait(term, "\r\x1b[A", 7);
    term.type("\x1bOQ");
    ASSERT_NE(term.waitForExit(15000), -1) << term.screenText();
    EXPECT_EQ(fileText(scratch.path("status")), "status=" + std::to_string(c.status) + "\n");
    EXPECT_NE(fileText(scratch.path("err")).find(c.listed), std::string::npos)
        << fileText(scratch.path("err"));
    if (c.saved) {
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
  ASSERT_TRUE(term.waitForText("Ready for you")) << term.screenText();
  typeAndWait(term, "echo \xc3\xa9t\xc3\xa9", 8);  // é is in code page 437
  term.type("\x1bOQ");
  ASSERT_NE(term.waitForExit(15000), -1) << term.screenText();
  EXPECT_EQ(fileText(scratch.path("keys")), "echo \xc3\xa9t\xc3\xa9");
  EXPECT_EQ(fileText(scratch.path("status")), "status=0\n");
  EXPECT_EQ(fileText(scratch.path("err")), "");
}

}  // namespace
}  // namespace ta::term
